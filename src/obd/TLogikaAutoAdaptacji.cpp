/*
 * Decides what the auto-adaptation window displays and which parameter writes, notices and window
 * changes it asks for. Bind adapts the picture to the parameters a model has, Process then follows
 * their changes, and the click and event methods feed in what happens between refreshes. Results
 * gather in view_, which persists, and in effects_, which the caller empties with TakeEffects.
 * Notices that must wait for a closed box are held as pending flags that a later Process turns
 * into effects. Showing a recording switches the same object to a read-only state until
 * FileClosed.
 */
#include "TLogikaAutoAdaptacji.h"

#include "DecimalComma.h"

#include <cmath>

namespace {

// Reads uses this tolerance, whereas Equals compares exactly: 0.99995 passes Reads1 but fails
// Equals with 1.
constexpr double kEpsilon = 0.0001;
// The legend items that show the controller's trims and the closed loop: without loop
// information from the car they mean nothing.
constexpr std::array<int, 5> kLoopDependentLegends = {4, 5, 8, 9, 10};

} // namespace

TLogikaAutoAdaptacji::TLogikaAutoAdaptacji() {
    // The heights in TView start at 0; the default groups give 105 + 203 + 22 = 330, and 376 with
    // the choice group.
    UpdateLayoutHeight();
}

bool TLogikaAutoAdaptacji::Reads(const TParam& p, double value) {
    return std::fabs(p.value - value) <= kEpsilon;
}

TLogikaAutoAdaptacji::TEffects TLogikaAutoAdaptacji::TakeEffects() {
    TEffects taken = std::move(effects_);
    // Moving copies the window request, since it is a plain enum; without Clear the same Show or
    // Hide would be handed out again.
    effects_.Clear();
    return taken;
}

// A write to a parameter the model lacks is dropped silently, so callers may write both adaptation
// switches without testing for them.
void TLogikaAutoAdaptacji::Write(const TInput& in, TPar p, double value) {
    if (Has(in, p)) {
        effects_.writes.emplace_back(kNumbers[p], value);
    }
}

void TLogikaAutoAdaptacji::NewFrameFrom(const TInput& in) {
    // The flag lets LiveData toggle the colour. Each call restarts the blinking from red, or stops
    // it with the indicator off.
    newFrameBlink_ = Reads1(in, P681);
    view_.newFrame = newFrameBlink_ ? TKolor::Red : TKolor::Off;
}

void TLogikaAutoAdaptacji::Bind(const TInput& in, bool keepsWindow) {
    firstBindingDone_ = true;
    // While an adaptation recording is shown, a new binding must not disturb the legends, the
    // new-frame indicator or the window request. The rest below still follows the bound model.
    if (!bindingFrozen_) {
        if (Has(in, P681)) {
            NewFrameFrom(in);
        }
        if (Has(in, P720) && Has(in, P1232) && !keepsWindow) {
            effects_.window = TWindow::Hide;
        }
        UpdateEnabledState(in);
    }
    // The OBD adaptation threshold: a model with both numbers shows the read-only one.
    view_.thresholdNumber = Has(in, P731) ? 731 : Has(in, P730) ? 730 : 0;
    view_.thresholdEditEnabled = view_.thresholdNumber == 730;
    for (const TPar p : {P910, P911, P914, P916, P1357, P2120}) {
        view_.settingPanel[p] = Has(in, p);
    }

    // ModeClick and EnabledClick return at once while this is set, so moving the radios here
    // cannot be taken for a user's click.
    updating_ = true;
    view_.groupAdaptationVisible = false;
    // A checked radio whose parameter is missing passes its check to the other one. With both
    // parameters missing the check goes to UVO II and then back to OBD, both radios end disabled,
    // and the window is closed at the end.
    if (!Has(in, P720)) {
        if (view_.radioObdChecked) {
            view_.radioObdChecked = false;
            view_.radioUvo2Checked = true;
        }
        view_.radioObdEnabled = false;
        view_.groupObdDataVisible = false;
        view_.panelStatusVisible = false;
    } else {
        view_.radioObdEnabled = true;
        view_.groupObdDataVisible = true;
        view_.panelStatusVisible = true;
        view_.groupAdaptationVisible = true;
    }
    if (!Has(in, P1232)) {
        if (view_.radioUvo2Checked) {
            view_.radioUvo2Checked = false;
            view_.radioObdChecked = true;
        }
        view_.radioUvo2Enabled = false;
    } else {
        view_.radioUvo2Enabled = true;
        view_.groupAdaptationVisible = true;
    }
    updating_ = false;

    // The radios must be settled before this call, because ApplyMode falls back on them when no
    // parameter decides.
    ApplyMode(in);
    UpdateUvoLoopIndicator(in);
    // ApplyMode refreshes the heights just on a mode change, while the visibility of the groups
    // may have changed without one.
    UpdateLayoutHeight();
    if (!Has(in, P720) && !Has(in, P1232)) {
        effects_.window = TWindow::Close;
    }
}

