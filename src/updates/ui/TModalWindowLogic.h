#pragma once

#include "TGuiLogic.h"
#include "TProgramWindowShell.h"

#include <QPointer>

/// A logic object whose window is shown modally and only once at a time.
class TModalWindowLogic : public TGuiLogic {
public:
    void SetWindow(TProgramWindowShell* window) { window_ = window; }

protected:
    /// The window's result, or 0 when there is no window or it is already visible.
    int ShowModalUnlessVisible() {
        if (window_.isNull() || window_->isVisible()) {
            return 0;
        }
        return window_->ShowModal();
    }
    /// The window, none before it was set or after it went.
    [[nodiscard]] TProgramWindowShell* Window() const { return window_.data(); }

private:
    QPointer<TProgramWindowShell> window_;
};
