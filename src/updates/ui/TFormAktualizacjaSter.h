#pragma once

#include "TGuiAktualizacjaSter.h"
#include "TLogicWindowShell.h"

class QProgressBar;
class QPushButton;
class QTableView;
class TIlxVarkBitBtn;
class TIlxVarkGroupBox;

/// The controller firmware-update window, shown modally: the controller's row, the images
/// of the packages found, the progress of an upload and the two buttons.
class TFormAktualizacjaSter : public TLogicWindowShell<TGuiAktualizacjaSter> {
public:
    explicit TFormAktualizacjaSter(QWidget* owner);

    TIlxVarkGroupBox* IlxVarkGroupBox1;
    QTableView* DrawGrid1;
    TIlxVarkGroupBox* IlxVarkGroupBox2;
    QTableView* DrawGrid2;
    QProgressBar* CGauge1;
    TIlxVarkBitBtn* ButtonWczytajAkt;
    TIlxVarkBitBtn* ButtonAktualizuj;

protected:
    void BindWindow(const std::shared_ptr<TAVirtualVark>& model) override;
    void showEvent(QShowEvent* event) override;
    [[nodiscard]] bool CanRestUnseen() const override { return GetGuiLogic().CanRestUnseen(); }
    /// Escape never ends an upload or the wait for the controller's return.
    [[nodiscard]] bool ClosesOnEscape() const override { return !GetGuiLogic().IsWorkRunning(); }
    /// While an upload runs the close asks first; the answer No keeps the window.
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
