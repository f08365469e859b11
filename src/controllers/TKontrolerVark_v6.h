#pragma once

#include "TKontrolerVark_v5.h"

#include <cstdint>

/// The controller logic of a generation-6 controller: the generation-5 logic that keeps the
/// accepted OBD correction range of each bank around the bank's target correction (the
/// adaptation threshold as half-width), offers the lambda-probe emulation only on hardware
/// that has it (and then only the first lambda-probe type), shows the second lambda voltage
/// only while the emulation and the ignition are on, lowers the threshold maximum to 3,
/// presets injector types 17 to 20 and adds an eight-byte section to the settings file.
class TKontrolerVark_v6 : public TKontrolerVark_v5 {
public:
    TKontrolerVark_v6();
    ~TKontrolerVark_v6() override;

    /// Makes generation-6 models create this logic (the hook of the model layer).
    static void InstallCreator();

    /// The inherited step, then the accepted ranges of a bank whose target or the threshold
    /// changed in this cycle, and the second lambda voltage shown or hidden; each set only
    /// when it differs.
    void Process() override;
    /// The inherited presets, then the timing of injector types 17 to 20 when the user chose one.
    void ApplyInjectorTypeDefaults() override;
    /// The inherited factory settings, then 0 in 687, 900, 901, 910, 911 and 914 to 917,
    /// changing the model only.
    void ApplyFactoryDefaults() override;

    /// The inherited body, then the emulation switch (0 or 1), the raw bytes of 901, 914, 915,
    /// 916, 917, 910 and 911.
    void WriteSettingsBody(TSerializacjaDanych& out) override;
    /// The inherited body, then, for a file of version 6 or more, the generation-6 section.
    /// The file's emulation switch and threshold are taken only by hardware that has the
    /// emulation; elsewhere they stay off.
    void ReadSettingsBody(TSerializacjaDanych& in, std::uint8_t version,
                          const THardwareIdentityRecord& record) override;
    /// The inherited check, then, for a file of version 6 or more, that the section is there.
    [[nodiscard]] bool CheckSettingsBody(TSerializacjaDanych& in, std::uint8_t version) override;

    /// The connected hardware has the lambda-probe emulation (variant 3, 4 or 6 on board 1).
    [[nodiscard]] bool IsEmulationSupported() const { return emulationSupported_; }

protected:
    /// The inherited set, then the emulation offered or forced off by the hardware, and the
    /// lambda-probe type reduced to its first choice where the emulation exists.
    void AdaptParameterSet() override;
    /// The inherited writes, then the lambda-probe type 0 where it was reduced and the
    /// emulation switched off where the hardware lacks it, each when the controller differs.
    void WriteRestrictedValues() override;

private:
    void UpdateAcceptedRange(int target, int minimum, int maximum) const;
    void UpdateSecondLambdaShown() const;

    bool emulationSupported_ = false;
    // Set once the hardware is known to lack the emulation, so 900 is forced off.
    bool emulationForcedOff_ = false;
};