void TLogikaAutoAdaptacji::ApplyMode(const TInput& in) {
    const std::uint8_t old = mode_;
    std::uint8_t mode = mode_;
    // With both adaptations present the order is: UVO II switched on, then OBD switched on or its
    // link active, then the checked and enabled radio. So 1232 = 1 selects UVO II even while 680 =
    // 1. If nothing decides, the old mode stays.
    if (Has(in, P720) && Has(in, P1232)) {
        if (Reads1(in, P1232)) {
            mode = Uvo2;
        } else if (Reads1(in, P720) || Reads1(in, P680)) {
            mode = Obd;
        } else if (view_.radioUvo2Checked && view_.radioUvo2Enabled) {
            mode = Uvo2;
        } else if (view_.radioObdChecked && view_.radioObdEnabled) {
            mode = Obd;
        }
    } else if (Has(in, P720)) {
        mode = Obd;
    } else if (Has(in, P1232)) {
        mode = Uvo2;
    }
    view_.enabledChecked = Reads1(in, P720) || Reads1(in, P1232);
    mode_ = mode;
    // ApplyModeAs folds the advanced part, so running it without a mode change would collapse what
    // the user had unfolded at the next parameter change.
    if (mode_ != old) {
        ApplyModeAs(in, mode_);
    } else if (mode_ != Undecided) {
        // A click or a binding may have moved the option alone: it follows the panel shown.
        ShowModeChoice();
    }
}

// Leaves the heights and the enabled flags alone, unlike ApplyModeAs, so it can be repeated
// without moving the layout.
void TLogikaAutoAdaptacji::ShowModeChoice() {
    view_.radioObdChecked = mode_ == Obd;
    view_.radioUvo2Checked = mode_ == Uvo2;
    view_.panelObdVisible = mode_ == Obd;
    view_.panelUvo2Visible = mode_ == Uvo2;
}

void TLogikaAutoAdaptacji::ApplyModeAs(const TInput& in, std::uint8_t mode) {
    mode_ = mode;
    view_.radioObdEnabled = Has(in, P720);
    view_.radioUvo2Enabled = Has(in, P1232);
    view_.radioObdChecked = mode == Obd;
    view_.radioUvo2Checked = mode == Uvo2;
    view_.panelObdVisible = mode == Obd;
    view_.panelUvo2Visible = mode == Uvo2;
    if (mode == Obd) {
        view_.advancedUnfolded = false;
        view_.groupAdaptationHeight = kGroupFolded;
    } else if (mode == Uvo2) {
        view_.groupAdaptationHeight = kGroupUvo2;
    }
    UpdateLayoutHeight();
}

// Hidden groups count as 0. A model with UVO II alone gets 210 for the adaptation group, a minimum
// of 210 and a client height of 210 + 46 = 256.
void TLogikaAutoAdaptacji::UpdateLayoutHeight() {
    int total = 0;
    total += view_.groupAdaptationVisible ? view_.groupAdaptationHeight : 0;
    total += view_.groupObdDataVisible ? kGroupObdData : 0;
    total += view_.panelStatusVisible ? kPanelStatus : 0;
    view_.layoutHeight = total;
    view_.layoutMinHeight = view_.groupObdDataVisible ? 310 : 210;
    view_.clientHeight = total + kGroupChoice;
}

