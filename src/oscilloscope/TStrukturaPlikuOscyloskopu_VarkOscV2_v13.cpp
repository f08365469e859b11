/*
 * Extends the record by one raw byte at offset 183, kept in a byte channel and described by a
 * one-row table.
 */
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v13.h"

#include <array>

namespace {

using T = TStrukturaPlikuOscyloskopu_VarkOscV2_v13;
using S = TOscStorage;
constexpr auto A = TOscWriteRule::AsIs;

// The offset counts from the start of the whole record, not from this version's part.
constexpr std::array<TOscField<T>, 1> kFields = {{
    {{183, 1, S::Byte, 1, A}, nullptr, &T::UVO2_wTrybieOpenLoop},
}};

} // namespace

TStrukturaPlikuOscyloskopu_VarkOscV2_v13::TStrukturaPlikuOscyloskopu_VarkOscV2_v13() {
    FormatVersion = 13.0;
    osc::ReserveChannels<T>(*this, kFields, ReserveCount);
}

TStrukturaPlikuOscyloskopu_VarkOscV2_v13::~TStrukturaPlikuOscyloskopu_VarkOscV2_v13() = default;

std::span<const TOscField<T>> TStrukturaPlikuOscyloskopu_VarkOscV2_v13::OwnFields() {
    return kFields;
}
