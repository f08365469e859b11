/*
 * Adds the generation-6 rules on top of the inherited logic, with each override running the
 * inherited step first. `AdaptParameterSet` decides from the hardware variant and board version
 * whether the lambda-probe emulation exists, and the two flags it stores steer the later writes to
 * the controller and the reading of settings files. `Process` then keeps the accepted correction
 * ranges and the visibility of the second lambda voltage in step with the current values. Writing,
 * checking and reading the settings section share one fixed byte order, so a change to one of them
 * has to be made in all three.
 */
#include "TKontrolerVark_v6.h"

#include "ParamNumbers.h"
#include "TAVirtualVarkScalarParam.h"
#include "TScopeGuard.h"
#include "TSerializacjaDanych.h"
#include "TVVPar_template1BitParam.h"
#include "TVVPar_template1ByteCustomParam.h"
#include "TVVPar_template1ByteParam.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v6.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkInternalParam.h"
#include "TVirtualVarkParamWithString.h"
#include "TVirtualVarkTransmissionQueue_v2.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

constexpr int kThresholdMaximumV6 = 3;
constexpr std::uint8_t kFirstVersionWithSection = 6;
// One byte each for the emulation switch and its threshold, then six for 914 to 917, 910 and 911:
// 2 + 6 = 8.
constexpr int kSectionBytes = 8;

} // namespace

TKontrolerVark_v6::TKontrolerVark_v6() {
    thresholdMaximum_ = kThresholdMaximumV6;
}

TKontrolerVark_v6::~TKontrolerVark_v6() = default;

void TKontrolerVark_v6::InstallCreator() {
    SetKontrolerVark_v6Creator([] { return std::unique_ptr<TAKontrolerVark_v2>(new TKontrolerVark_v6()); });
}

void TKontrolerVark_v6::Process() {
    TKontrolerVark_v5::Process();
    if (GetModel() == nullptr) {
        return;
    }
    // The ranges depend on the change flags of this cycle, so a cycle without changes can skip
    // them. The lambda voltage check below compares states instead of change flags and therefore
    // runs on every cycle.
    if (!ParamsHoldNoChange()) {
        UpdateAcceptedRange(910, 914, 915);
        UpdateAcceptedRange(911, 916, 917);
    }
    UpdateSecondLambdaShown();
}

void TKontrolerVark_v6::UpdateAcceptedRange(int target, int minimum, int maximum) const {
    const TAVirtualVarkScalarParam* centre = Scalar(target);
    const TAVirtualVarkScalarParam* threshold = Scalar(Par_Sterownik_ProgWlaczeniaAdaptacji);
    if (centre == nullptr || threshold == nullptr || !(centre->IsChanged() || threshold->IsChanged())) {
        return;
    }
    // Whole percent, halves to the even neighbour.
    const double middle = std::nearbyint(centre->GetValue());
    // A target of 2.5 with a threshold of 3 gives the middle 2 and the half-width 3, so the range
    // runs from -1 to 5 before the limits of each end are applied.
    const double half = std::nearbyint(threshold->GetValue());
    for (const auto& [number, value] :
         {std::pair{minimum, middle - half}, std::pair{maximum, middle + half}}) {
        if (TAVirtualVarkScalarParam* end = Scalar(number)) {
            // The comparison uses the value clamped to the end's own limits. An end already
            // resting at its limit would otherwise differ from the computed value and be set again
            // whenever the target or the threshold changes.
            if (end->GetValue() != std::clamp(value, end->GetMin(), end->GetMax())) {
                end->SetValue(value);
            }
        }
    }
}

