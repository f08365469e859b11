#pragma once

#include "TGuiAutoKalibracja.h"
#include "TLogicWindowShell.h"

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class TIlxVarkBitBtn;
class TIlxVarkLabel;
class TLibPunktNaLinii;

/// The auto-calibration frame: START and STOP with the status line, the option "all
/// injectors at once", the progress bar and the info line, over the panel's logic.
class TFrameAutoKalibracja : public TLogicWindowShell<TGuiAutoKalibracja> {
public:
    explicit TFrameAutoKalibracja(QWidget* owner);
    ~TFrameAutoKalibracja() override;

    /// The map chart's multiplier points, taken at every bind; nothing while there is no chart.
    using TMultiplierPointsSource = std::function<std::optional<std::vector<TLibPunktNaLinii*>>()>;
    void SetMultiplierPointsSource(TMultiplierPointsSource source) { multiplierPoints_ = std::move(source); }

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

private:
    TMultiplierPointsSource multiplierPoints_;
};
