#include "TStrukturaPlikuOscyloskopu.h"

#include <algorithm>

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

} // namespace

void TStrukturaPlikuOscyloskopu::ReadAllSamples(TSerializacjaDanych& in) {
    const std::size_t record = GetRecordLength();
    if (record == 0) {
        return;
    }
    const std::size_t count = static_cast<std::size_t>(in.GetRemaining()) / record;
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
    const TOscBoundField& lead = fields.front();
    const std::size_t first = lead.bytes != nullptr ? lead.bytes->size() : lead.values->size();
    // The file's bytes pass through one small slice on their way into the channels.
    const std::size_t perSlice = std::max<std::size_t>(1, kSliceBytes / record);
    std::vector<std::uint8_t> slice(std::min(count, perSlice) * record);
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(perSlice, count - done);
        in.ReadBuffer(slice.data(), static_cast<int>(n * record));
        osc::DecodeRecords(fields, slice.data(), n, record);
        done += n;
    }
    OnSamplesDecoded(first);
}
