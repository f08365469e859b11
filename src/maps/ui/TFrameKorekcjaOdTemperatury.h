/*
 * Sets up a correction-curve frame around its logic by handing both to a shared build function,
 * and answers the shell's rest calls from that logic.
 */
#pragma once

#include "TCorrectionCurveView.h"
#include "TGuiKorekcjaOdTemperatury.h"
#include "TLogicWindowShell.h"

/// The temperature correction frame.
class TFrameKorekcjaOdTemperatury : public TLogicWindowShell<TGuiKorekcjaOdTemperatury> {
public:
    explicit TFrameKorekcjaOdTemperatury(QWidget* owner)
        : TLogicWindowShell("TFrameKorekcjaOdTemperatury", TKind::Frame, owner) {
        BuildCorrectionCurveFrame(this, GetGuiLogic());
    }
    // This body runs before the base classes are destroyed, so the release still finds the whole
    // shell.
    ~TFrameKorekcjaOdTemperatury() override { ReleaseCorrectionCurveFrame(this); }
    TFrameKorekcjaOdTemperatury(const TFrameKorekcjaOdTemperatury&) = delete;
    TFrameKorekcjaOdTemperatury& operator=(const TFrameKorekcjaOdTemperatury&) = delete;

protected:
    [[nodiscard]] bool CanRestUnseen() const override { return GetGuiLogic().CanRestUnseen(); }
    void EndRest() override { GetGuiLogic().EndRest(); }
};
