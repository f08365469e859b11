/*
 * Drives a window that shows five gas-level LEDs, the comparison signs of the sensor type and four
 * editable thresholds, all bound to parameters of the current model. SetVirtualVark looks the
 * parameters up again for each model and, where the controller logic is a TAKontrolerVark_v8,
 * subscribes to its threshold-read events. Process then carries parameter values to the controls,
 * while key releases in the edits carry typed values back. The controls must be handed over before
 * a model is bound, because binding also sets their tooltips and colours. The read events and
 * Process share readFinished_, and redrawAll_ forces drawing when no parameter has changed.
 */
#include "TGuiUstawienieLED.h"

#include "FormatFloat.h"
#include "MessageBoxFlags.h"
#include "ParamNumbers.h"
#include "ScalarParamOf.h"
#include "TAKontrolerVark_v8.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TDialogBox.h"
#include "TEventHook.h"
#include "TIlxVarkBitBtn.h"
#include "TIlxVarkComboBox_2wer.h"
#include "TShape.h"
#include "TVCLControlWrapper.h"
#include "TVCLControlsChanger.h"
#include "TVVPar_CzujnikPoziomuGazu_Rodzaj.h"
#include "TVark_v2.h"
#include "Translate.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <utility>

namespace {

const QColor kLitReserve(255, 0, 0); // clRed
const QColor kLitLevel(0, 128, 0);   // clGreen

// The sensor types that the controller takes only with the user's confirmation.
bool NeedsConfirmation(int type) {
    return type == 10 || type == 11 || type == 14 || type == 16;
}

} // namespace

TGuiUstawienieLED::~TGuiUstawienieLED() {
    // The controller logic belongs to the model and can outlive this object, so the handlers must
    // go before the object does.
    Unsubscribe();
}

void TGuiUstawienieLED::SetControls(QWidget* form, TIlxVarkComboBox_2wer* sensorType,
                                    TIlxVarkBitBtn* closeButton) {
    // Thresholds are typed and shown with the comma, as every decimal number of the program
    // is (see FormatFloat).
    form_ = form;
    new TEventHook(form_, [this](QObject*, QEvent* event) {
        if (event->type() == QEvent::Show) {
            OnFormShow();
        } else if (event->type() == QEvent::Close) {
            // Runs for a close by the button as well as by the window frame, since both end in a
            // Close event, so fast reading is switched off either way.
            OnFormClose();
        }
        return false;
    });
    sensorTypeBox_ = sensorType;
    sensorTypeBox_->vvOnValueSet = [this](QObject*, bool& allowChange, double& newValue) {
        OnSensorTypeValueSet(allowChange, newValue);
    };
    sensorTypeBox_->SetParameterNumber(Par_CzujnikPoziomuGazu_Rodzaj);
    TVCLControlsChanger(closeButton).SetOnClick([this](QObject*) { OnCloseClick(); });
}

void TGuiUstawienieLED::SetShapes(const std::array<TShape*, 5>& shapes) {
    shapes_ = shapes;
}

void TGuiUstawienieLED::SetEdits(const std::array<QLineEdit*, 4>& edits) {
    edits_ = edits;
    for (int i = 0; i < 4; ++i) {
        new TEventHook(edits_[i], [this, i](QObject*, QEvent* event) {
            // A held key sends repeated releases marked as auto-repeat. Skipping them leaves one
            // write, when the key is really let go.
            if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
                OnThresholdKeyUp(i);
            }
            return false;
        });
    }
}

void TGuiUstawienieLED::SetSignLabels(const std::array<QLabel*, 4>& labels) {
    signs_ = labels;
}

// Clearing v8Logic_ makes a second call do nothing, so both the destructor and SetVirtualVark can
// call this without knowing whether a subscription exists.
void TGuiUstawienieLED::Unsubscribe() {
    if (v8Logic_ != nullptr) {
        v8Logic_->OnLedThresholdsReadFinished.Remove(this, &TGuiUstawienieLED::OnThresholdsReadFinished);
        v8Logic_->OnLedThresholdsReadSent.Remove(this, &TGuiUstawienieLED::OnThresholdsReadStarted);
        v8Logic_ = nullptr;
    }
}

