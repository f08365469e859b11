#pragma once

#include <QObject>

#include <cstdint>
#include <unordered_map>
#include <vector>

class TAVirtualVark;
class TAVirtualVarkParamHandler;
class TIlxVarkBitBtn;
class TIlxVarkCheckBox;
class TIlxVarkComboBox_2wer;
class TIlxVarkGroupBox;
class TIlxVarkImage;
class TIlxVarkImageSetSwitch;
class TIlxVarkImageSwitch;
class TIlxVarkLabel;
class TIlxVarkLabelStringValue;
class TIlxVarkLabelValue;
class TIlxVarkPanel;
class TIlxVarkRXSpinEdit;
class TIlxVarkRadioButton;

/// Ties the bound controls of one window to the current controller model. Binding collects
/// the window's bound controls, class by class, and lets each look up its parameter;
/// refreshing lets each redraw what changed. The source never reads or writes a value: the
/// controls do, through the handlers the model gave them.
///
/// The source is a child of its window. It collects the controls among the window's
/// descendants, in child order, but not those of an embedded frame that carries a source
/// of its own: that source serves them.
class TIlxVirtualVarkSource : public QObject {
public:
    /// `owner` is the window searched on every `Initialize`; null: a source that collects
    /// nothing and only carries the model for the controls that name it.
    explicit TIlxVirtualVarkSource(QObject* owner = nullptr);

    /// Stores the model (null allowed); the controls follow at the next `Initialize`.
    void SetVirtualVark(TAVirtualVark* model) { model_ = model; }
    [[nodiscard]] TAVirtualVark* GetVirtualVark() const { return model_; }

    /// Rebuilds the control lists from the owner's descendants.
    void FindKontrolkiIlxIn(QObject* owner);
    /// Rebuilds the lists from the owner (when there is one), then initialises every listed
    /// control once, list by list in the fixed class order, and redraws every value
    /// (`RedrawValues`).
    void Initialize();
    /// Lets every listed control redraw what changed, in the same order; no lookup. Only the
    /// controls of parameters that changed since the last time (`TParamChangeJournal`) are
    /// asked, and those bound to parameters that do not count their changes; every control
    /// is asked after a lookup by any control, after `RedrawAll`, the first time and when the
    /// journal no longer holds what changed since. Paced values whose beat has come are shown
    /// and the containers' per-refresh work runs.
    void Process();
    /// The refresh of a window nobody sees: only the containers' per-refresh work runs, the
    /// value controls are left as they are until `RedrawAll`.
    void ProcessContainers();
    /// Like `Process`, but every value control redraws its current value whether it changed
    /// or not: for a window shown again after refreshes that left its controls alone.
    void RedrawAll();
    /// A further `Process` would change nothing on any control: the last one found every
    /// control redrawing only on changes that are counted, nothing has been counted or looked
    /// up since, no paced value waits for its beat, and no container has per-refresh work.
    [[nodiscard]] bool IsAtRest() const;
    /// How many times `Process` has asked a value control to redraw what changed.
    [[nodiscard]] std::uint64_t GetControlVisitCount() const { return controlVisits_; }

    // The collected controls, for the window logic that needs them.
    [[nodiscard]] const std::vector<TIlxVarkBitBtn*>& BitBtns() const { return bitBtns_; }
    [[nodiscard]] const std::vector<TIlxVarkCheckBox*>& CheckBoxes() const { return checkBoxes_; }
    [[nodiscard]] const std::vector<TIlxVarkComboBox_2wer*>& ComboBoxes() const { return comboBoxes_; }
    [[nodiscard]] const std::vector<TIlxVarkGroupBox*>& GroupBoxes() const { return groupBoxes_; }
    [[nodiscard]] const std::vector<TIlxVarkImage*>& Images() const { return images_; }
    [[nodiscard]] const std::vector<TIlxVarkLabel*>& Labels() const { return labels_; }
    [[nodiscard]] const std::vector<TIlxVarkLabelValue*>& LabelValues() const { return labelValues_; }
    [[nodiscard]] const std::vector<TIlxVarkLabelStringValue*>& LabelStringValues() const {
        return labelStringValues_;
    }
    [[nodiscard]] const std::vector<TIlxVarkPanel*>& Panels() const { return panels_; }
    [[nodiscard]] const std::vector<TIlxVarkRadioButton*>& RadioButtons() const { return radioButtons_; }
    [[nodiscard]] const std::vector<TIlxVarkRXSpinEdit*>& SpinEdits() const { return spinEdits_; }
    [[nodiscard]] const std::vector<TIlxVarkImageSetSwitch*>& ImageSetSwitches() const {
        return imageSetSwitches_;
    }
    [[nodiscard]] const std::vector<TIlxVarkImageSwitch*>& ImageSwitches() const { return imageSwitches_; }

private:
    /// Every value control redraws its current value, changed or not; containers are left
    /// alone. A binding's start: a value the model did not change in its last cycle would
    /// keep what another model, or another language, drew.
    void RedrawValues();
    // A value control as the narrowed refresh asks it, whatever its class.
    struct TVisit {
        void* control;
        void (*process)(void*);
        TIlxVarkLabelValue* label;
    };

    void Collect(QObject* parent, QObject* owner);
    void ProcessEveryControl();
    void IndexControls();
    void NoteWaitingValues();
    void KeepWaitingValues();
    void ShowWaitingValues();
    void Take(QObject* object);
    template <class F> void ForEachList(F&& call);

    QObject* owner_;
    TAVirtualVark* model_ = nullptr;
    // The counts the value controls were last asked at.
    std::uint64_t seenChanges_ = 0;
    std::uint64_t seenLookups_ = 0;
    // Some paced value label waits for its beat, the first of which comes then.
    bool waiting_ = false;
    std::int64_t waitingUntil_ = 0;
    std::vector<TIlxVarkLabelValue*> waitingLabels_;
    // The value controls by the parameter they redraw on, taken at the last full walk; those
    // bound to a parameter that does not count its changes are asked every time.
    bool indexed_ = false;
    std::uint64_t journalSeen_ = 0;
    std::vector<TVisit> visits_;
    std::unordered_map<const TAVirtualVarkParamHandler*, std::vector<std::uint32_t>> watchers_;
    std::vector<std::uint32_t> everyTime_;
    std::vector<std::uint32_t> toVisit_;
    std::uint64_t controlVisits_ = 0;
    // The containers with per-refresh work, and the counts they were picked at.
    bool containersKnown_ = false;
    std::uint64_t containerLookups_ = 0;
    std::uint64_t containerHandlerSets_ = 0;
    std::vector<TIlxVarkGroupBox*> busyGroupBoxes_;
    std::vector<TIlxVarkPanel*> busyPanels_;
    std::vector<TIlxVarkBitBtn*> bitBtns_;
    std::vector<TIlxVarkCheckBox*> checkBoxes_;
    std::vector<TIlxVarkComboBox_2wer*> comboBoxes_;
    std::vector<TIlxVarkGroupBox*> groupBoxes_;
    std::vector<TIlxVarkImage*> images_;
    std::vector<TIlxVarkLabel*> labels_;
    std::vector<TIlxVarkLabelValue*> labelValues_;
    std::vector<TIlxVarkLabelStringValue*> labelStringValues_;
    std::vector<TIlxVarkPanel*> panels_;
    std::vector<TIlxVarkRadioButton*> radioButtons_;
    std::vector<TIlxVarkRXSpinEdit*> spinEdits_;
    std::vector<TIlxVarkImageSetSwitch*> imageSetSwitches_;
    std::vector<TIlxVarkImageSwitch*> imageSwitches_;
};
