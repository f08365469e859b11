/*
 * Extends the generation-4 controller with an adaptation threshold, further injector and LED
 * presets, and one more byte in the settings file. Each override runs its v4 counterpart first and
 * then adds its own part, so the inherited work is in place before anything here changes it. The
 * three settings methods share one layout: the byte follows everything v4 writes, and checking and
 * reading must consume it in that same position.
 */
#include "TKontrolerVark_v5.h"

#include "ParamNumbers.h"
#include "TAVirtualVarkScalarParam.h"
#include "TScopeGuard.h"
#include "TSerializacjaDanych.h"
#include "TVVPar_template1ByteParam.h"
#include "TVark_v5.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkTransmissionQueue_v2.h"

#include <array>
#include <cmath>

namespace {

constexpr int kThresholdShown = 731;
constexpr int kOpenLoop = 686;
// Checking and reading both test this version, so they agree on which files carry the extra byte.
constexpr std::uint8_t kFirstVersionWithSection = 5;

struct TLedPreset {
    int type;
    std::array<double, 4> thresholds; // 150 .. 153
};
constexpr std::array<TLedPreset, 2> kLedPresetsV5 = {{
    {10, {3.2, 1.7, 0.9, 0.4}},
    {11, {2.8, 1.4, 0.85, 0.4}},
}};

} // namespace

TKontrolerVark_v5::TKontrolerVark_v5() = default;

TKontrolerVark_v5::~TKontrolerVark_v5() = default;

void TKontrolerVark_v5::InstallCreator() {
    SetKontrolerVark_v5Creator([] { return std::unique_ptr<TAKontrolerVark_v2>(new TKontrolerVark_v5()); });
}

void TKontrolerVark_v5::AdaptParameterSet() {
    TKontrolerVark_v4::AdaptParameterSet();
    if (GetModel() == nullptr) {
        return;
    }
    // Truncated to whole numbers so that the exact comparison with 5.0 below holds.
    const double major = std::trunc(DecodedValue(Par_InfoOFirmware_MajorFirmwareVersion));
    const double minor = std::trunc(DecodedValue(Par_InfoOFirmware_MinorFirmwareVersion));
    if (auto* threshold = Param<TVVPar_template1ByteParam>(Par_Sterownik_ProgWlaczeniaAdaptacji)) {
        threshold->SetLimits(0.0, thresholdMaximum_);
    }
    // Firmware 5.4 and later keeps the threshold fixed: it is shown greyed through 731.
    const bool fixed = major == 5.0 && minor >= 4.0;
    // The two parameters are enabled in opposition: firmware 5.3 enables the threshold itself, 5.4
    // enables 731 instead.
    Enable(Par_Sterownik_ProgWlaczeniaAdaptacji, !fixed);
    Enable(kThresholdShown, fixed);
    Enable(kOpenLoop, true);
}

void TKontrolerVark_v5::ApplyInjectorTypeDefaults() {
    TKontrolerVark_v4::ApplyInjectorTypeDefaults();
    ApplyInjectorPresets({{15, {0.4, 3.0, 30.0, 2.0}}, {16, {0.5, 4.0, 35.0, 2.4}}});
}

// For type 10, parameters 150 to 153 become 3.2, 1.7, 0.9 and 0.4; a type without an entry in the
// table keeps what the v4 call left.
void TKontrolerVark_v5::ApplyLevelSensorLedThresholds() {
    TKontrolerVark_v4::ApplyLevelSensorLedThresholds();
    if (presetsSuspended_) {
        return;
    }
    const double type = std::trunc(DecodedValue(Par_CzujnikPoziomuGazu_Rodzaj));
    for (const TLedPreset& preset : kLedPresetsV5) {
        if (type != preset.type) {
            continue;
        }
        for (std::size_t i = 0; i < preset.thresholds.size(); ++i) {
            SetIfPresent(150 + static_cast<int>(i), preset.thresholds[i]);
        }
    }
}

void TKontrolerVark_v5::ApplyFactoryDefaults() {
    TKontrolerVark_v4::ApplyFactoryDefaults();
    if (GetModel() == nullptr) {
        return;
    }
    // Named so that the scope lasts until the function returns and covers the write below.
    const TModelOnlyScope modelOnly = ChangeModelOnly();
    SetIfPresent(Par_Sterownik_ProgWlaczeniaAdaptacji, 5.0);
}

void TKontrolerVark_v5::WriteSettingsBody(TSerializacjaDanych& out) {
    TKontrolerVark_v4::WriteSettingsBody(out);
    out.WriteByte(HardParam(Par_Sterownik_ProgWlaczeniaAdaptacji).GetByte(0));
}

// A true result alone does not prove that the last byte was there; a file cut short shows in the
// stream's read error.
bool TKontrolerVark_v5::CheckSettingsBody(TSerializacjaDanych& in, std::uint8_t version) {
    if (!TKontrolerVark_v4::CheckSettingsBody(in, version)) {
        return false;
    }
    if (version >= kFirstVersionWithSection) {
        // Raises the stream's read error when the file ends before it.
        (void)in.ReadByte();
    }
    return true;
}

void TKontrolerVark_v5::ReadSettingsBody(TSerializacjaDanych& in, std::uint8_t version,
                                         const THardwareIdentityRecord& record) {
    TKontrolerVark_v4::ReadSettingsBody(in, version, record);
    // A file older than version 5 has no such byte, so the threshold is not set from it here.
    if (version >= kFirstVersionWithSection) {
        HardParam(Par_Sterownik_ProgWlaczeniaAdaptacji).SetByte(0, in.ReadByte());
    }
}
