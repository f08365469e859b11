#pragma once

#include "TGuiLogic.h"

#include <QPointer>
#include <QWidget>

class TProgramWindowShell;

/// The OBD-adapter firmware-update logic.
class TGuiAktualizacjaAdapteraOBD : public TGuiLogic {
public:
    void SetWindow(TProgramWindowShell* window);
    /// Shows the update window modally unless it is already visible.
    void ShowWindow();

private:
    QPointer<QWidget> window_;
    TProgramWindowShell* shell_ = nullptr;
};
