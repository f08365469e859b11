/*
 * Extends the record by one raw byte at offset 181, directly behind the double of version 10, and
 * gives it a byte channel.
 */
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v11.h"

#include <array>

namespace {

using T = TStrukturaPlikuOscyloskopu_VarkOscV2_v11;
using S = TOscStorage;
constexpr auto A = TOscWriteRule::AsIs;

// The null first pointer marks a row without a channel of doubles; the second pointer names its
// byte channel.
constexpr std::array<TOscField<T>, 1> kFields = {{
    {{181, 1, S::Byte, 1, A}, nullptr, &T::UVO2_WymuszonaPracaNaBenzynie},
}};

} // namespace

TStrukturaPlikuOscyloskopu_VarkOscV2_v11::TStrukturaPlikuOscyloskopu_VarkOscV2_v11() {
    FormatVersion = 11.0;
    osc::ReserveChannels<T>(*this, kFields, ReserveCount);
}

TStrukturaPlikuOscyloskopu_VarkOscV2_v11::~TStrukturaPlikuOscyloskopu_VarkOscV2_v11() = default;

std::span<const TOscField<T>> TStrukturaPlikuOscyloskopu_VarkOscV2_v11::OwnFields() {
    return kFields;
}
