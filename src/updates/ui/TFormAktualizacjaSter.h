#pragma once

#include "TGuiAktualizacjaSter.h"
#include "TLogicWindowShell.h"

/// The controller firmware-update window, shown modally.
class TFormAktualizacjaSter : public TLogicWindowShell<TGuiAktualizacjaSter> {
public:
    explicit TFormAktualizacjaSter(QWidget* owner)
        : TLogicWindowShell("TFormAktualizacjaSter", TKind::Form, owner) {
        GetGuiLogic().SetWindow(this);
    }
};
