#pragma once

#include "TModalWindowLogic.h"

/// The OBD-adapter firmware-update logic.
class TGuiAktualizacjaAdapteraOBD : public TModalWindowLogic {
public:
    /// Shows the update window modally unless it is already visible.
    void ShowWindow() { (void)ShowModalUnlessVisible(); }
};
