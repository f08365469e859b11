#pragma once

#include "TGuiLogic.h"

#include <QPointer>
#include <QWidget>

class TProgramWindowShell;

/// The controller firmware-update logic: one program-wide object, bound to a model by the
/// brand controller before it shows the update window.
class TGuiAktualizacjaSter : public TGuiLogic {
public:
    void SetWindow(TProgramWindowShell* window);
    /// Shows the update window modally, unless it is already visible, when the model is
    /// connected or its controller can only be updated; returns the window's result (0 when
    /// it was not shown).
    int ShowWindow();
    /// Whether the user is told of new firmware by himself.
    void SetAutoNotify(bool autoNotify) { autoNotify_ = autoNotify; }
    [[nodiscard]] bool GetAutoNotify() const { return autoNotify_; }

private:
    [[nodiscard]] bool MayUpdate() const;

    QPointer<QWidget> window_;
    TProgramWindowShell* shell_ = nullptr;
    bool autoNotify_ = false;
};
