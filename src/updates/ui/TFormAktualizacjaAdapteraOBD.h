#pragma once

#include "TGuiAktualizacjaAdapteraOBD.h"
#include "TLogicWindowShell.h"

class QFrame;
class QLabel;
class QProgressBar;
class QTableView;
class TIlxVarkBitBtn;
class TIlxVarkGroupBox;

/// The OBD-adapter firmware-update window, shown modally: the adapter found through the
/// controller, the adapter images of the packages, the progress and the two buttons, and
/// the wait panel while the adapter is searched for.
class TFormAktualizacjaAdapteraOBD : public TLogicWindowShell<TGuiAktualizacjaAdapteraOBD> {
public:
    explicit TFormAktualizacjaAdapteraOBD(QWidget* owner);

    TIlxVarkGroupBox* GroupBox1;
    QTableView* DrawGrid1;
    TIlxVarkGroupBox* GroupBox2;
    QTableView* DrawGrid2;
    QProgressBar* CGauge1;
    TIlxVarkBitBtn* ButtonWczytajAkt;
    TIlxVarkBitBtn* ButtonAktualizuj;
    QFrame* PanelProszeCzekac;
    QLabel* LabelProszeCzekac;

protected:
    void BindWindow(const std::shared_ptr<TAVirtualVark>& model) override;
    void showEvent(QShowEvent* event) override;
    [[nodiscard]] bool CanRestUnseen() const override { return GetGuiLogic().CanRestUnseen(); }
    /// Escape never ends an update or the search for the updated adapter.
    [[nodiscard]] bool ClosesOnEscape() const override { return !GetGuiLogic().IsWorkRunning(); }
    /// While an update runs the close asks first; the answer No keeps the window.
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
