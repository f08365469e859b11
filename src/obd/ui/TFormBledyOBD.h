#pragma once

#include "TProgramWindowShell.h"

/// The OBD trouble-code window.
class TFormBledyOBD : public TProgramWindowShell {
public:
    explicit TFormBledyOBD(QWidget* owner) : TProgramWindowShell("TFormBledyOBD", TKind::Form, owner) {}
};