// The order of the blocks matters: when several parameters change in one cycle, a later block
// overwrites the status colour and key of an earlier one. Most blocks react to the changed flag;
// those that act without it must be mirrored in IsAtRest.
void TLogikaAutoAdaptacji::Process(const TInput& in) {
    if (Changed(in, P680)) {
        UpdateEnabledState(in);
    }
    if (Changed(in, P1232)) {
        UpdateEnabledState(in);
    }
    if (Changed(in, P681)) {
        NewFrameFrom(in);
    }
    // Either parameter can flip the indicator, since a lost link also shows as open loop.
    if (Has(in, P686) && (Changed(in, P686) || Changed(in, P680))) {
        UpdateClosedLoopIndicator(in);
    }
    // Tests the value and not a change, so a link that was already active before the first refresh
    // still opens the window. FileClosed and Connected allow it once more.
    if (!shownOnce_ && Reads1(in, P680)) {
        effects_.window = TWindow::Show;
        shownOnce_ = true;
    }
    if (Changed(in, P680)) {
        if (Reads1(in, P680)) {
            view_.statusKey = "1925_1";
            view_.status = recordingShown_ ? TKolor::Red : TKolor::Off;
        } else {
            view_.statusKey = "1925_2";
            view_.status = TKolor::Off;
        }
    }
    // The yellow state needs the ignition on as well; a reading of 0 for the ignition then clears
    // it.
    if (Has(in, P683) && (Changed(in, P683) || Changed(in, P1300))) {
        if (Reads1(in, P683) && Reads1(in, P1300)) {
            view_.status = TKolor::Yellow;
            view_.statusKey = "1925_3";
        }
        if (Reads0(in, P1300)) {
            view_.status = TKolor::Off;
            view_.statusKey = "1925_2";
        }
    }
    if (Changed(in, P682) && Reads1(in, P682)) {
        view_.status = TKolor::Off;
        view_.statusKey = "1925_2";
    }
    // The flag is set before the notice so that the warning comes once per connection. Without a
    // connection it counts as spent until Connected clears it.
    if (in.connected) {
        if (!noLoopInfoWarned_ && Changed(in, P687) && Reads1(in, P687) && !in.boxOpen) {
            noLoopInfoWarned_ = true;
            UpdateEnabledState(in);
            Notice(TNoticeKind::Warning, "1931");
        }
    } else {
        noLoopInfoWarned_ = true;
    }
    // Several changes in one cycle call ApplyMode repeatedly; the later calls find the mode
    // already set and just refresh the choice.
    for (const TPar p : {P1232, P720, P680}) {
        if (Changed(in, p)) {
            ApplyMode(in);
        }
    }
    if (in.petrolMap.present && in.petrolMap.changed) {
        // Green needs both flags. A map marked collected but not partlyCollected still gets the
        // button face.
        view_.mapState = in.petrolMap.partlyCollected && in.petrolMap.collected ? TKolor::Green
                         : in.petrolMap.partlyCollected                         ? TKolor::Yellow
                                                                                : TKolor::ButtonFace;
    }
    if (Has(in, P807) && Has(in, P808) && (Changed(in, P807) || Changed(in, P808))) {
        if (Reads1(in, P808)) {
            view_.deviation = FixedNumberText(in.params[P807].value, 1);
        } else {
            view_.deviation = "--";
        }
    }
    if (Changed(in, P821)) {
        UpdateUvoLoopIndicator(in);
    }
    if (Changed(in, P827)) {
        UpdateUvoLoopIndicator(in);
    }
    // Both parameters must change in the same cycle, with 120 at 4 and 1232 at 1. The armed flag
    // then blocks a repeat until Connected clears it.
    if (!notice1828Armed_ && Changed(in, P120) && Changed(in, P1232) && Equals(in, P120, 4) &&
        Equals(in, P1232, 1)) {
        notice1828Armed_ = true;
        notice1828Pending_ = true;
    }
    // A box shown below is modal: the next step sees it closed again.
    if (!in.boxOpen && thresholdNoticePending_) {
        thresholdNoticePending_ = false;
        Notice(TNoticeKind::Warning, in.mixtureEditVisible ? "1826" : "1826_1");
    }
    // The flag is cleared even without a connection: the notice is dropped, not saved for the next
    // connection.
    if (!in.boxOpen && notice1828Pending_) {
        notice1828Pending_ = false;
        if (in.connected) {
            Notice(TNoticeKind::Information, "1828");
        }
    }
    // Also keeps the enabled state of the mixture edit current when the probe type or the
    // threshold changes.
    if (!in.boxOpen && Has(in, P120) && Has(in, P1232) && Has(in, P823) &&
        (Changed(in, P120) || thresholdNoticePending_ || Changed(in, P823))) {
        thresholdNoticePending_ = false;
        if (in.connected) {
            CheckLambdaThreshold(in);
        }
    }
    if (!in.boxOpen && notice1892Pending_) {
        notice1892Pending_ = false;
        if (in.connected) {
            Notice(TNoticeKind::MapBoxText, "1892");
        }
    }
}

