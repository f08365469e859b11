/*
 * Places one double at bytes 173 to 180 of the record, behind what the earlier versions store, and
 * hands out that one-row table through OwnFields.
 */
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v10.h"

#include <array>

namespace {

using T = TStrukturaPlikuOscyloskopu_VarkOscV2_v10;
using S = TOscStorage;
constexpr auto A = TOscWriteRule::AsIs;

constexpr std::array<TOscField<T>, 1> kFields = {{
    {{173, 8, S::Double, 1, A}, &T::UVO2_Odchylka},
}};

} // namespace

TStrukturaPlikuOscyloskopu_VarkOscV2_v10::TStrukturaPlikuOscyloskopu_VarkOscV2_v10() {
    // The base constructors have already run, so this replaces the number they set.
    FormatVersion = 10.0;
    osc::ReserveChannels<T>(*this, kFields, ReserveCount);
}

TStrukturaPlikuOscyloskopu_VarkOscV2_v10::~TStrukturaPlikuOscyloskopu_VarkOscV2_v10() = default;

std::span<const TOscField<T>> TStrukturaPlikuOscyloskopu_VarkOscV2_v10::OwnFields() {
    return kFields;
}
