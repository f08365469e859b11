/*
 * Places one byte at offset 146, directly behind the 146-byte record of the version before, so the
 * record ends at 147. The constructor reserves the channel from the same table that OwnFields
 * hands out.
 */
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v7.h"

#include <array>

namespace {

using T = TStrukturaPlikuOscyloskopu_VarkOscV2_v7;
using S = TOscStorage;
constexpr auto Z = TOscWriteRule::TowardZero;

constexpr std::array<TOscField<T>, 1> kFields = {{
    {{146, 1, S::UInt, 1, Z}, &T::OBD_PetlaZamknieta},
}};

} // namespace

TStrukturaPlikuOscyloskopu_VarkOscV2_v7::TStrukturaPlikuOscyloskopu_VarkOscV2_v7() {
    FormatVersion = 7.0;
    osc::ReserveChannels<T>(*this, kFields, ReserveCount);
}

TStrukturaPlikuOscyloskopu_VarkOscV2_v7::~TStrukturaPlikuOscyloskopu_VarkOscV2_v7() = default;

std::span<const TOscField<T>> TStrukturaPlikuOscyloskopu_VarkOscV2_v7::OwnFields() {
    return kFields;
}
