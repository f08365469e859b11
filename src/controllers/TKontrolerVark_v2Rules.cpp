// The rules that keep dependent parameters consistent: presets that follow a user's choice,
// the cylinder lists that follow the hardware, and the parameter set of each hardware variant.

#include "TKontrolerVark_v2.h"

#include "ParamNumbers.h"
#include "TAVirtualVarkScalarParam.h"
#include "TVVPar_template1BitParam.h"
#include "TVVPar_template1ByteCustomParam.h"
#include "TVVPar_template1ByteParam.h"
#include "TVVPar_templateMultiBitParam.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkParamWithString.h"
#include "TVirtualVarkScalarParam.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

constexpr int kCylindersPerCoil = 101;
constexpr int kPlusSideInjectors = 177;

// LED thresholds 150 to 153 (volts) by gas-level sensor type.
constexpr std::array<std::array<double, 4>, 4> kLedThresholds = {{
    {0.6, 1.2, 1.8, 2.4},
    {1, 2, 3, 4},
    {2.4, 1.8, 1.2, 0.6},
    {4, 3, 2, 1},
}};

// Opening and closing time (111), limitation start (116), limitation duty (119) and heating
// time (226) by injector type.
constexpr std::array<std::array<double, 4>, 12> kInjectorPresets = {{
    {0.0, 0.0, 100, 0.1},
    {0.6, 3.0, 40, 1.0},
    {1.0, 0.0, 100, 2.0},
    {0.9, 4.8, 50, 2.0},
    {0.6, 4.5, 50, 2.0},
    {0.6, 5.0, 50, 2.0},
    {0.6, 3.0, 40, 1.0},
    {0.6, 3.0, 40, 1.0},
    {0.6, 3.0, 35, 2.0},
    {0.6, 4.5, 40, 1.0},
    {0.9, 4.5, 50, 2.0},
    {0.9, 4.5, 50, 2.0},
}};

bool VariantIn(std::uint8_t variant, std::initializer_list<int> variants) {
    for (const int v : variants) {
        if (variant == v) {
            return true;
        }
    }
    return false;
}

// Rebuilds a code table converter's codes as pairs of (code, value).
template <class TCodeTable>
void SetCodes(TCodeTable& table, std::initializer_list<std::pair<int, double>> codes) {
    // Codes left from an earlier variant would otherwise stay selectable beside the new ones.
    table.ClearCodes();
    for (const auto& [code, value] : codes) {
        table.AddCode(static_cast<std::int8_t>(code), value);
    }
}

} // namespace

// One of a pair that keeps the working pressure from lying below the minimum; here the working
// pressure gives way. With working 0.8 and minimum 1.0 it becomes 1.0. Equal values are left
// alone, so the two rules do not chase each other.
void TKontrolerVark_v2::RaiseWorkingPressureToMinimum() {
    if (!presetsSuspended_ &&
        ValueOf(Par_Kalibracja_CisnienieRobocze) < ValueOf(Par_ZaworLPG_MinimalneCisnienie)) {
        SetIfPresent(Par_Kalibracja_CisnienieRobocze, ValueOf(Par_ZaworLPG_MinimalneCisnienie));
    }
}

// The counterpart, in which the minimum gives way: with working 0.8 and minimum 1.0 the minimum
// drops to 0.8.
void TKontrolerVark_v2::LowerMinimumPressureToWorking() {
    if (!presetsSuspended_ &&
        ValueOf(Par_ZaworLPG_MinimalneCisnienie) > ValueOf(Par_Kalibracja_CisnienieRobocze)) {
        SetIfPresent(Par_ZaworLPG_MinimalneCisnienie, ValueOf(Par_Kalibracja_CisnienieRobocze));
    }
}

