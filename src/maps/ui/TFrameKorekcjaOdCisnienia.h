/*
 * Joins the pressure correction's logic to a frame whose controls are built and released by shared
 * curve-view functions, and passes the shell's questions about resting on to that logic.
 */
#pragma once

#include "TCorrectionCurveView.h"
#include "TGuiKorekcjaOdCisnienia.h"
#include "TLogicWindowShell.h"

/// The pressure correction frame.
class TFrameKorekcjaOdCisnienia : public TLogicWindowShell<TGuiKorekcjaOdCisnienia> {
public:
    explicit TFrameKorekcjaOdCisnienia(QWidget* owner)
        : TLogicWindowShell("TFrameKorekcjaOdCisnienia", TKind::Frame, owner) {
        BuildCorrectionCurveFrame(this, GetGuiLogic());
    }
    // Released in the destructor's body, while the base class part is still whole.
    ~TFrameKorekcjaOdCisnienia() override { ReleaseCorrectionCurveFrame(this); }
    TFrameKorekcjaOdCisnienia(const TFrameKorekcjaOdCisnienia&) = delete;
    TFrameKorekcjaOdCisnienia& operator=(const TFrameKorekcjaOdCisnienia&) = delete;

protected:
    [[nodiscard]] bool CanRestUnseen() const override { return GetGuiLogic().CanRestUnseen(); }
    void EndRest() override { GetGuiLogic().EndRest(); }
};
