#pragma once

#include "TProgramWindowShell.h"

/// A message window that keeps the main window disabled while it is shown: it asks the brand
/// controller to disable the main window when shown and to enable it again when closed.
class TMainWindowLockingForm : public TProgramWindowShell {
public:
    TMainWindowLockingForm(const char* className, QWidget* owner);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    /// A message box opens and writes through its handlers, never on a refresh: closed, it
    /// has nothing to do.
    [[nodiscard]] bool CanRestUntilShown() const override { return true; }
};
