#pragma once

#include "TVirtualVarkEvent.h"

/// What the windows reach of a generation-8 (or later) controller logic beyond the
/// generation-2 face: the two events that bracket the logic's read of the LED thresholds
/// (parameters 150 to 153). A window finds it by a checked cast of the model's controller
/// logic; a logic of an earlier generation simply is not one.
class TAKontrolerVark_v8 {
public:
    virtual ~TAKontrolerVark_v8() = default;

    /// The LED-threshold read request has been sent to the controller.
    TVirtualVarkEvent OnLedThresholdsReadSent;
    /// That request has been answered or has failed; fired in both cases, so nobody waits
    /// for it for ever.
    TVirtualVarkEvent OnLedThresholdsReadFinished;

    /// Whether the controller holds a built-in characteristic for this injector type (the
    /// value of an injector-type option).
    [[nodiscard]] virtual bool HasInjectorCharacteristic(int injectorType) {
        (void)injectorType;
        return false;
    }

protected:
    TAKontrolerVark_v8() = default;
    TAKontrolerVark_v8(const TAKontrolerVark_v8&) = delete;
    TAKontrolerVark_v8& operator=(const TAKontrolerVark_v8&) = delete;
};
