#pragma once

#include "TKontrolerVark_v4.h"

#include <cstdint>

/// The controller logic of a generation-5 controller: the generation-4 logic with the
/// adaptation threshold (730), which the firmware from 5.4 on no longer lets change (its
/// greyed twin 731 stands in then), the presets of the injector and gas-level sensor types
/// generation 5 adds, its factory default and a one-byte section of the settings file.
class TKontrolerVark_v5 : public TKontrolerVark_v4 {
public:
    TKontrolerVark_v5();
    ~TKontrolerVark_v5() override;

    /// Makes generation-5 models create this logic (the hook of the model layer).
    static void InstallCreator();

    /// The inherited presets, then the LED thresholds of gas-level sensor types 10 and 11.
    void ApplyLevelSensorLedThresholds() override;
    /// The inherited presets, then the timing of injector types 15 and 16 when the user chose one.
    void ApplyInjectorTypeDefaults() override;
    /// The inherited factory settings, then the threshold of 5.0, changing the model only.
    void ApplyFactoryDefaults() override;

    /// The inherited body, then the raw byte of the threshold.
    void WriteSettingsBody(TSerializacjaDanych& out) override;
    /// The inherited body, then, for a file of version 5 or more, the threshold's byte.
    void ReadSettingsBody(TSerializacjaDanych& in, std::uint8_t version,
                          const THardwareIdentityRecord& record) override;
    /// The inherited check, then, for a file of version 5 or more, that the threshold's byte
    /// is there.
    [[nodiscard]] bool CheckSettingsBody(TSerializacjaDanych& in, std::uint8_t version) override;

protected:
    /// The inherited set, then the threshold's limits and which of 730 and 731 is offered,
    /// by the firmware version, and the open-loop flag.
    void AdaptParameterSet() override;
    /// The highest adaptation threshold the user may set.
    int thresholdMaximum_ = 15;
};
