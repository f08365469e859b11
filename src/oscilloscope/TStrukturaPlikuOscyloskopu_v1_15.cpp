#include "TStrukturaPlikuOscyloskopu_v1_15.h"

#include "OscFieldTable.h"

#include <array>

namespace {

using T = TStrukturaPlikuOscyloskopu_v1_15;
using S = TOscStorage;
constexpr auto H = TOscWriteRule::HalfUp;

/// The whole record: version 15 reads every field itself, the engine speed with scale 1.
constexpr std::array<TOscField<T>, 12> kFields = {{
    {{0, 1, S::UInt, 1, H}, &T::PracaNaGazie},
    {{1, 2, S::UInt, 1, H}, &T::RPM},
    {{3, 2, S::UInt, 0.01, H}, &T::CisnGazu},
    {{5, 2, S::UInt, 0.01, H}, &T::CisnMAP},
    {{7, 2, S::UInt, 0.01, H}, &T::Lambda1},
    {{9, 2, S::UInt, 0.01, H}, &T::Zasilanie},
    {{11, 2, S::UInt, 0.1, H}, &T::CzasBenz1},
    {{13, 4, S::UInt, 0.001, H}, &T::CzasGaz1},
    {{17, 1, S::Int8, 1, H}, &T::TempGazu},
    {{18, 1, S::Int8, 1, H}, &T::TempReduktora},
    {{19, 2, S::UInt, 0.01, H}, &T::Lambda2},
    {{21, 1, S::UInt, 1, H}, &T::PodgrzewanieWlaczone},
}};

/// The channel that only this version has.
constexpr std::array<TOscField<T>, 1> kOwnFields = {kFields.back()};

} // namespace

TStrukturaPlikuOscyloskopu_v1_15::TStrukturaPlikuOscyloskopu_v1_15() {
    osc::ReserveChannels<T>(*this, kOwnFields, ReserveCount);
}

TStrukturaPlikuOscyloskopu_v1_15::~TStrukturaPlikuOscyloskopu_v1_15() = default;

bool TStrukturaPlikuOscyloskopu_v1_15::ReadSample(TSerializacjaDanych& in) {
    return osc::ReadFields<T>(*this, in, kFields);
}

std::size_t TStrukturaPlikuOscyloskopu_v1_15::GetRecordLength() const {
    return osc::PartEnd<T>(kFields);
}

void TStrukturaPlikuOscyloskopu_v1_15::ReserveChannels(std::size_t count) {
    osc::ReserveChannels<T>(*this, kFields, count);
}

void TStrukturaPlikuOscyloskopu_v1_15::ClearChannels() {
    osc::ClearChannels<T>(*this, kFields);
}
