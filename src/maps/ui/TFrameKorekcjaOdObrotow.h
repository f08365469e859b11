/*
 * Declares a frame that exposes its grid, check boxes and button as plain pointers and passes the
 * shell's rest calls on to the logic.
 */
#pragma once

#include "TGuiKorekcjaOdObrotow.h"
#include "TLogicWindowShell.h"

class QCheckBox;
class QPushButton;
class QTableWidget;

/// The rpm correction frame: the grid over two check boxes and the clear button.
class TFrameKorekcjaOdObrotow : public TLogicWindowShell<TGuiKorekcjaOdObrotow> {
public:
    explicit TFrameKorekcjaOdObrotow(QWidget* owner);
    ~TFrameKorekcjaOdObrotow() override;

    QTableWidget* StringGrid = nullptr;
    QCheckBox* CheckBoxZmieniajSasiednie = nullptr;
    QCheckBox* CheckBoxWyswietlWartosci = nullptr;
    QPushButton* ButtonKasujMape = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The frame keeps no rest state of its own: the answer is the logic's at each call.
    [[nodiscard]] bool CanRestUnseen() const override { return GetGuiLogic().CanRestUnseen(); }
    void EndRest() override { GetGuiLogic().EndRest(); }
};
