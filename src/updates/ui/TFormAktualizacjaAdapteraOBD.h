#pragma once

#include "TGuiAktualizacjaAdapteraOBD.h"
#include "TLogicWindowShell.h"

/// The OBD-adapter firmware-update window, shown modally.
class TFormAktualizacjaAdapteraOBD : public TLogicWindowShell<TGuiAktualizacjaAdapteraOBD> {
public:
    explicit TFormAktualizacjaAdapteraOBD(QWidget* owner)
        : TLogicWindowShell("TFormAktualizacjaAdapteraOBD", TKind::Form, owner) {
        GetGuiLogic().SetWindow(this);
    }
};