void TGuiUstawienieLED::SetVirtualVark(std::shared_ptr<TAVirtualVark> model) {
    // The logic of the model bound before is still alive: the model is held until here.
    Unsubscribe();
    TGuiLogic::SetVirtualVark(std::move(model));
    // v8Logic_ stays null for a model that is not a TVark_v2 or whose logic is of another kind. No
    // read events arrive then, and the edits are not hidden.
    if (const auto* v2 = ModelAs<TVark_v2>(model_.get())) {
        v8Logic_ = LogicAs<TAKontrolerVark_v8>(v2->GetControllerLogic());
    }
    if (v8Logic_ != nullptr) {
        v8Logic_->OnLedThresholdsReadFinished.Add(this, &TGuiUstawienieLED::OnThresholdsReadFinished);
        v8Logic_->OnLedThresholdsReadSent.Add(this, &TGuiUstawienieLED::OnThresholdsReadStarted);
    }

    // A read begun on the model bound before may have hidden the edits, and its finish event no
    // longer reaches this object after Unsubscribe.
    SetEditsVisible(true);
    const QString hint = QString::fromStdString(::Translate("85_H"));
    for (QLineEdit* edit : edits_) {
        if (edit != nullptr) {
            edit->setToolTip(hint);
        }
    }

    const auto scalar = [this](int number) { return ScalarParamOf(model_.get(), number); };
    fastRead_ = scalar(Par_CzujnikPoziomuGazu_SzybkiOdczyt);
    for (int i = 0; i < 4; ++i) {
        // The four threshold parameters have consecutive numbers, so index i means the same
        // threshold in thresholds_, edits_ and lastText_.
        thresholds_[i] = scalar(Par_Centralka_ProgLED1 + i);
    }
    sensorType_ = dynamic_cast<TVVPar_CzujnikPoziomuGazu_Rodzaj*>(scalar(Par_CzujnikPoziomuGazu_Rodzaj));

    if (shapes_[0] != nullptr && shapes_[0]->parentWidget() != nullptr) {
        // An unlit LED takes the background colour of its parent and so blends into it.
        ledOffColor_ = TVCLControlWrapper(shapes_[0]->parentWidget()).GetColor();
    }
    for (QLineEdit* edit : edits_) {
        if (edit != nullptr && edit->parentWidget() != nullptr) {
            TVCLControlWrapper(edit).SetColor(TVCLControlWrapper(edit->parentWidget()).GetColor());
        }
    }
    litLeds_ = scalar(Par_Centralka_PrzedzialLEDPoziomuPaliwa);
}

// The thresholds are rewritten before the edits reappear, so after a read the user does not see
// the old numbers first. redrawAll_ is cleared last because both UpdateLeds and RefreshThresholds
// look at it.
void TGuiUstawienieLED::Process() {
    UpdateLeds();
    UpdateSigns();
    RefreshThresholds();
    if (readFinished_) {
        readFinished_ = false;
        SetEditsVisible(true);
    }
    redrawAll_ = false;
}

void TGuiUstawienieLED::ShowWindow() {
    if (form_ != nullptr) {
        form_->show();
        form_->raise();
        form_->activateWindow();
    }
}

void TGuiUstawienieLED::SetLiveValuesCurrent(bool current) {
    if (current == liveCurrent_) {
        return;
    }
    liveCurrent_ = current;
    // Forces one LED repaint although the count itself has not changed, then puts the flag back.
    // Leaving it true would rewrite the thresholds needlessly, and clearing it would lose a redraw
    // asked for by EndRest.
    const bool redrawAll = std::exchange(redrawAll_, true);
    UpdateLeds();
    redrawAll_ = redrawAll;
}

void TGuiUstawienieLED::UpdateLeds() {
    if (litLeds_ == nullptr || (!litLeds_->IsChanged() && !redrawAll_)) {
        return;
    }
    const double lit = litLeds_->GetValue();
    // A lost link leaves the last count in the parameter: no LED is lit on it.
    const auto paint = [this](int led, bool on, const QColor& color) {
        if (shapes_[led] != nullptr) {
            shapes_[led]->SetBrushColor(on && liveCurrent_ ? color : ledOffColor_);
        }
    };
    // The comparisons round the count to the nearest LED. A count of 0 lights only the red LED; a
    // count of 3 lights LEDs 1 to 3, since 3 > 2.5, and leaves LED 4 dark, since 3 is not above
    // 3.5.
    paint(0, lit < 0.5, kLitReserve);
    for (int led = 1; led < 5; ++led) {
        paint(led, lit > led - 0.5, kLitLevel);
    }
}