void TKontrolerVark_v6::UpdateSecondLambdaShown() const {
    // Where the hardware lacks the emulation the inherited rules decide alone.
    const auto* emulation = Param<TVirtualVarkInternalParam>(Par_Sonda_EmulacjaLambdaWlaczona);
    auto* secondLambda = Param<TVirtualVarkInternalParam>(Par_Sonda_Lambda2Napiecie);
    if (emulation == nullptr || secondLambda == nullptr || !emulation->IsAvailable()) {
        return;
    }
    // With the emulation on, the second probe's input is the emulator's: its voltage means
    // something only while the ignition is on too.
    const bool shown =
        ValueOf(Par_Sonda_EmulacjaLambdaWlaczona) == 1.0 && ValueOf(Par_Stacyjka_Przekrecona) == 1.0;
    // Availability is switched only on a difference, so a steady state causes no repeated `Enable`
    // calls.
    if (secondLambda->IsAvailable() != shown) {
        Enable(Par_Sonda_Lambda2Napiecie, shown);
    }
}

void TKontrolerVark_v6::AdaptParameterSet() {
    TKontrolerVark_v5::AdaptParameterSet();
    if (GetModel() == nullptr) {
        return;
    }
    const std::uint8_t variant = GetHardwareVariant();
    // The board version is cut to its whole part: variant 4 with version 1.2 has the emulation,
    // variant 4 with version 2.0 does not.
    emulationSupported_ = (variant == 3 || variant == 4 || variant == 6) &&
                          std::trunc(DecodedValue(Par_InfoOBootloader_WersjaPlytki)) == 1.0;
    // Both flags start as false and become opposites only here. Until the hardware has been
    // evaluated, `WriteRestrictedValues` therefore neither resets the probe type nor switches the
    // emulation off.
    emulationForcedOff_ = !emulationSupported_;
    if (auto* emulation = Param<TVVPar_template1BitParam>(Par_Sonda_EmulacjaLambdaWlaczona)) {
        emulation->SetForcedValue(!emulationSupported_, 0);
    }
    Enable(Par_Sonda_EmulacjaLambdaWlaczona, emulationSupported_);
    if (auto* threshold = Param<TVVPar_template1ByteParam>(Par_Sonda_ProgEmulacjiSondyLambda)) {
        // Without the emulation both limits are 0, which leaves 0 as the only value in range.
        threshold->SetLimits(0.0, emulationSupported_ ? 1.25 : 0.0);
    }
    Enable(Par_Sonda_ProgEmulacjiSondyLambda, emulationSupported_);

    if (emulationSupported_) {
        auto* lambda = Param<TVVPar_template1ByteCustomParam>(Par_Sonda_LambdaRodzaj);
        auto* lambdaTexts = Param<TVirtualVarkParamWithString>(Par_Sonda_LambdaRodzaj);
        auto* lambdaHard = Param<TVirtualVarkHardParameter>(Par_Sonda_LambdaRodzaj);
        if (lambda != nullptr && lambdaTexts != nullptr) {
            if (auto* packet = lambdaHard != nullptr
                                   ? dynamic_cast<TVVTransmissionCombinedPacket_v2*>(lambdaHard->GetPacket())
                                   : nullptr) {
                packet->SetParamCheckFlag(false);
            }
            lambda->SetDefaultValue(0.0);
            // The controller's other type is written back once per settings image, and only
            // while writing is allowed (`WriteRestrictedValues`), never from the decoder.
            lambda->SetWriteDefault(false);
            // Codes and texts are emptied and refilled together, so that the single remaining code
            // 0 keeps its matching text and no earlier choice stays selectable.
            lambda->ClearCodes();
            lambdaTexts->ClearOptions();
            lambda->AddCode(0, 0.0);
            lambdaTexts->AddOption(0.0, "Par120_V1");
        }
    }
    // Has to follow the `Enable` calls above, because it reads whether the emulation is available.
    UpdateSecondLambdaShown();
}

