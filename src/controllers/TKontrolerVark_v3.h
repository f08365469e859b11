#pragma once

#include "TKontrolerVark_v2.h"

#include <array>
#include <vector>

/// The controller logic of a generation-3 controller: the generation-2 logic with the timing
/// presets of the two injector types that generation 3 adds.
class TKontrolerVark_v3 : public TKontrolerVark_v2 {
public:
    /// One injector type's timing: opening time (111), limitation start (116), limitation
    /// duty (119) and heating time (226).
    struct TInjectorPreset {
        int type;
        std::array<double, 4> values;
    };

    TKontrolerVark_v3();
    ~TKontrolerVark_v3() override;

    /// Makes generation-3 models create this logic (the hook of the model layer).
    static void InstallCreator();

    /// The generation-2 presets first; then, when the user has just chosen injector type 12
    /// or 13, its opening time (111), limitation start (116), limitation duty (119) and
    /// heating time (226).
    void ApplyInjectorTypeDefaults() override;

protected:
    /// When the user has just chosen an injector type of the table, presets its timing.
    void ApplyInjectorPresets(const std::vector<TInjectorPreset>& presets);
};