// The sensor type picks a row of kLedThresholds, whose columns go to 150 to 153 in order. Type 2
// writes 2.4, 1.8, 1.2 and 0.6, falling because its row mirrors that of type 0.
void TKontrolerVark_v2::ApplyLevelSensorLedThresholds() {
    if (presetsSuspended_) {
        return;
    }
    const double type = std::trunc(DecodedValue(Par_CzujnikPoziomuGazu_Rodzaj));
    // Written as a negated range so that NaN, which fails every comparison, also returns here.
    // Only a checked value may reach the cast to an index below.
    if (!(type >= 0 && type < static_cast<double>(kLedThresholds.size()))) {
        return;
    }
    const auto& thresholds = kLedThresholds[static_cast<std::size_t>(type)];
    for (std::size_t i = 0; i < thresholds.size(); ++i) {
        SetIfPresent(150 + static_cast<int>(i), thresholds[i]);
    }
}

// Presets are applied only while the type parameter has a transfer requested, a condition the
// level-sensor rule does not have. Type 3 writes 0.9, 4.8, 50 and 2.0 to 111, 116, 119 and 226.
void TKontrolerVark_v2::ApplyInjectorTypeDefaults() {
    const TAVirtualVarkScalarParam* injectorType = Scalar(Par_Wtrysk_RodzajWtr);
    if (presetsSuspended_ || injectorType == nullptr || !injectorType->IsTransferRequested()) {
        return;
    }
    const double type = std::trunc(injectorType->GetValue());
    if (!(type >= 0 && type < static_cast<double>(kInjectorPresets.size()))) {
        return;
    }
    const auto& preset = kInjectorPresets[static_cast<std::size_t>(type)];
    // The order must match the columns of kInjectorPresets, since one index walks both.
    const int numbers[] = {111, 116, 119, 226};
    for (std::size_t i = 0; i < preset.size(); ++i) {
        SetIfPresent(numbers[i], preset[i]);
    }
}

// Each parameter is fetched twice, once for its codes and once for its texts, and the two lists
// must stay in step. If one of the four is missing, nothing is cleared and the old lists remain.
void TKontrolerVark_v2::BuildCylinderCountOptions() {
    auto* cylinders = Param<TVVPar_template1ByteCustomParam>(Par_Silnik_IloscCylindrow);
    auto* cylinderTexts = Param<TVirtualVarkParamWithString>(Par_Silnik_IloscCylindrow);
    auto* perCoil = Param<TVVPar_template1ByteCustomParam>(kCylindersPerCoil);
    auto* perCoilTexts = Param<TVirtualVarkParamWithString>(kCylindersPerCoil);
    if (cylinders == nullptr || cylinderTexts == nullptr || perCoil == nullptr || perCoilTexts == nullptr) {
        return;
    }
    cylinders->ClearCodes();
    cylinderTexts->ClearOptions();
    perCoil->ClearCodes();
    perCoilTexts->ClearOptions();
    // The hardware's limit only narrows what is offered: a count the controller reports beyond
    // it is shown as the largest offered, never written back over the controller's setting.
    cylinders->SetWriteDefault(false);

    const double capability = DecodedValue(Par_InfoOBootloader_WykonanieIloscCylindrow);
    for (int count = 1; count <= 8; ++count) {
        // Counts 1 to 4 stand or fall together, and above that each needs its own capability.
        // Capability 6 offers 1 to 6, while 3 offers nothing and leaves the lists empty.
        const bool offered = count <= 4 ? capability >= 4 : capability >= count;
        if (!offered) {
            break;
        }
        // The stored code is one less than the count, so four cylinders are code 3.
        const auto code = static_cast<std::int8_t>(count - 1);
        cylinders->AddCode(code, count);
        cylinderTexts->AddOption(count, "Par102_V" + std::to_string(count));
        // Overwritten on each pass, so the largest offered count remains as the default:
        // capability 6 ends with 6.
        cylinders->SetDefaultValue(count);
        // There are no seven cylinders per coil; code 6 stands for eight.
        if (count == 7) {
            continue;
        }
        perCoil->AddCode(count == 8 ? std::int8_t{6} : code, count);
        perCoilTexts->AddOption(count, "Par101_V" + std::to_string(count));
    }
}

