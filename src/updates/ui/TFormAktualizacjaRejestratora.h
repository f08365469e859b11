#pragma once

#include "TProgramWindowShell.h"

/// The recorder firmware-update window.
class TFormAktualizacjaRejestratora : public TProgramWindowShell {
public:
    explicit TFormAktualizacjaRejestratora(QWidget* owner)
        : TProgramWindowShell("TFormAktualizacjaRejestratora", TKind::Form, owner) {}
};