void TGuiUstawienieLED::UpdateSigns() {
    if (sensorType_ == nullptr) {
        return;
    }
    const QString sign = sensorType_->IsAscending() ? QStringLiteral(">") : QStringLiteral("<");
    for (QLabel* label : signs_) {
        if (label != nullptr) {
            label->setText(sign);
        }
    }
}

void TGuiUstawienieLED::RefreshThresholds() {
    for (TAVirtualVarkScalarParam* threshold : thresholds_) {
        if (threshold != nullptr && (threshold->IsChanged() || redrawAll_)) {
            // One changed threshold is enough to rewrite all four edits, so the loop can stop at
            // the first.
            RewriteEdits();
            return;
        }
    }
}

void TGuiUstawienieLED::RewriteEdits() {
    for (int i = 0; i < 4; ++i) {
        QLineEdit* edit = edits_[i];
        if (edit == nullptr || thresholds_[i] == nullptr) {
            continue;
        }
        // setText drops the selection and moves the caret to the end, so both are noted first and
        // put back afterwards. Otherwise a refresh would disturb a user who is typing.
        const int selectionStart = edit->selectionStart();
        const int selectionLength = static_cast<int>(edit->selectedText().size());
        const int caret = edit->cursorPosition();
        edit->setText(QString::fromStdString(FormatFloat("0.00", thresholds_[i]->GetValueAt(0))));
        if (selectionStart >= 0 && selectionLength > 0) {
            edit->setSelection(selectionStart, selectionLength);
        } else {
            edit->setCursorPosition(caret);
        }
        // Recording the refreshed text keeps the next key release, such as an arrow key, from
        // being taken for an edit and written back rounded to two decimals.
        lastText_[i] = edit->displayText();
    }
}

void TGuiUstawienieLED::OnFormShow() {
    if (fastRead_ != nullptr) {
        fastRead_->SetValue(1);
    }
    RewriteEdits();
}

void TGuiUstawienieLED::OnFormClose() {
    if (fastRead_ != nullptr) {
        fastRead_->SetValue(0);
    }
}

void TGuiUstawienieLED::OnCloseClick() {
    if (form_ != nullptr) {
        form_->close();
    }
}

bool TGuiUstawienieLED::ParseThreshold(const QString& text, double& value) {
    QString number = text;
    number.replace(QLatin1Char(' '), QLatin1Char('0'));
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    value = number.toDouble(&ok);
    return ok && std::isfinite(value);
}

void TGuiUstawienieLED::OnThresholdKeyUp(int index) {
    if (index < 0 || index >= 4 || edits_[index] == nullptr || thresholds_[index] == nullptr) {
        return;
    }
    // The blanks of the mask are the places the user left empty.
    const QString text = edits_[index]->displayText();
    double value = 0;
    if (text == lastText_[index] || !ParseThreshold(text, value)) {
        return;
    }
    // Noted only once the text has parsed, so an unreadable text neither reaches the parameter nor
    // counts as the last written one.
    lastText_[index] = text;
    thresholds_[index]->SetValueAt(0, value);
}

void TGuiUstawienieLED::OnSensorTypeValueSet(bool& allowChange, double newValue) {
    allowChange = true;
    // The fraction is cut off before the comparison, so 10.7 is treated as type 10. Types that
    // need no question are accepted at once.
    if (!NeedsConfirmation(static_cast<int>(std::trunc(newValue)))) {
        return;
    }
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    // Only a confirmation takes the type; no box to ask with is no confirmation.
    allowChange = box && box->Show(TDialogBox::Warning, ::Translate("80_V1"), MB_OKCANCEL) == IDOK;
}

void TGuiUstawienieLED::OnThresholdsReadStarted() {
    SetEditsVisible(false);
}

void TGuiUstawienieLED::OnThresholdsReadFinished() {
    // Only leaves a mark; the next Process shows the edits again, after it has refreshed their
    // texts.
    readFinished_ = true;
}

void TGuiUstawienieLED::SetEditsVisible(bool visible) {
    for (QLineEdit* edit : edits_) {
        if (edit != nullptr) {
            edit->setVisible(visible);
        }
    }
}
