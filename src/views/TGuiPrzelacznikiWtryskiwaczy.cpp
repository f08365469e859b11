/*
 * Shows one injector column per engine cylinder and lets the group alternate between its normal
 * look and that of a working heater or pressure emptying. SetVirtualVark looks up the three
 * parameters that drive this, and Process then polls them on each refresh. The blink state
 * display_ links the two halves: OnBlinkTimer advances it and UpdatePictures draws it. SetControls
 * has to come before the first model, since drawing is skipped while there is no group.
 */
#include "TGuiPrzelacznikiWtryskiwaczy.h"

#include "ParamNumbers.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TColorQt.h"
#include "TIlxVarkGroupBox.h"
#include "TIlxVarkImageSwitch.h"
#include "TIlxVarkPanel.h"
#include "ViewHelpers.h"

#include <algorithm>
#include <cmath>

TGuiPrzelacznikiWtryskiwaczy::TGuiPrzelacznikiWtryskiwaczy() = default;

TGuiPrzelacznikiWtryskiwaczy::~TGuiPrzelacznikiWtryskiwaczy() = default;

void TGuiPrzelacznikiWtryskiwaczy::SetControls(TIlxVarkGroupBox* group,
                                               const std::array<TIlxVarkPanel*, kCylinders>& columns,
                                               const std::array<TIlxVarkImageSwitch*, kCylinders>& switches,
                                               TIlxVarkImageSwitch* heaterPattern,
                                               TIlxVarkImageSwitch* emptyingPattern) {
    group_ = group;
    // Kept before a state colour is applied, so that UpdatePictures can restore the original look
    // in the normal state.
    groupPalette_ = group->palette();
    columns_ = columns;
    switches_ = switches;
    heaterPattern_ = heaterPattern;
    emptyingPattern_ = emptyingPattern;
}

void TGuiPrzelacznikiWtryskiwaczy::SetVirtualVark(std::shared_ptr<TAVirtualVark> model) {
    TGuiLogic::SetVirtualVark(std::move(model));
    heater_ = ScalarParamOf(model_.get(), kHeaterWorking);
    cylinders_ = ScalarParamOf(model_.get(), Par_Silnik_IloscCylindrow);
    emptying_ = ScalarParamOf(model_.get(), kPressureEmptying);
    UpdateVisibility();
    // A later model keeps the running period and the current display state; the redraw below still
    // applies.
    if (!blinking_) {
        blinking_ = true;
        lastBlink_ = NowMs();
    }
    UpdatePictures();
}

void TGuiPrzelacznikiWtryskiwaczy::Process() {
    // The blink is paced by the refresh alone: a timer of its own woke the idle program
    // although nothing blinks most of the time, and nobody sees a blink of a resting column.
    if (blinking_ && NowMs() - lastBlink_ > kBlinkMs) {
        // The period restarts from now, so a late refresh gives one tick and no burst of missed
        // ones.
        lastBlink_ = NowMs();
        OnBlinkTimer();
    }
    if (cylinders_ != nullptr && cylinders_->IsChanged()) {
        UpdateVisibility();
    }
}

void TGuiPrzelacznikiWtryskiwaczy::UpdateVisibility() {
    // The injectors of live data only: none while bound to a recording.
    int shown = 0;
    if (cylinders_ != nullptr && !IsShownRecording(oscilloscope_, model_.get())) {
        const double count = cylinders_->GetValue();
        // NaN passes through clamp and must not reach the integer cast, hence its own case. A
        // count of 4.7 shows 4 columns, 12 shows 8 and -1 shows none.
        shown =
            std::isnan(count) ? 0 : static_cast<int>(std::trunc(std::clamp(count, 0.0, double(kCylinders))));
    }
    for (int k = kCylinders; k >= 1; --k) {
        if (TIlxVarkPanel* column = columns_[static_cast<std::size_t>(k - 1)]) {
            column->setVisible(shown >= k);
        }
    }
}

bool TGuiPrzelacznikiWtryskiwaczy::CanRestSeen() const {
    // A lit state must not rest even after its parameter went off: one more tick is needed to
    // return to normal.
    const bool still = !blinking_ || (display_ == Normal && !IsOn(heater_) && !IsOn(emptying_));
    return still && ChangesCounted(heater_) && ChangesCounted(emptying_) && ChangesCounted(cylinders_);
}

bool TGuiPrzelacznikiWtryskiwaczy::IsOn(const TAVirtualVarkScalarParam* param) {
    return param != nullptr && param->GetValue() == 1.0;
}

void TGuiPrzelacznikiWtryskiwaczy::OnBlinkTimer() {
    TDisplay next = Normal;
    switch (display_) {
    case Normal:
        // With both on, the ticks run heater, emptying, normal; with one on, that state alternates
        // with normal.
        next = IsOn(heater_) ? Heater : IsOn(emptying_) ? Emptying : Normal;
        if (next == Normal) {
            return;
        }
        break;
    case Heater:
        next = IsOn(emptying_) ? Emptying : Normal;
        break;
    case Emptying:
        next = Normal;
        break;
    }
    display_ = next;
    UpdatePictures();
}

void TGuiPrzelacznikiWtryskiwaczy::UpdatePictures() {
    if (group_ == nullptr) {
        return;
    }
    // The picture of an active injector and the caption of each state.
    static const std::array<const char*, 3> kCaptions = {"650", "651", "652"};
    // The normal picture also comes from the heater pattern, as its value 1.
    TIlxVarkImageSwitch* pattern = display_ == Emptying ? emptyingPattern_ : heaterPattern_;
    QPixmap picture;
    if (pattern != nullptr) {
        picture = display_ == Normal ? pattern->GetValue1Picture() : pattern->GetValue2Picture();
    }
    // The display state is the index here, so the captions must keep the order of TDisplay.
    const char* caption = kCaptions[display_];
    for (TIlxVarkImageSwitch* injectorSwitch : switches_) {
        if (injectorSwitch != nullptr) {
            injectorSwitch->SetValue1Picture(picture);
        }
    }
    group_->SetCaptionTranslate(caption);
    QFont font = group_->font();
    font.setBold(display_ != Normal);
    group_->setFont(font);
    if (display_ == Normal) {
        group_->setPalette(groupPalette_);
    } else {
        SetFontColor(*group_, display_ == Heater ? kHeaterColor : kEmptyingColor);
    }
}