void TKontrolerVark_v2::UpdateGeneralPetrolInjectionTime() {
    TAVirtualVarkScalarParam* general = Scalar(Par_Wtrysk_CzasWtrBenzOgolny);
    if (general == nullptr) {
        return;
    }
    double time = 0;
    for (int number = 1001; number <= 1008; ++number) {
        const double t = ValueOf(number);
        if (std::fabs(t) > 0.00001) {
            time = t;
            break;
        }
    }
    // An unchanged time causes neither a new value nor a conversion.
    if (general->GetValue() != time) {
        general->SetValue(time);
        // Derived from the injection times this cycle decoded: shown with them, not a cycle
        // later, which would cost every answer one more cycle and refresh of the windows.
        if (auto* converted = dynamic_cast<TVirtualVarkScalarParam*>(general)) {
            converted->ConvertWriteNow();
        }
    }
}

// Derives the whole parameter set from one reading of the variant, and can be run again when the
// variant changes because the lists are rebuilt or adjusted each time. It also leaves
// plusSideForced_ and lambdaRestricted_ for WriteRestrictedValues, so it has to run before that
// method.
void TKontrolerVark_v2::AdaptParameterSet() {
    if (model_ == nullptr) {
        return;
    }
    const std::uint8_t v = GetHardwareVariant();
    const bool from2To7 = v >= 2 && v <= 7;
    // Not the same set as from2To7: variant 1 is only in this one and variant 5 only in the other.
    // Variant 5 thus keeps the lambda type parameter enabled, but with a single choice.
    const bool fullLambda = VariantIn(v, {1, 2, 3, 4, 6, 7});

    Enable(121, from2To7);
    // The exact complement of from2To7, so 171 and 121 are never both enabled by this method.
    Enable(171, v <= 1 || v >= 8);
    Enable(Par_Sonda_LambdaRodzaj, from2To7);
    Enable(119, from2To7);
    Enable(170, VariantIn(v, {2, 3, 4, 6, 7}));

    Enable(kPlusSideInjectors, fullLambda);
    if (auto* plusSide = Param<TVVPar_template1BitParam>(kPlusSideInjectors)) {
        plusSide->SetForcedValue(!fullLambda, 0);
    }
    // Set even if the parameter is absent; WriteRestrictedValues makes its own null check.
    plusSideForced_ = !fullLambda;

    auto* lambda = Param<TVVPar_template1ByteCustomParam>(Par_Sonda_LambdaRodzaj);
    auto* lambdaTexts = Param<TVirtualVarkParamWithString>(Par_Sonda_LambdaRodzaj);
    auto* lambdaHard = Param<TVirtualVarkHardParameter>(Par_Sonda_LambdaRodzaj);
    auto* lambdaPacket = lambdaHard != nullptr
                             ? dynamic_cast<TVVTransmissionCombinedPacket_v2*>(lambdaHard->GetPacket())
                             : nullptr;
    if (lambda != nullptr && lambdaTexts != nullptr) {
        if (lambdaPacket != nullptr) {
            lambdaPacket->SetParamCheckFlag(fullLambda);
        }
        // SetCodes empties the code table itself, but the texts need their own clearing or a
        // second run would add them again.
        lambdaTexts->ClearOptions();
        if (fullLambda) {
            SetCodes(*lambda, {{0, 0}, {1, 1}, {2, 2}});
            lambdaTexts->AddOption(0, "Par120_V1");
            lambdaTexts->AddOption(1, "Par120_V2");
            lambdaTexts->AddOption(2, "Par120_V3");
        } else {
            SetCodes(*lambda, {{0, 0}});
            lambda->SetDefaultValue(0);
            lambdaTexts->AddOption(0, "Par120_V1");
        }
        // The default of a type this variant lacks is written by the logic itself, once per
        // settings image and only when writing is allowed (see `WriteVariantRestrictions`).
        lambda->SetWriteDefault(false);
    }
    lambdaRestricted_ = lambda != nullptr && !fullLambda;

    auto* levelSensor = Param<TVVPar_templateMultiBitParam>(Par_CzujnikPoziomuGazu_Rodzaj);
    auto* levelSensorTexts = Param<TVirtualVarkParamWithString>(Par_CzujnikPoziomuGazu_Rodzaj);
    if (levelSensor != nullptr && levelSensorTexts != nullptr) {
        // A board version other than 0 is enough by itself: variant 5 on board 3 keeps types 0 and
        // 2. Other codes and texts of the sensor are not touched in either branch.
        if (fullLambda || DecodedValue(Par_InfoOBootloader_WersjaPlytki) != 0) {
            levelSensor->AddCode(0, 0);
            levelSensor->AddCode(2, 2);
            levelSensorTexts->AddOption(0, "Par160_V1");
            levelSensorTexts->AddOption(2, "Par160_V3");
        } else {
            levelSensor->RemoveValue(0);
            levelSensor->RemoveValue(2);
            levelSensorTexts->RemoveOption(0);
            levelSensorTexts->RemoveOption(2);
        }
    }

    if (auto* lambda2 = Param<TVVPar_template1ByteParam>(Par_Sonda_Lambda2Napiecie)) {
        // A resolution of 0 cannot be set on the converter: the voltage of a variant without
        // the second probe is hidden instead.
        if (fullLambda) {
            lambda2->SetResolution(0.0196);
        }
    }
    Enable(Par_Sonda_Lambda2Napiecie, fullLambda);

    // Narrower than fullLambda: variants 1 and 4 have the full lambda choice but not this feature.
    const bool feature = HasVariantFeature();
    Enable(Par_Wtrysk_RodzajSterowania, feature);
    if (auto* controlType = Param<TVVPar_template1ByteCustomParam>(Par_Wtrysk_RodzajSterowania)) {
        if (feature) {
            SetCodes(*controlType, {{0, 0}, {1, 1}, {2, 2}});
        } else {
            SetCodes(*controlType, {{0, 0}});
        }
    }
    Enable(224, feature);
    if (auto* heater = Param<TVVPar_templateMultiBitParam>(224)) {
        if (feature) {
            SetCodes(*heater, {{0, 0}, {1, 1}});
        } else {
            SetCodes(*heater, {{0, 0}});
        }
    }
}

