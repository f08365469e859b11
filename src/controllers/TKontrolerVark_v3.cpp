/*
 * Adds the timing of injector types 12 and 13 on top of the inherited defaults: the chosen type is
 * looked up in a small preset table and the matching row is written to four parameters.
 */
#include "TKontrolerVark_v3.h"

#include "ParamNumbers.h"
#include "TAVirtualVarkScalarParam.h"
#include "TVark_v3.h"
#include "TVirtualVarkInternalParam.h"

#include <array>
#include <cmath>

namespace {

// Entry i names the parameter that receives values[i] of a preset, so this order and that of the
// preset rows must stay the same.
constexpr std::array<int, 4> kPresetNumbers = {111, 116, 119, 226};

} // namespace

TKontrolerVark_v3::TKontrolerVark_v3() = default;

TKontrolerVark_v3::~TKontrolerVark_v3() = default;

void TKontrolerVark_v3::InstallCreator() {
    SetKontrolerVark_v3Creator([] { return std::unique_ptr<TAKontrolerVark_v2>(new TKontrolerVark_v3()); });
}

void TKontrolerVark_v3::ApplyInjectorTypeDefaults() {
    TKontrolerVark_v2::ApplyInjectorTypeDefaults();
    ApplyInjectorPresets({{12, {0.6, 2.5, 40.0, 2.0}}, {13, {0.6, 3.0, 50.0, 2.0}}});
}

void TKontrolerVark_v3::ApplyInjectorPresets(const std::vector<TInjectorPreset>& presets) {
    const TAVirtualVarkScalarParam* injectorType = Scalar(Par_Wtrysk_RodzajWtr);
    if (presetsSuspended_ || injectorType == nullptr || !injectorType->IsTransferRequested()) {
        return;
    }
    // The fraction is dropped so that the comparison with the integer type is exact.
    const double type = std::trunc(injectorType->GetValue());
    for (const TInjectorPreset& preset : presets) {
        if (type != preset.type) {
            continue;
        }
        for (std::size_t i = 0; i < kPresetNumbers.size(); ++i) {
            SetIfPresent(kPresetNumbers[i], preset.values[i]);
        }
    }
}