// Each condition stands for a branch of Process that works without a changed parameter. For
// example, without a connection and with noLoopInfoWarned_ still false, a refresh would set that
// flag, so this returns false. A new branch of that sort needs its condition here too.
bool TLogikaAutoAdaptacji::IsAtRest(bool connected, bool obdLinkActive) const {
    // What `Process` does without a changed parameter: the automatic showing, the warning
    // spent without a connection, and the notices held for a closed box.
    return effects_.writes.empty() && effects_.notices.empty() && effects_.window == TWindow::Keep &&
           (shownOnce_ || !obdLinkActive) && (connected || noLoopInfoWarned_) && !thresholdNoticePending_ &&
           !notice1828Pending_ && !notice1892Pending_;
}

// With either parameter missing, the last indicator state stays. A closed loop is shown when 686
// does not read 1 and 680 does not read 0.
void TLogikaAutoAdaptacji::UpdateClosedLoopIndicator(const TInput& in) {
    if (!Has(in, P686) || !Has(in, P680)) {
        return;
    }
    if (Reads1(in, P686) || Reads0(in, P680)) {
        view_.closedLoop = TKolor::Off;
        view_.closedLoopMark = "OL";
        view_.closedLoopKey = "1930_1";
    } else {
        view_.closedLoop = TKolor::ClosedLoop;
        view_.closedLoopMark = "CL";
        view_.closedLoopKey = "1930_2";
    }
}

// When 821 is missing, the mark and colour keep their last values and the visibility flag hides
// them. Any value other than exactly 1 counts as "M1".
void TLogikaAutoAdaptacji::UpdateUvoLoopIndicator(const TInput& in) {
    view_.uvo2LoopVisible = Has(in, P821);
    if (Has(in, P821)) {
        const bool openLoop = Equals(in, P821, 1);
        view_.uvo2LoopMark = openLoop ? "M2" : "M1";
        view_.uvo2Loop = openLoop ? TKolor::Off : TKolor::OpenLoopM1;
    }
    view_.warmingUp = Equals(in, P827, 1);
}

void TLogikaAutoAdaptacji::LiveData() {
    // Without the blink flag the colour stays as NewFrameFrom left it.
    if (newFrameBlink_) {
        view_.newFrame = view_.newFrame == TKolor::Red ? TKolor::Off : TKolor::Red;
    }
}

// Items 11 and 12 belong to group 2 and are skipped, because they follow parameter 1232 in
// UpdateEnabledState.
void TLogikaAutoAdaptacji::SetObdLegends(bool enabled) {
    for (int i = 0; i < kLegendCount; ++i) {
        if (kLegendGroups[static_cast<std::size_t>(i)] != 2) {
            view_.legendEnabled[static_cast<std::size_t>(i)] = enabled;
        }
    }
}

// Must run after SetObdLegends, which would otherwise switch the loop-dependent items on again.
void TLogikaAutoAdaptacji::EnableObdControls(const TInput& in) {
    view_.obdDataEnabled = true;
    view_.adaptationEnabled = true;
    if (Reads1(in, P687)) {
        for (const int i : kLoopDependentLegends) {
            view_.legendEnabled[static_cast<std::size_t>(i)] = false;
        }
        view_.adaptationEnabled = false;
    }
}

void TLogikaAutoAdaptacji::UpdateEnabledState(const TInput& in) {
    if (Has(in, P680)) {
        // In file mode the OBD items keep the state that the recording events gave them instead of
        // following the link.
        if (!in.fileMode) {
            SetObdLegends(Reads1(in, P680));
        }
        if (Reads1(in, P680)) {
            EnableObdControls(in);
        } else {
            view_.obdDataEnabled = false;
        }
    } else {
        SetObdLegends(false);
        view_.obdDataEnabled = false;
    }
    for (int i = 0; i < kLegendCount; ++i) {
        if (kLegendGroups[static_cast<std::size_t>(i)] == 2) {
            view_.legendEnabled[static_cast<std::size_t>(i)] = Has(in, P1232);
        }
    }
}