// Runs its writes once until the flag is cleared. While writing is not allowed or the link is down
// it returns with the flag unset, so a later call can still do the work.
void TKontrolerVark_v2::WriteVariantRestrictions() {
    if (restrictionsWritten_ || model_ == nullptr || !writingAllowed_ || !model_->IsConnected()) {
        return;
    }
    // Set before the writes, so a call that came back here during them would return at once.
    restrictionsWritten_ = true;
    WriteRestrictedValues();
}

// Acts on the two flags left by AdaptParameterSet and writes 0 only where something else is held,
// so settings that already fit cause no write.
void TKontrolerVark_v2::WriteRestrictedValues() {
    if (lambdaRestricted_) {
        auto* lambda = Param<TVVPar_template1ByteCustomParam>(Par_Sonda_LambdaRodzaj);
        auto* lambdaHard = Param<TVirtualVarkHardParameter>(Par_Sonda_LambdaRodzaj);
        // Tests the raw byte rather than the converted value, because the restricted code table
        // knows only code 0 and has no entry for a type 1 or 2 still held.
        if (lambda != nullptr && lambdaHard != nullptr && lambdaHard->GetByte(0) != 0) {
            lambda->SetValue(0);
        }
    }
    if (plusSideForced_) {
        if (TAVirtualVarkScalarParam* plusSide = Scalar(kPlusSideInjectors);
            plusSide != nullptr && plusSide->GetValue() != 0) {
            plusSide->SetValue(0);
        }
    }
}
