#pragma once

#include "TGuiAutoKalibracja.h"
#include "TLogicWindowShell.h"

/// The auto-calibration frame.
class TFrameAutoKalibracja : public TLogicWindowShell<TGuiAutoKalibracja> {
public:
    explicit TFrameAutoKalibracja(QWidget* owner)
        : TLogicWindowShell("TFrameAutoKalibracja", TKind::Frame, owner) {}
};
