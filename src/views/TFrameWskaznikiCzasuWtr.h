#pragma once

#include "TLiveValueWatch.h"
#include "TOscilloscopeFollower.h"
#include "TProgramWindowShell.h"

#include <array>
#include <memory>

class QFrame;
class TGuiWskazniki;
class TIlxVarkCheckBox;
class TIlxVarkGroupBox;
class TIlxVarkLabel;
class TIlxVarkLabelValue;
class TIlxVarkPanel;

/// The injection time of every cylinder, petrol beside gas, inside the indicators column.
/// Its check boxes and names belong to the indicators logic, to which the main window has
/// them handed; the frame binds the values and follows the oscilloscope into a recording at once.
class TFrameWskaznikiCzasuWtr : public TProgramWindowShell {
public:
    static constexpr int kCylinders = 8;

    explicit TFrameWskaznikiCzasuWtr(QWidget* owner);

    /// Hands the check boxes and names to the indicators logic, before anything is bound;
    /// without it the check boxes stay plain ones.
    void HandControlsTo(TGuiWskazniki& indicators);
    /// The oscilloscope whose recordings the values follow.
    void SetOscilloscope(TOscilloscopeSource source) { oscilloscope_.SetSource(std::move(source)); }
    /// Renews the subscriptions to the oscilloscope; the values take the model unless a
    /// recording is shown.
    using TProgramWindowShell::SetVirtualVark;
    void SetVirtualVark(const std::shared_ptr<TAVirtualVark>& model, TBindReason reason) override;
    /// At once: the values show the recording at the chart cursor, and follow the cursor.
    void OnOscFileShown();
    /// At once: the values return to the live model.
    void OnOscFileClosed();
    [[nodiscard]] bool IsFileMode() const { return fileMode_; }

    TIlxVarkGroupBox* GroupBoxPanelWtr;
    QFrame* PanelNapisy;
    QFrame* PanelCzasWtr;
    TIlxVarkLabel* LabelB0;
    TIlxVarkLabel* LabelG0;
    std::array<TIlxVarkPanel*, kCylinders> IlxVarkPanelCzasWtr{};
    std::array<TIlxVarkLabel*, kCylinders> LabelB{}; // LabelB1 .. LabelB8
    std::array<TIlxVarkLabel*, kCylinders> LabelG{};
    std::array<TIlxVarkCheckBox*, kCylinders> CheckBoxBenz{}; // CheckBoxBenz1 .. 8
    std::array<TIlxVarkCheckBox*, kCylinders> CheckBoxGaz{};
    std::array<TIlxVarkLabelValue*, kCylinders> LabelValueBenz{};
    std::array<TIlxVarkLabelValue*, kCylinders> LabelValueGaz{};

protected:
    /// The values' displays blank while the live values are not current.
    void ProcessWindow() override;
    /// The frame only shows values, and whether they are current is asked anew at every
    /// refresh: unseen it rests, and its values are drawn anew when it is shown.
    [[nodiscard]] bool CanRestUntilShown() const override { return true; }
    /// Seen, whether the values are current changes only with the link or a recording.
    [[nodiscard]] bool CanRestSeen() const override { return true; }

private:
    /// Live times at the program's pace, a recording's at once.
    void PaceValues(bool live);

    bool fileMode_ = false;
    std::shared_ptr<TAVirtualVark> model_;
    TLiveValueWatch live_;
    TOscilloscopeFollower<TFrameWskaznikiCzasuWtr> oscilloscope_{
        this, &TFrameWskaznikiCzasuWtr::OnOscFileShown, &TFrameWskaznikiCzasuWtr::OnOscFileClosed,
        &TFrameWskaznikiCzasuWtr::Process};
};
