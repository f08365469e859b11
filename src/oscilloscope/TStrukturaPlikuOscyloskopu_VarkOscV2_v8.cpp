/*
 * Appends two eight-byte doubles to the 147-byte record of the version before: 147 + 8 = 155
 * starts the second, and 155 + 8 = 163 is the new length. The constructor and OwnFields share this
 * one table.
 */
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v8.h"

#include <array>

namespace {

using T = TStrukturaPlikuOscyloskopu_VarkOscV2_v8;
using S = TOscStorage;
constexpr auto A = TOscWriteRule::AsIs;

constexpr std::array<TOscField<T>, 2> kFields = {{
    {{147, 8, S::Double, 1, A}, &T::OBD_KorekcjaWypadkowa_B1},
    {{155, 8, S::Double, 1, A}, &T::OBD_KorekcjaWypadkowa_B2},
}};

} // namespace

TStrukturaPlikuOscyloskopu_VarkOscV2_v8::TStrukturaPlikuOscyloskopu_VarkOscV2_v8() {
    FormatVersion = 8.0;
    osc::ReserveChannels<T>(*this, kFields, ReserveCount);
}

TStrukturaPlikuOscyloskopu_VarkOscV2_v8::~TStrukturaPlikuOscyloskopu_VarkOscV2_v8() = default;

std::span<const TOscField<T>> TStrukturaPlikuOscyloskopu_VarkOscV2_v8::OwnFields() {
    return kFields;
}
