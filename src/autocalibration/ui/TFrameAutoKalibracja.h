#pragma once

#include "TGuiAutoKalibracja.h"
#include "TLogicWindowShell.h"

class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class TIlxVarkBitBtn;
class TIlxVarkLabel;

/// The auto-calibration frame: START and STOP with the status line, the option "all
/// injectors at once", the progress bar and the info line, over the panel's logic.
class TFrameAutoKalibracja : public TLogicWindowShell<TGuiAutoKalibracja> {
public:
    explicit TFrameAutoKalibracja(QWidget* owner);
    ~TFrameAutoKalibracja() override;

    TIlxVarkBitBtn* ButtonStart = nullptr;
    TIlxVarkBitBtn* ButtonStop = nullptr;
    QLabel* LabelStatusKalibracji = nullptr;
    QFrame* PanelOpcji = nullptr;
    QCheckBox* CheckBoxWszystkieWtrJedn = nullptr;
    TIlxVarkLabel* LabelWszystkieWtrJedn = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* LabelInfoKalibracji = nullptr;

protected:
    void BindWindow(const std::shared_ptr<TAVirtualVark>& model) override;
    /// A running calibration steps on refreshes whatever tab is shown; at rest the panel's
    /// refresh has nothing to do, and it draws nothing on a change.
    [[nodiscard]] bool CanRestUnseen() const override { return GetGuiLogic().IsAtRest(); }
};
