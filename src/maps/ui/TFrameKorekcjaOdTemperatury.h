#pragma once

#include "TProgramWindowShell.h"

/// The temperature correction frame.
class TFrameKorekcjaOdTemperatury : public TProgramWindowShell {
public:
    explicit TFrameKorekcjaOdTemperatury(QWidget* owner)
        : TProgramWindowShell("TFrameKorekcjaOdTemperatury", TKind::Frame, owner) {}
};
