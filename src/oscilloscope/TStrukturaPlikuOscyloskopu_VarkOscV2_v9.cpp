/*
 * Appends 1 + 8 + 1 bytes to the 163-byte record of the version before, which gives 173. One table
 * serves both the constructor's reservation and OwnFields.
 */
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v9.h"

#include <array>

namespace {

using T = TStrukturaPlikuOscyloskopu_VarkOscV2_v9;
using S = TOscStorage;
constexpr auto A = TOscWriteRule::AsIs;

// The one-byte fields leave the double channel null and name a byte channel instead, matching the
// std::uint8_t vectors of the class.
constexpr std::array<TOscField<T>, 3> kFields = {{
    {{163, 1, S::Byte, 1, A}, nullptr, &T::Par_Mapa_Adaptacja3dWlaczona},
    {{164, 8, S::Double, 1, A}, &T::UVO2_STFT},
    {{172, 1, S::Byte, 1, A}, nullptr, &T::OproznianieWlaczone},
}};

} // namespace

TStrukturaPlikuOscyloskopu_VarkOscV2_v9::TStrukturaPlikuOscyloskopu_VarkOscV2_v9() {
    FormatVersion = 9.0;
    osc::ReserveChannels<T>(*this, kFields, ReserveCount);
}

TStrukturaPlikuOscyloskopu_VarkOscV2_v9::~TStrukturaPlikuOscyloskopu_VarkOscV2_v9() = default;

std::span<const TOscField<T>> TStrukturaPlikuOscyloskopu_VarkOscV2_v9::OwnFields() {
    return kFields;
}
