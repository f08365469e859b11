#pragma once

#include "TProgramWindowShell.h"

/// The per-injector gas-correction window, shown without blocking.
class TFormKorekcjeWtr : public TProgramWindowShell {
public:
    explicit TFormKorekcjeWtr(QWidget* owner) : TProgramWindowShell("TFormKorekcjeWtr", TKind::Form, owner) {}
};
