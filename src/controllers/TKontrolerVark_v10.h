#pragma once

#include "TAKontrolerVark_v10.h"
#include "TKontrolerVark_v9.h"

class TVark_v10;

/// The controller logic of a generation-10 controller: the generation-9 logic with the timing
/// of injector type 35, the LED thresholds of gas-level sensor types 14 to 18, the limp-home
/// flag's text by controller type, the sensor type "ROCHESTER" only on the hardware that has
/// it, and the firmware version as whole numbers.
class TKontrolerVark_v10 : public TKontrolerVark_v9, public TAKontrolerVark_v10 {
public:
    using TBase = TKontrolerVark_v9;

    TKontrolerVark_v10();
    ~TKontrolerVark_v10() override;

    /// Makes generation-10 models create this logic (the hook of the model layer).
    static void InstallCreator();

    /// The inherited attachment, then the generation-10 model kept.
    void AttachModel(TVark_v2* model, TInicjalizatorWersji* initialiser) override;
    /// The inherited presets, then the thresholds of gas-level sensor types 14 to 18.
    void ApplyLevelSensorLedThresholds() override;
    /// The inherited presets, then the timing of injector type 35 when the user chose it.
    void ApplyInjectorTypeDefaults() override;
    [[nodiscard]] int GetFirmwareMajorVersion() override;
    [[nodiscard]] int GetFirmwareMinorVersion() override;

    /// The attached generation-10 model; none before attaching or for an older model.
    [[nodiscard]] TVark_v10* GetModelV10() const { return modelV10_; }

protected:
    /// The inherited set; then the limp-home flag's text by the bootloader's controller type
    /// ("Par1514_V1" for type 1, "Par1512_V1" otherwise), and "ROCHESTER" offered on variants
    /// 1, 2, 3, 4, 6 and 7, and on the others only with a board version other than 0.
    void AdaptParameterSet() override;

private:
    TVark_v10* modelV10_ = nullptr;
};
