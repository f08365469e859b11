#include "TStrukturaPlikuOscyloskopu.h"

#include "TRecordingTooLarge.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

TStrukturaPlikuOscyloskopu::TStrukturaPlikuOscyloskopu() = default;

TStrukturaPlikuOscyloskopu::~TStrukturaPlikuOscyloskopu() = default;

void TStrukturaPlikuOscyloskopu::BeginRecording() {
    Started = true;
}

void TStrukturaPlikuOscyloskopu::AppendSample() {}

bool TStrukturaPlikuOscyloskopu::ReadSample(TSerializacjaDanych& /*in*/) {
    return false;
}

namespace {

/// About what a core's first-level cache holds: the slice is decoded column by column.
constexpr std::size_t kSliceBytes = 16 * 1024;
/// Slices read from the file at once.
constexpr std::size_t kSlicesPerBlock = 32;
/// What the chart adds to a sample's channels to show it: the time base, the gap marks and
/// copies of on/off channels, at most this much.
constexpr std::size_t kShownBytesPerSample = 16;

#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25 // Linux 6.1 and later; older systems refuse it, and nothing is lost
#endif

/// The reserved room of one channel: the bytes not yet decoded into.
struct TRoom {
    std::uintptr_t from = 0;
    std::uintptr_t to = 0;
};

std::vector<TRoom> RoomOf(const std::vector<TOscBoundField>& fields) {
    std::vector<TRoom> rooms;
    for (const TOscBoundField& field : fields) {
        if (field.values != nullptr) {
            const auto from = reinterpret_cast<std::uintptr_t>(field.values->data() + field.values->size());
            rooms.push_back(
                {from, from + (field.values->capacity() - field.values->size()) * sizeof(double)});
        } else if (field.bytes != nullptr) {
            const auto from = reinterpret_cast<std::uintptr_t>(field.bytes->data() + field.bytes->size());
            rooms.push_back({from, from + field.bytes->capacity() - field.bytes->size()});
        }
    }
    return rooms;
}

/// The channels of a long recording lie side by side, each a little under 2 MB: where the
/// system has transparent huge pages, their room is put on them, 2 MB at a time where one
/// fits. Writing tens of megabytes into memory the program never had costs a fault and a
/// cleared page for every 4 kB of it, and on a virtual machine far more: on huge pages it is
/// one for every 2 MB. The collapse keeps whatever the memory holds (the allocator's own
/// bookkeeping between the channels included), so it is only a help: refused, nothing changes.
void PutOnHugePages(std::vector<TRoom> rooms) {
    constexpr std::uintptr_t kHuge = 2 * 1024 * 1024;
    // Rooms further apart than this are not joined: what lies between is not the channels'.
    constexpr std::uintptr_t kBookkeeping = 64 * 1024;
    std::sort(rooms.begin(), rooms.end(), [](const TRoom& a, const TRoom& b) { return a.from < b.from; });
    for (std::size_t i = 0; i < rooms.size();) {
        TRoom run = rooms[i];
        for (++i; i < rooms.size() && rooms[i].from <= run.to + kBookkeeping; ++i) {
            run.to = std::max(run.to, rooms[i].to);
        }
        const std::uintptr_t from = (run.from + kHuge - 1) / kHuge * kHuge;
        const std::uintptr_t to = run.to / kHuge * kHuge;
        if (to > from) {
            (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_COLLAPSE);
        }
    }
}

/// The reserved room of the channels is made ready in one call per channel: the tens of
/// megabytes of a long recording would otherwise come to the program a page at a time, one
/// fault each, as the records are decoded into them. Only a help: nothing fails without it.
void PrepareChannels(const std::vector<TOscBoundField>& fields) {
    const std::vector<TRoom> rooms = RoomOf(fields);
    PutOnHugePages(rooms);
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    for (const TRoom& room : rooms) {
        const std::uintptr_t from = (room.from + page - 1) / page * page;
        const std::uintptr_t to = room.to / page * page;
        if (page > 0 && to > from) {
            (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
        }
    }
}

} // namespace

void TStrukturaPlikuOscyloskopu::ReadAllSamples(TSerializacjaDanych& in) {
    const std::size_t record = GetRecordLength();
    if (record == 0) {
        return;
    }
    const std::size_t count = static_cast<std::size_t>(in.GetRemaining()) / record;
    // Before anything is decoded: a file the memory cannot hold leaves the recording shown.
    TRecordingTooLarge::Check(
        static_cast<std::int64_t>(count * (ChannelBytesPerSample() + kShownBytesPerSample)));
    ReserveChannels(count);
    std::vector<TOscBoundField> fields;
    BindRecordFields(fields);
    if (!osc::CoversRecord(fields, record)) {
        while (static_cast<std::size_t>(in.GetRemaining()) >= record) {
            if (!ReadSample(in)) {
                return;
            }
        }
        return;
    }
    PrepareChannels(fields);
    const TOscBoundField& lead = fields.front();
    const std::size_t first = lead.bytes != nullptr ? lead.bytes->size() : lead.values->size();
    // The file's bytes are read a block at a time (each read of a file costs two system
    // calls) and decoded from it one small slice after another.
    const std::size_t perSlice = std::max<std::size_t>(1, kSliceBytes / record);
    const std::size_t perBlock = perSlice * kSlicesPerBlock;
    std::vector<std::uint8_t> block(std::min(count, perBlock) * record);
    for (std::size_t done = 0; done < count;) {
        const std::size_t inBlock = std::min(perBlock, count - done);
        in.ReadBuffer(block.data(), static_cast<int>(inBlock * record));
        for (std::size_t at = 0; at < inBlock;) {
            const std::size_t n = std::min(perSlice, inBlock - at);
            osc::DecodeRecords(fields, block.data() + at * record, n, record);
            at += n;
        }
        done += inBlock;
    }
    OnSamplesDecoded(first);
}
