/*
 * Layers the generation-10 differences over the generation-9 logic: attaching, the presets and the
 * parameter adaptation run the inherited step first, so what is set here wins. The presets follow
 * a request to transfer the sensor or injector type, while the adaptation follows a change of the
 * controller's identity and can run repeatedly on one model. Both work on the attached model's
 * parameters by number.
 */
#include "TKontrolerVark_v10.h"

#include "ParamNumbers.h"
#include "ParamTableV9.h"
#include "TVVPar_templateMultiBitParam.h"
#include "TVark_v10.h"
#include "TVirtualVarkParamWithString.h"

#include <array>
#include <cmath>
#include <memory>

namespace {

constexpr int kLimpHomeFlag = 1512;

struct TLedThresholds {
    double sensorType;
    std::array<double, 4> values; // 150 to 153
};
// A sensor type without a row here keeps whatever the inherited presets gave it.
constexpr TLedThresholds kLedThresholds[] = {
    {14, {2.78, 2.08, 0.72, 0.2}}, {15, {1.7, 2.0, 2.4, 2.7}}, {16, {3.0, 1.5, 0.75, 0.5}},
    {17, {3.0, 1.5, 0.75, 0.45}},  {18, {2.4, 1.8, 1.2, 0.6}},
};

} // namespace

TKontrolerVark_v10::TKontrolerVark_v10() = default;

TKontrolerVark_v10::~TKontrolerVark_v10() = default;

void TKontrolerVark_v10::InstallCreator() {
    SetKontrolerVark_v10Creator([] { return std::unique_ptr<TAKontrolerVark_v2>(new TKontrolerVark_v10()); });
}

void TKontrolerVark_v10::AttachModel(TVark_v2* model, TInicjalizatorWersji* initialiser) {
    TBase::AttachModel(model, initialiser);
    modelV10_ = dynamic_cast<TVark_v10*>(model);
}

void TKontrolerVark_v10::ApplyLevelSensorLedThresholds() {
    TBase::ApplyLevelSensorLedThresholds();
    if (presetsSuspended_ || GetModel() == nullptr) {
        return;
    }
    // Decoding first takes the type from the parameter's current bytes, and truncation makes the
    // exact comparison with the table hold. Type 15, for example, puts 1.7, 2.0, 2.4 and 2.7 into
    // parameters 150 to 153.
    const double type = std::trunc(DecodedValue(Par_CzujnikPoziomuGazu_Rodzaj));
    for (const TLedThresholds& preset : kLedThresholds) {
        if (preset.sensorType == type) {
            for (std::size_t i = 0; i < preset.values.size(); ++i) {
                SetIfPresent(150 + static_cast<int>(i), preset.values[i]);
            }
        }
    }
}

void TKontrolerVark_v10::ApplyInjectorTypeDefaults() {
    TBase::ApplyInjectorTypeDefaults();
    ApplyInjectorPresets({{35, {0.0, 4.0, 50.0, 2.0}}});
}

void TKontrolerVark_v10::AdaptParameterSet() {
    TBase::AdaptParameterSet();
    if (GetModel() == nullptr) {
        return;
    }
    if (auto* limpHome = Param<TVirtualVarkParamWithString>(kLimpHomeFlag)) {
        const bool typeOne = std::trunc(DecodedValue(Par_InfoOBootloader_TypSterownika)) == 1.0;
        // Cleared first because an earlier identity may have left the other text for value 1.
        limpHome->ClearOptions();
        limpHome->AddOption(1.0, typeOne ? "Par1514_V1" : "Par1512_V1");
    }
    // One parameter seen through two interfaces, the stored codes and the displayed options;
    // unless both exist neither is touched, which keeps them in step.
    auto* codes = Param<TVVPar_templateMultiBitParam>(Par_CzujnikPoziomuGazu_Rodzaj);
    auto* options = Param<TVirtualVarkParamWithString>(Par_CzujnikPoziomuGazu_Rodzaj);
    if (codes == nullptr || options == nullptr) {
        return;
    }
    const std::uint8_t variant = GetHardwareVariant();
    const bool variantHasIt =
        variant == 1 || variant == 2 || variant == 3 || variant == 4 || variant == 6 || variant == 7;
    // Variant 5 with board version 0 loses the entry, with board version 2 it gets it.
    if (variantHasIt || DecodedValue(Par_InfoOBootloader_WersjaPlytki) != 0.0) {
        codes->AddCode(static_cast<std::int8_t>(kRochesterCode), kRochesterValue);
        options->AddLiteralOption(kRochesterValue, kRochesterText);
    } else {
        // An earlier identity may have added the entry, so it is taken out of both lists.
        codes->RemoveValue(kRochesterValue);
        options->RemoveOption(kRochesterValue);
    }
}

int TKontrolerVark_v10::GetFirmwareMajorVersion() {
    // Gives 0 when the model lacks the parameter.
    return static_cast<int>(std::trunc(DecodedValue(Par_InfoOFirmware_MajorFirmwareVersion)));
}

int TKontrolerVark_v10::GetFirmwareMinorVersion() {
    return static_cast<int>(std::trunc(DecodedValue(Par_InfoOFirmware_MinorFirmwareVersion)));
}