void TKontrolerVark_v6::WriteRestrictedValues() {
    TKontrolerVark_v5::WriteRestrictedValues();
    if (emulationSupported_) {
        // The raw byte is tested because the code table now knows code 0 alone; the byte still
        // shows that the controller holds another type. When it is already 0 nothing is set.
        if (const TVirtualVarkHardParameter* lambda =
                Param<TVirtualVarkHardParameter>(Par_Sonda_LambdaRodzaj);
            lambda != nullptr && lambda->GetByte(0) != 0) {
            SetIfPresent(Par_Sonda_LambdaRodzaj, 0.0);
        }
    }
    if (emulationForcedOff_) {
        if (const TVirtualVarkHardParameter* emulation =
                Param<TVirtualVarkHardParameter>(Par_Sonda_EmulacjaLambdaWlaczona);
            emulation != nullptr && emulation->GetBit(0) != 0) {
            SetIfPresent(Par_Sonda_EmulacjaLambdaWlaczona, 0.0);
        }
    }
}

void TKontrolerVark_v6::ApplyInjectorTypeDefaults() {
    TKontrolerVark_v5::ApplyInjectorTypeDefaults();
    ApplyInjectorPresets({
        {17, {0.6, 4.5, 40.0, 1.0}},
        {18, {0.9, 4.8, 50.0, 2.0}},
        {19, {1.0, 5.0, 40.0, 2.0}},
        {20, {1.0, 5.0, 40.0, 2.0}},
    });
}

void TKontrolerVark_v6::ApplyFactoryDefaults() {
    TKontrolerVark_v5::ApplyFactoryDefaults();
    if (GetModel() == nullptr) {
        return;
    }
    // The scope object lasts until the end of the function, so each of the resets below stays in
    // the model. It must be created before the first of them.
    const TModelOnlyScope modelOnly = ChangeModelOnly();
    for (const int number : {687, Par_Sonda_EmulacjaLambdaWlaczona, Par_Sonda_ProgEmulacjiSondyLambda, 910,
                             911, 914, 915, 916, 917}) {
        SetIfPresent(number, 0.0);
    }
}

void TKontrolerVark_v6::WriteSettingsBody(TSerializacjaDanych& out) {
    TKontrolerVark_v5::WriteSettingsBody(out);
    // `ReadSettingsBody` takes the bytes back in exactly this order. The switch is stored as its
    // single bit, the other parameters as their raw byte 0.
    out.WriteByte(HardParam(Par_Sonda_EmulacjaLambdaWlaczona).GetBit(0));
    for (const int number : {Par_Sonda_ProgEmulacjiSondyLambda, 914, 915, 916, 917, 910, 911}) {
        out.WriteByte(HardParam(number).GetByte(0));
    }
}

bool TKontrolerVark_v6::CheckSettingsBody(TSerializacjaDanych& in, std::uint8_t version) {
    if (!TKontrolerVark_v5::CheckSettingsBody(in, version)) {
        return false;
    }
    if (version >= kFirstVersionWithSection) {
        // Raises the stream's read error when the file ends inside the section.
        std::array<std::uint8_t, kSectionBytes> section{};
        // The section goes into a local buffer, so checking a file changes no parameter.
        in.ReadBuffer(section.data(), kSectionBytes);
    }
    return true;
}

void TKontrolerVark_v6::ReadSettingsBody(TSerializacjaDanych& in, std::uint8_t version,
                                         const THardwareIdentityRecord& record) {
    TKontrolerVark_v5::ReadSettingsBody(in, version, record);
    // An older file ends before this section, so the parameters below keep what they held and
    // nothing more is read from the stream.
    if (version < kFirstVersionWithSection) {
        return;
    }
    // Both bytes are read even when the hardware lacks the emulation. Skipping them would shift
    // the stream, and 914 would receive the emulation switch.
    const std::uint8_t emulation = in.ReadByte();
    const std::uint8_t emulationThreshold = in.ReadByte();
    if (emulationSupported_) {
        // Only the lowest bit counts: a stored 3 switches the emulation on just as a 1 does.
        HardParam(Par_Sonda_EmulacjaLambdaWlaczona).SetBit(0, static_cast<std::uint8_t>(emulation & 0x01U));
        HardParam(Par_Sonda_ProgEmulacjiSondyLambda).SetByte(0, emulationThreshold);
    }
    for (const int number : {914, 915, 916, 917, 910, 911}) {
        HardParam(number).SetByte(0, in.ReadByte());
    }
}
