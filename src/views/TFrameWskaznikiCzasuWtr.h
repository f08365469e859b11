#pragma once

#include "TLiveValueWatch.h"
#include "TOscilloscopeSource.h"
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
/// them handed. Bound to the recording the oscilloscope shows, the values are the recording's
/// at the chart cursor.
class TFrameWskaznikiCzasuWtr : public TProgramWindowShell {
public:
    static constexpr int kCylinders = 8;

    explicit TFrameWskaznikiCzasuWtr(QWidget* owner);

    /// Hands the check boxes and names to the indicators logic, before anything is bound;
    /// without it the check boxes stay plain ones.
    void HandControlsTo(TGuiWskazniki& indicators);
    /// The oscilloscope whose recording the values may be bound to.
    void SetOscilloscope(TOscilloscopeSource source) { oscilloscope_ = std::move(source); }
    /// The values are bound to the recording the oscilloscope shows.
    [[nodiscard]] bool ShowsRecording() const { return IsShownRecording(oscilloscope_, model_.get()); }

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
    /// Keeps the model, the hints in the language of now; a recording's times follow the
    /// cursor at once, live ones at the program's pace.
    void BindWindow(const std::shared_ptr<TAVirtualVark>& model) override;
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

    std::shared_ptr<TAVirtualVark> model_;
    TLiveValueWatch live_;
    TOscilloscopeSource oscilloscope_;
};
