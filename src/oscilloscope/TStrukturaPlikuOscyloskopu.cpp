#include "TStrukturaPlikuOscyloskopu.h"

#include "OscParallelDecode.h"
#include "TRecordingTooLarge.h"
#include "WholePages.h"

#include <algorithm>
#include <cstdint>
#include <thread>

#include <sys/mman.h>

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
constexpr unsigned kMostDecodeThreads = 4;

/// The reserved room of the channels is made ready in one call per channel: the tens of
/// megabytes of a long recording would otherwise come to the program a page at a time, one
/// fault each, as the records are decoded into them. Only a help: nothing fails without it.
void PrepareChannels(const std::vector<TOscBoundField>& fields) {
    const auto prepare = [](const void* data, std::size_t bytes) {
        osc::AdviseWholePages(data, bytes, MADV_POPULATE_WRITE);
    };
    for (const TOscBoundField& field : fields) {
        if (field.stored != nullptr) {
            prepare(field.stored->stored.data() + field.stored->stored.size(),
                    field.stored->stored.capacity() - field.stored->stored.size());
        } else if (field.values != nullptr) {
            prepare(field.values->data() + field.values->size(),
                    (field.values->capacity() - field.values->size()) * sizeof(double));
        } else if (field.bytes != nullptr) {
            prepare(field.bytes->data() + field.bytes->size(), field.bytes->capacity() - field.bytes->size());
        }
    }
}

/// Threads that decode a long recording at once when the layout does not say: one for each
/// core, up to four (with more, a long recording opened no faster).
unsigned DecodeThreadsFor(unsigned asked) {
    if (asked != 0) {
        return asked;
    }
    return std::clamp(std::thread::hardware_concurrency(), 1U, kMostDecodeThreads);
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
    std::vector<TOscBoundField> fields;
    BindRecordFields(fields);
    if (!osc::CoversRecord(fields, record)) {
        ReserveChannels(count);
        while (static_cast<std::size_t>(in.GetRemaining()) >= record) {
            if (!ReadSample(in)) {
                return;
            }
        }
        return;
    }
    const TOscBoundField& lead = fields.front();
    const std::size_t first = lead.bytes != nullptr ? lead.bytes->size() : lead.values->size();
    if (KeepStoredColumns && storedColumns_.empty() && first == 0) {
        // Every channel of values gets its column, made whole before any is bound to a field:
        // the fields point into the list.
        for (const TOscBoundField& field : fields) {
            if (field.values != nullptr) {
                // Each column starts in its narrowest form and widens only as far as its
                // values need: a recording's numbers mostly need far less than their fields
                // (its doubles are mostly whole numbers or trims of a few binary digits, its
                // four-byte injection times fit in two).
                storedColumns_.emplace_back(field.values,
                                            TOscStoredColumn{osc::NarrowestColumnFormat(field.format), {}});
            }
        }
        auto column = storedColumns_.begin();
        for (TOscBoundField& field : fields) {
            if (field.values != nullptr) {
                column->second.stored.reserve(count * column->second.format.width);
                field.stored = &column->second;
                ++column;
            } else {
                field.bytes->reserve(count);
            }
        }
    } else {
        ReserveChannels(count);
    }
    // The file's bytes are read a block at a time (each read of a file costs two system
    // calls) and decoded from it one small slice after another.
    const std::size_t perSlice = std::max<std::size_t>(1, kSliceBytes / record);
    const std::size_t perBlock = perSlice * kSlicesPerBlock;
    if (const unsigned threads = DecodeThreadsFor(DecodeThreads); threads > 1 && count > perBlock) {
        // A long recording: its blocks are decoded on several threads at once, each channel
        // filled as the one thread below fills it. Their room is not made ready first: each
        // thread brings in the pages it fills, side by side with the others, in a fraction of
        // the time one thread takes for them all.
        osc::DecodeBlocksInParallel(
            fields, record, count, perBlock, perSlice, threads,
            [&in, record](std::uint8_t* to, std::size_t n) { in.ReadBuffer(to, static_cast<int>(n * record)); });
        OnSamplesDecoded(first);
        return;
    }
    std::vector<std::uint8_t> block(std::min(count, perBlock) * record);
    bool prepared = false;
    for (std::size_t done = 0; done < count;) {
        const std::size_t inBlock = std::min(perBlock, count - done);
        in.ReadBuffer(block.data(), static_cast<int>(inBlock * record));
        for (std::size_t at = 0; at < inBlock;) {
            const std::size_t n = std::min(perSlice, inBlock - at);
            osc::DecodeRecords(fields, block.data() + at * record, n, record);
            at += n;
            if (!prepared) {
                // Once the first slice has chosen the form of each column: a column that
                // widens at its first samples does so before its room is made ready.
                PrepareChannels(fields);
                prepared = true;
            }
        }
        done += inBlock;
    }
    OnSamplesDecoded(first);
}

bool TStrukturaPlikuOscyloskopu::TakeStoredColumn(const std::vector<double>& channel,
                                                  TOscStoredColumn& column) {
    for (auto& [of, stored] : storedColumns_) {
        if (of == &channel && stored.format.width != 0) {
            column = std::move(stored);
            stored = TOscStoredColumn{};
            // Taken: no longer where the channel's values are.
            stored.format.width = 0;
            return true;
        }
    }
    return false;
}

std::size_t TStrukturaPlikuOscyloskopu::ChannelLength(const std::vector<double>& channel) const {
    for (const auto& [of, stored] : storedColumns_) {
        if (of == &channel) {
            return stored.format.width != 0 ? stored.Count() : channel.size();
        }
    }
    return channel.size();
}
