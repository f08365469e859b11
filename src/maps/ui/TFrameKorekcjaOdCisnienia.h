#pragma once

#include "TProgramWindowShell.h"

/// The pressure correction frame.
class TFrameKorekcjaOdCisnienia : public TProgramWindowShell {
public:
    explicit TFrameKorekcjaOdCisnienia(QWidget* owner)
        : TProgramWindowShell("TFrameKorekcjaOdCisnienia", TKind::Frame, owner) {}
};
