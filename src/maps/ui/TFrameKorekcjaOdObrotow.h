#pragma once

#include "TGuiKorekcjaOdObrotow.h"
#include "TLogicWindowShell.h"

/// The rpm correction frame.
class TFrameKorekcjaOdObrotow : public TLogicWindowShell<TGuiKorekcjaOdObrotow> {
public:
    explicit TFrameKorekcjaOdObrotow(QWidget* owner)
        : TLogicWindowShell("TFrameKorekcjaOdObrotow", TKind::Frame, owner) {}
};
