/*
 * Extends the record by one raw byte at offset 184, kept in a byte channel, which brings a record
 * to 185 bytes.
 */
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v14.h"

#include <array>

namespace {

using T = TStrukturaPlikuOscyloskopu_VarkOscV2_v14;
using S = TOscStorage;
constexpr auto A = TOscWriteRule::AsIs;

constexpr std::array<TOscField<T>, 1> kFields = {{
    {{184, 1, S::Byte, 1, A}, nullptr, &T::UVO2_OczekiwanieNaRozgrzanieSilnika},
}};

} // namespace

TStrukturaPlikuOscyloskopu_VarkOscV2_v14::TStrukturaPlikuOscyloskopu_VarkOscV2_v14() {
    // WriteHeaderStart takes the file's version number from here, so the header says 14.
    FormatVersion = 14.0;
    osc::ReserveChannels<T>(*this, kFields, ReserveCount);
}

TStrukturaPlikuOscyloskopu_VarkOscV2_v14::~TStrukturaPlikuOscyloskopu_VarkOscV2_v14() = default;

std::span<const TOscField<T>> TStrukturaPlikuOscyloskopu_VarkOscV2_v14::OwnFields() {
    return kFields;
}
