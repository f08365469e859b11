/*
 * Adds a byte and four doubles to the record and remembers whether the activity byte was ever 1.
 * Records arrive one by one through ReadSample or in bulk through OnSamplesDecoded, and both
 * update the same flag; neither clears it.
 */
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v6.h"

#include <algorithm>
#include <array>

namespace {

using T = TStrukturaPlikuOscyloskopu_VarkOscV2_v6;
using S = TOscStorage;
constexpr auto A = TOscWriteRule::AsIs;

constexpr std::array<TOscField<T>, 5> kFields = {{
    {{113, 1, S::Byte, 1, A}, nullptr, &T::OBD_Aktywnosc},
    {{114, 8, S::Double, 1, A}, &T::OBD_STFT_B2},
    {{122, 8, S::Double, 1, A}, &T::OBD_LTFT_B2},
    {{130, 8, S::Double, 1, A}, &T::STFT_B2},
    {{138, 8, S::Double, 1, A}, &T::LTFT_B2},
}};

} // namespace

TStrukturaPlikuOscyloskopu_VarkOscV2_v6::TStrukturaPlikuOscyloskopu_VarkOscV2_v6() {
    FormatVersion = 6.0;
    osc::ReserveChannels<T>(*this, kFields, ReserveCount);
}

TStrukturaPlikuOscyloskopu_VarkOscV2_v6::~TStrukturaPlikuOscyloskopu_VarkOscV2_v6() = default;

std::span<const TOscField<T>> TStrukturaPlikuOscyloskopu_VarkOscV2_v6::OwnFields() {
    return kFields;
}

bool TStrukturaPlikuOscyloskopu_VarkOscV2_v6::ReadSample(TSerializacjaDanych& in) {
    if (!TOscV2Level::ReadSample(in)) {
        return false;
    }
    // A successful read has appended a value to every channel, so back() is this record's byte.
    if (OBD_Aktywnosc.back() == 1) {
        activityFlagSeen_ = true;
    }
    return true;
}

void TStrukturaPlikuOscyloskopu_VarkOscV2_v6::OnSamplesDecoded(std::size_t first) {
    TOscV2Level::OnSamplesDecoded(first);
    // Only the new samples are searched: with first 100 and 103 samples, elements 100 to 102. The
    // size check keeps the start iterator within the channel when nothing was added.
    if (first < OBD_Aktywnosc.size() &&
        std::find(OBD_Aktywnosc.begin() + static_cast<std::ptrdiff_t>(first), OBD_Aktywnosc.end(), 1) !=
            OBD_Aktywnosc.end()) {
        activityFlagSeen_ = true;
    }
}