void TLogikaAutoAdaptacji::ModeClick(const TInput& in, bool obdChecked) {
    if (updating_) {
        return;
    }
    // Returns before any write, so a recording's parameters stay as recorded. A choice the
    // recording lacks falls back to ApplyMode, which restores the radios.
    if (recordingShown_) {
        // A recording is only looked at: the radios choose which of its panels is shown.
        const TPar chosen = obdChecked ? P720 : P1232;
        if (Has(in, chosen)) {
            ApplyModeAs(in, obdChecked ? Obd : Uvo2);
        } else {
            ApplyMode(in);
        }
        return;
    }
    view_.radioObdChecked = obdChecked;
    view_.radioUvo2Checked = !obdChecked;
    // Switches are written just when one of them is already on, so choosing a panel does not start
    // an adaptation. Switching from UVO II to OBD queues 720 = 1 and then 1232 = 0.
    if (Reads1(in, P720) || Reads1(in, P1232)) {
        if (obdChecked && Has(in, P720)) {
            Write(in, P720, 1);
            Write(in, P1232, 0);
        } else if (!obdChecked && Has(in, P1232)) {
            Write(in, P720, 0);
            Write(in, P1232, 1);
        }
    }
    // The written values come back with the next read: until then the choice decides.
    TInput written = in;
    // In that example the input still holds 1232 = 1, which would pull the panel back to UVO II;
    // the copy has it at 0 and ApplyMode picks OBD. Writes not yet taken from earlier clicks are
    // applied too, the last one winning.
    for (const auto& [number, value] : effects_.writes) {
        for (int p = 0; p < ParamCount; ++p) {
            if (kNumbers[static_cast<std::size_t>(p)] == number) {
                written.params[static_cast<std::size_t>(p)].value = value;
            }
        }
    }
    ApplyMode(written);
    // With the adaptation off nothing is written and the engine's state would keep the
    // panel: the technician's click chooses what he sees.
    const TPar chosen = obdChecked ? P720 : P1232;
    const std::uint8_t chosenMode = obdChecked ? Obd : Uvo2;
    // Example: both switches read 0 and the OBD link is active, so ApplyMode picks OBD although
    // UVO II was clicked. The click is then enforced and holds until a changed parameter runs
    // ApplyMode again.
    if (Has(in, chosen) && mode_ != chosenMode) {
        ApplyModeAs(written, chosenMode);
    }
}

void TLogikaAutoAdaptacji::EnabledClick(const TInput& in, bool checked) {
    if (updating_) {
        return;
    }
    updating_ = true;
    if (!recordingShown_) {
        // Switching on is refused when 174 is present and reads 0; a model without 174 is let
        // through. The updating flag has to be cleared on this early exit as well, or later clicks
        // would be ignored.
        if (checked && Reads0(in, P174)) {
            Notice(TNoticeKind::Warning, "1920_1");
            view_.enabledChecked = false;
            updating_ = false;
            return;
        }
        // At most the adaptation of the checked radio gets 1 and the other gets 0; unchecking the
        // box writes 0 to both.
        const double obd = checked && view_.radioObdChecked ? 1.0 : 0.0;
        const double uvo2 = checked && view_.radioUvo2Checked ? 1.0 : 0.0;
        Write(in, P720, obd);
        Write(in, P1232, uvo2);
        TInput written = in;
        written.params[P720].value = obd;
        written.params[P1232].value = uvo2;
        ApplyMode(written);
    } else {
        // Nothing is written into a recording: the box shows the recording's values again.
        ApplyMode(in);
    }
    // Lets CheckLambdaThreshold raise its notice again, since the adaptation may just have been
    // switched on.
    thresholdChecked_ = false;
    updating_ = false;
}

void TLogikaAutoAdaptacji::AdvancedClick() {
    // Decides by the current height, not by advancedUnfolded. From 105 it goes to 308, which takes
    // a full layout from 330 to 533.
    if (view_.groupAdaptationHeight > kGroupFolded) {
        view_.groupAdaptationHeight = kGroupFolded;
        view_.advancedUnfolded = false;
    } else {
        view_.groupAdaptationHeight = kGroupUnfolded;
        view_.advancedUnfolded = true;
    }
    UpdateLayoutHeight();
}

