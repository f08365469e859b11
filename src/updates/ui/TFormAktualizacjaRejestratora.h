#pragma once

#include "TGuiAktualizacjaRejestratora.h"
#include "TLogicWindowShell.h"

class QProgressBar;
class QTableView;
class TIlxVarkBitBtn;
class TIlxVarkGroupBox;

/// The recorder firmware-update window, shown modally from the recorder tab: the recorder's
/// firmware, the recorder images of the packages, the progress and the two buttons.
class TFormAktualizacjaRejestratora : public TLogicWindowShell<TGuiAktualizacjaRejestratora> {
public:
    explicit TFormAktualizacjaRejestratora(QWidget* owner);

    TIlxVarkGroupBox* GroupBoxRejestrator;
    QTableView* DrawGrid1;
    TIlxVarkGroupBox* GroupBoxAktualizacje;
    QTableView* DrawGrid2;
    QProgressBar* CGauge1;
    TIlxVarkBitBtn* ButtonWczytajAkt;
    TIlxVarkBitBtn* ButtonAktualizuj;

protected:
    void BindWindow(const std::shared_ptr<TAVirtualVark>& model) override;
    void showEvent(QShowEvent* event) override;
    [[nodiscard]] bool CanRestUnseen() const override { return GetGuiLogic().CanRestUnseen(); }
};
