/*
 * Extends the record by one raw byte at offset 182, kept in a byte channel, so a record ends at
 * 183.
 */
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v12.h"

#include <array>

namespace {

using T = TStrukturaPlikuOscyloskopu_VarkOscV2_v12;
using S = TOscStorage;
constexpr auto A = TOscWriteRule::AsIs;

constexpr std::array<TOscField<T>, 1> kFields = {{
    {{182, 1, S::Byte, 1, A}, nullptr, &T::UVO2_OdchylkaPoprawna},
}};

} // namespace

TStrukturaPlikuOscyloskopu_VarkOscV2_v12::TStrukturaPlikuOscyloskopu_VarkOscV2_v12() {
    FormatVersion = 12.0;
    // Only this version's own row is passed: the base constructors have already reserved the
    // channels they declare.
    osc::ReserveChannels<T>(*this, kFields, ReserveCount);
}

TStrukturaPlikuOscyloskopu_VarkOscV2_v12::~TStrukturaPlikuOscyloskopu_VarkOscV2_v12() = default;

std::span<const TOscField<T>> TStrukturaPlikuOscyloskopu_VarkOscV2_v12::OwnFields() {
    return kFields;
}
