/*
 * Turns three parameters, the ignition, the gas valve and the automatic change-over, into the
 * colour of one fuel LED and the switch values of five level LEDs. SetControls must come before
 * the first SetVirtualVark, since that call hooks the clicks, and does so once. Process draws only
 * after a change or a requested redraw, and starts or stops the blink timer, which then swaps the
 * colour between refreshes. A press of the button writes the valve parameter alone; the LEDs
 * follow at a later refresh.
 */
#include "TGuiCentralka.h"

#include "ParamNumbers.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TColorQt.h"
#include "TEventHook.h"
#include "TIlxVarkImage.h"
#include "TIlxVarkLabel.h"
#include "TShape.h"
#include "TVCLControlWrapper.h"
#include "Translate.h"
#include "ViewHelpers.h"

#include <QMouseEvent>

#include <utility>

namespace {

// An absent parameter counts as unchanged.
bool Changed(const TAVirtualVarkScalarParam* param) {
    return param != nullptr && param->IsChanged();
}

// The value, or -1 for an absent parameter (which matches no row of the rules).
double ValueOf(const TAVirtualVarkScalarParam* param) {
    return param != nullptr ? param->GetValue() : -1.0;
}

} // namespace

TGuiCentralka::TGuiCentralka() {
    blinkTimer_.setInterval(kBlinkMs);
    QObject::connect(&blinkTimer_, &QTimer::timeout, [this] { OnBlinkTimer(); });
}

void TGuiCentralka::SetControls(const std::array<TIlxVarkImage*, 5>& leds, TShape* fuelLed, TShape* button,
                                TIlxVarkLabel* buttonLabel) {
    leds_ = leds;
    fuelLed_ = fuelLed;
    button_ = button;
    buttonLabel_ = buttonLabel;
}

void TGuiCentralka::SetVirtualVark(std::shared_ptr<TAVirtualVark> model) {
    TGuiLogic::SetVirtualVark(std::move(model));
    // Hooked at the first binding only; otherwise each new model would add another handler to the
    // same controls, and one press would be handled several times.
    if (!initialized_) {
        initialized_ = true;
        for (TIlxVarkImage* led : leds_) {
            if (led != nullptr) {
                TVCLControlWrapper(led).SetOnClick([this](QObject*) { OnLedClick(); });
            }
        }
        // Mouse-down, not a click: the button reacts as soon as it is pressed.
        for (QWidget* part : {static_cast<QWidget*>(button_), static_cast<QWidget*>(buttonLabel_)}) {
            if (part != nullptr) {
                new TEventHook(part, [this](QObject*, QEvent* event) {
                    if (event->type() == QEvent::MouseButtonPress &&
                        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                        OnFuelButtonMouseDown();
                        return true;
                    }
                    return false;
                });
            }
        }
    }
    ignition_ = ScalarParamOf(model_.get(), Par_Stacyjka_Przekrecona);
    valve_ = ScalarParamOf(model_.get(), Par_ZaworLPG_Otwarty);
    automatic_ = ScalarParamOf(model_.get(), kAutomatic);
    if (button_ != nullptr) {
        button_->setToolTip(QString::fromStdString(Translate("1600_H")));
    }
}

bool TGuiCentralka::CanRestSeen() const {
    // A redraw still asked for forbids the rest, or it would wait for the next change.
    return !redraw_ && ChangesCounted(ignition_) && ChangesCounted(valve_) && ChangesCounted(automatic_);
}

void TGuiCentralka::Process() {
    live_.Bind(model_);
    const bool redraw = std::exchange(redraw_, false);
    // Update stands first so that it runs even when a redraw is asked for; the other way round,
    // the short circuit would skip it and IsCurrent below would answer from an older state.
    const bool liveChanged = live_.Update() || redraw;
    if (!live_.IsCurrent()) {
        if (liveChanged) {
            ShowNoState();
        }
        return;
    }
    if (!liveChanged && !Changed(ignition_) && !Changed(valve_) && !Changed(automatic_)) {
        return;
    }
    const double ignition = ValueOf(ignition_);
    const double valve = ValueOf(valve_);
    const double automatic = ValueOf(automatic_);
    if (fuelLed_ != nullptr) {
        const auto steady = [this](std::uint32_t color) {
            blinkTimer_.stop();
            fuelLed_->SetBrushColor(ToQColor(color));
        };
        // Ignition 0 is dark whatever the rest. With ignition 1, valve 0 and automatic 0 is dark,
        // valve 0 and automatic 1 blinks, and valve 1 is green. Any other mix, such as an absent
        // ignition read as -1, leaves LED and timer as they are.
        if (ignition == 0.0 || (ignition == 1.0 && valve == 0.0 && automatic == 0.0)) {
            steady(kDark);
        } else if (ignition == 1.0 && valve == 0.0 && automatic == 1.0) {
            blinkTimer_.start();
        } else if (ignition == 1.0 && valve == 1.0) {
            steady(kGreen);
        }
    }
    // While the change-over is awaited (ignition 1, valve 0, automatic 1) the level is already
    // shown.
    const bool notOnGas = ignition == 0.0 || (valve == 0.0 && automatic == 0.0);
    SetSwitchValues(notOnGas ? kFixedSwitchValues : kLevelSwitchValues);
}

void TGuiCentralka::SetSwitchValues(const std::array<double, 5>& switchValues) {
    for (std::size_t i = 0; i < leds_.size(); ++i) {
        if (leds_[i] != nullptr) {
            leds_[i]->SetSwitchValue(switchValues[i]);
        }
    }
}

void TGuiCentralka::ShowNoState() {
    blinkTimer_.stop();
    if (fuelLed_ != nullptr) {
        fuelLed_->SetBrushColor(ToQColor(kDark));
    }
    SetSwitchValues(kNoStateSwitchValues);
}

void TGuiCentralka::OnBlinkTimer() {
    // The timer can fire between the loss of the link and the refresh that stops it; the colour
    // then stays.
    if (model_ == nullptr || fuelLed_ == nullptr || !model_->IsConnected()) {
        return;
    }
    const bool dark = ToTColor(fuelLed_->GetBrushColor()) == kDark;
    fuelLed_->SetBrushColor(ToQColor(dark ? kGreen : kDark));
}

void TGuiCentralka::OnFuelButtonMouseDown() {
    if (valve_ != nullptr) {
        // Any value but exactly 1 asks for 1, so an unexpected reading leads to the gas valve's
        // open state.
        valve_->SetValue(valve_->GetValue() == 1.0 ? 0.0 : 1.0);
    }
}

void TGuiCentralka::OnLedClick() {
    if (showLedWindow_) {
        showLedWindow_();
    }
}
