#pragma once

#include "TProgramWindowShell.h"

/// The OBD freeze-frame window.
class TFormRamkaZamrozona : public TProgramWindowShell {
public:
    explicit TFormRamkaZamrozona(QWidget* owner)
        : TProgramWindowShell("TFormRamkaZamrozona", TKind::Form, owner) {}
};
