#pragma once

#include "TProgramWindowShell.h"

/// The window that searches the recordings; it takes the language only.
class TFormOscyloskopSearch : public TProgramWindowShell {
public:
    explicit TFormOscyloskopSearch(QWidget* owner)
        : TProgramWindowShell("TFormOscyloskopSearch", TKind::Form, owner) {}
};