// Without UVO II switched on nothing is announced and neither flag is used up. Both flags start as
// true and are cleared in Connected, so no notice comes before the first connection.
void TLogikaAutoAdaptacji::AssistantValueSet(const TInput& in, double newValue) {
    if (!Reads1(in, P1232)) {
        return;
    }
    if (newValue == 1.0) {
        if (!mapBoxShown_) {
            mapBoxShown_ = true;
            Notice(TNoticeKind::MapBoxPetrolMapState, "");
        }
    } else if (!assistantOffShown_) {
        assistantOffShown_ = true;
        Notice(TNoticeKind::Information, "1824_1");
    }
}

// Enables the mixture edit unless the probe type is 4 or 823 is missing, and may request a notice
// that Process issues later.
void TLogikaAutoAdaptacji::CheckLambdaThreshold(const TInput& in) {
    if (Equals(in, P120, 4) || !Has(in, P823)) {
        view_.mixtureEditEnabled = false;
        return;
    }
    view_.mixtureEditEnabled = true;
    if (Equals(in, P823, 0) && Equals(in, P1232, 1)) {
        if (in.connected) {
            // With a box open neither flag is set, so a later call can still make the request.
            // Without a connection the check counts as done and nothing is requested.
            if (!thresholdChecked_ && !in.boxOpen) {
                thresholdChecked_ = true;
                thresholdNoticePending_ = true;
            }
        } else {
            thresholdChecked_ = true;
        }
    }
}

void TLogikaAutoAdaptacji::LambdaTypeChanged(const TInput& in) {
    // Must come before the check; a notice already requested for the previous type would otherwise
    // suppress the one for the new type.
    thresholdChecked_ = false;
    CheckLambdaThreshold(in);
}

void TLogikaAutoAdaptacji::AdaptationReady(const TInput& in) {
    if (!Has(in, P120) || !Has(in, P1232)) {
        return;
    }
    if (Equals(in, P120, 4) && Equals(in, P1232, 1)) {
        // Arming here keeps Process from queuing the same notice a second time when the parameters
        // change.
        notice1828Armed_ = true;
        notice1828Pending_ = true;
    }
    notice1892Pending_ = true;
    CheckLambdaThreshold(in);
}

// Clears the once-only flags but leaves pending notices alone.
void TLogikaAutoAdaptacji::Connected() {
    shownOnce_ = false;
    noLoopInfoWarned_ = false;
    thresholdChecked_ = false;
    notice1828Armed_ = false;
    mapBoxShown_ = false;
    assistantOffShown_ = false;
}

void TLogikaAutoAdaptacji::FileShown() {
    recordingShown_ = true;
    // No real mode equals Undecided, so the next ApplyMode that finds one treats it as a change
    // and sets panels and heights afresh.
    mode_ = Undecided;
    SetObdLegends(false);
    view_.obdDataEnabled = false;
    view_.settingsEnabled = false;
    // There is a single window request and the last one wins, so AdaptationFileShown must come
    // after this call for its Show to count.
    effects_.window = TWindow::Hide;
}

void TLogikaAutoAdaptacji::AdaptationFileShown(const TInput& in, const std::string& recording) {
    SetObdLegends(true);
    // Stops Process from opening the window for the recording's own link value, which would bypass
    // the user's earlier closing.
    shownOnce_ = true;
    rememberedVisible_ = in.windowVisible;
    shownRecording_ = recording;
    // Looking through a recording again, the technician wants the window the way he left it.
    if (recording.empty() || closedForRecordings_.count(recording) == 0) {
        effects_.window = TWindow::Show;
    }
    bindingFrozen_ = true;
}

void TLogikaAutoAdaptacji::ClosedByUser() {
    // Recordings without a name are not remembered and open the window every time. Entries are not
    // removed, so the choice lasts as long as this object.
    if (recordingShown_ && bindingFrozen_ && !shownRecording_.empty()) {
        closedForRecordings_.insert(shownRecording_);
    }
}

void TLogikaAutoAdaptacji::FileClosed(const TInput& in) {
    recordingShown_ = false;
    shownRecording_.clear();
    view_.settingsEnabled = true;
    // The mode is chosen anew at the next ApplyMode, and clearing shownOnce_ lets an active OBD
    // link open the window again.
    mode_ = Undecided;
    bindingFrozen_ = false;
    shownOnce_ = false;
    // A window that was visible before the adaptation recording gets no request and stays as it
    // is.
    if (!rememberedVisible_) {
        effects_.window = TWindow::Hide;
    }
    // Needs the input of the model that is current after closing, as the legends are set from its
    // parameters.
    UpdateEnabledState(in);
}
