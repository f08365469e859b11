#pragma once

#include "TModalWindowLogic.h"

/// The controller firmware-update logic: one program-wide object, bound to a model by the
/// brand controller before it shows the update window.
class TGuiAktualizacjaSter : public TModalWindowLogic {
public:
    /// Shows the update window modally, unless it is already visible, when the model is
    /// connected or its controller can only be updated; returns the window's result (0 when
    /// it was not shown).
    int ShowWindow() { return MayUpdate() ? ShowModalUnlessVisible() : 0; }
    /// Whether the user is told of new firmware by himself.
    void SetAutoNotify(bool autoNotify) { autoNotify_ = autoNotify; }
    [[nodiscard]] bool GetAutoNotify() const { return autoNotify_; }

private:
    [[nodiscard]] bool MayUpdate() const;

    bool autoNotify_ = false;
};
