#include "TStrukturaPlikuOscyloskopu.h"

TStrukturaPlikuOscyloskopu::TStrukturaPlikuOscyloskopu() = default;

TStrukturaPlikuOscyloskopu::~TStrukturaPlikuOscyloskopu() = default;

void TStrukturaPlikuOscyloskopu::BeginRecording() {
    Started = true;
}

void TStrukturaPlikuOscyloskopu::AppendSample() {}

bool TStrukturaPlikuOscyloskopu::ReadSample(TSerializacjaDanych& /*in*/) {
    return false;
}

void TStrukturaPlikuOscyloskopu::ReadAllSamples(TSerializacjaDanych& in) {
    const std::size_t record = GetRecordLength();
    if (record == 0) {
        return;
    }
    ReserveChannels(static_cast<std::size_t>(in.GetRemaining()) / record);
    while (static_cast<std::size_t>(in.GetRemaining()) >= record) {
        if (!ReadSample(in)) {
            return;
        }
    }
}
