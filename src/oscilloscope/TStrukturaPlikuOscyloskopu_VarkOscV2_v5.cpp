/*
 * Adds six doubles to the record, described by one table that OwnFields hands out; the constructor
 * reserves their channels.
 */
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v5.h"

#include <array>

namespace {

using T = TStrukturaPlikuOscyloskopu_VarkOscV2_v5;
using S = TOscStorage;
constexpr auto A = TOscWriteRule::AsIs;

// The rows follow each other without gaps from offset 65, so the part ends at 65 + 6 * 8 = 113,
// where version 6 goes on.
constexpr std::array<TOscField<T>, 6> kFields = {{
    {{65, 8, S::Double, 1, A}, &T::OBD_IloscBledow},
    {{73, 8, S::Double, 1, A}, &T::OBD_STFT_B1},
    {{81, 8, S::Double, 1, A}, &T::OBD_LTFT_B1},
    {{89, 8, S::Double, 1, A}, &T::OBD_Obroty},
    {{97, 8, S::Double, 1, A}, &T::STFT_B1},
    {{105, 8, S::Double, 1, A}, &T::LTFT_B1},
}};

} // namespace

TStrukturaPlikuOscyloskopu_VarkOscV2_v5::TStrukturaPlikuOscyloskopu_VarkOscV2_v5() {
    FormatVersion = 5.0;
    osc::ReserveChannels<T>(*this, kFields, ReserveCount);
}

TStrukturaPlikuOscyloskopu_VarkOscV2_v5::~TStrukturaPlikuOscyloskopu_VarkOscV2_v5() = default;

std::span<const TOscField<T>> TStrukturaPlikuOscyloskopu_VarkOscV2_v5::OwnFields() {
    return kFields;
}
