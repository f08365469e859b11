/*
 * Turns a distance and a speed into the running time at which service falls due, counted on from
 * the gas working time. Key releases, list choices and the apply button all lead to Recompute,
 * which fills result_ and shows it; OnApplyClick then writes it to the model. SetControls must run
 * before SetVirtualVark, because the latter fills the distance list and hands the translated
 * no-service text to the validator created there. That entry stays at index 0, where the resets
 * expect it.
 */
#include "TGuiUstawCzas.h"

#include "ParamNumbers.h"
#include "ScalarParamOf.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TEventHook.h"
#include "TProgramWindow.h"
#include "TVCLControlsChanger.h"
#include "Translate.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kSecondsPerHour = 3600;
// The most digits of a typed distance.
constexpr int kDistanceDigits = 6;

/// The distance field takes up to six digits, or the no-service entry whole: a length limit
/// alone would cut that entry's text short in the field.
class TDistanceValidator final : public QValidator {
public:
    explicit TDistanceValidator(QObject* parent) : QValidator(parent) {}

    void SetNoService(const QString& text) { noService_ = text; }

    State validate(QString& input, int& /*pos*/) const override {
        // While no entry text is set, an empty input must not count as a match; it falls through
        // to Intermediate.
        if (!noService_.isEmpty() && input == noService_) {
            return Acceptable;
        }
        if (input.size() <= kDistanceDigits &&
            std::all_of(input.begin(), input.end(), [](QChar c) { return c.isDigit(); })) {
            // Intermediate lets the user delete the last digit and type a new number.
            return input.isEmpty() ? Intermediate : Acceptable;
        }
        // A beginning of the entry's text may stand in the field; other text, such as seven
        // digits, is refused.
        return noService_.startsWith(input) ? Intermediate : Invalid;
    }

private:
    QString noService_;
};

const char* const kDistances[] = {"1000", "2000", "5000", "10000", "20000", "50000", "100000"};

// A whole number of the field; false for an empty text or any other character.
bool WholeNumber(const QString& text, std::int64_t& value) {
    if (text.isEmpty()) {
        return false;
    }
    // toLongLong alone would also accept a sign or surrounding spaces, as in "-5" or " 60".
    for (const QChar c : text) {
        if (!c.isDigit()) {
            return false;
        }
    }
    bool ok = false;
    // Digits alone do not guarantee success: a number too large for 64 bits leaves ok false.
    value = text.toLongLong(&ok);
    return ok;
}

// A distance: a number with the comma or the point before its decimals.
bool Number(QString text, double& value) {
    text = text.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

// Keys that move the focus or answer the dialog are no typing and pass the filters.
bool IsDialogKey(int key) {
    return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter ||
           key == Qt::Key_Escape;
}

// Passes a field's typed characters through its key filter and its key-ups to the
// recomputation.
void HookField(QWidget* field, TGuiUstawCzas* logic, void (TGuiUstawCzas::*filter)(QChar&)) {
    new TEventHook(field, [logic, filter](QObject*, QEvent* event) {
        // Recomputing waits for the release because at the press the field does not hold the new
        // character yet.
        if (event->type() == QEvent::KeyRelease) {
            logic->Recompute();
            return false;
        }
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys without text, such as the arrows, have no character to filter.
        if (key->text().isEmpty() || IsDialogKey(key->key())) {
            return false;
        }
        QChar typed = key->text().front();
        (logic->*filter)(typed);
        // A filter refuses a character by setting it to null, and that becomes the hook's answer.
        return typed.isNull();
    });
}

} // namespace

void TGuiUstawCzas::SetControls(TProgramWindow* form, QComboBox* distance, QWidget* applyButton,
                                QLineEdit* kmPerHour) {
    form_ = form;
    if (QWidget* widget = form_->Widget()) {
        new TEventHook(widget, [this](QObject*, QEvent* event) {
            if (event->type() == QEvent::Show) {
                OnFormShow();
            }
            return false;
        });
    }
    distance_ = distance;
    // Has to come first: without an editable box there is no line edit to take the validator or
    // the key hook.
    distance_->setEditable(true);
    distance_->setInsertPolicy(QComboBox::NoInsert);
    distance_->setValidator(new TDistanceValidator(distance_));
    HookField(distance_->lineEdit(), this, &TGuiUstawCzas::OnComboKeyPress);
    // A choice from the list causes no typing in the field, so it needs its own way to Recompute.
    // The signal comes from user choices only, not from setCurrentIndex in the code.
    QObject::connect(distance_, &QComboBox::activated, distance_, [this](int) { Recompute(); });
    kmPerHour_ = kmPerHour;
    // Limits the speed to 999.
    kmPerHour_->setMaxLength(3);
    HookField(kmPerHour_, this, &TGuiUstawCzas::OnKmPerHourKeyPress);
    TVCLControlsChanger(applyButton).SetOnClick([this](QObject*) { OnApplyClick(); });
}

void TGuiUstawCzas::SetLabels(QLabel* hours, QLabel* minutes, QLabel* seconds) {
    labelH_ = hours;
    labelM_ = minutes;
    labelS_ = seconds;
}

void TGuiUstawCzas::SetVirtualVark(std::shared_ptr<TAVirtualVark> model) {
    TGuiLogic::SetVirtualVark(std::move(model));
    noServiceText_ = QString::fromStdString(::Translate("1202"));
    if (distance_ != nullptr) {
        if (auto* validator =
                dynamic_cast<TDistanceValidator*>(const_cast<QValidator*>(distance_->validator()))) {
            // The validator must know the text before the entry below reaches the field.
            validator->SetNoService(noServiceText_);
        }
        distance_->clear();
        distance_->addItem(noServiceText_);
        for (const char* distance : kDistances) {
            distance_->addItem(QString::fromLatin1(distance));
        }
        distance_->setCurrentIndex(0);
    }
    // A parameter may be null afterwards; Recompute and OnApplyClick check before using it.
    const auto scalar = [this](int number) { return ScalarParamOf(model_.get(), number); };
    gasTime_ = scalar(Par_Sterownik_CzasPracyGaz);
    serviceTime_ = scalar(Par_Sterownik_CzasPrzegladu);
    serviceOn_ = scalar(Par_Sterownik_CzasPrzegladu_Wlaczony);
}

int TGuiUstawCzas::ShowModal() {
    return form_ != nullptr ? form_->ShowModal() : 0;
}

void TGuiUstawCzas::OnFormShow() {
    if (distance_ != nullptr && distance_->count() > 0) {
        distance_->setCurrentIndex(0);
        distance_->setEditText(distance_->itemText(0));
    }
    // The first label stands for all three here and in ShowResult, so SetLabels needs either all
    // of them or none.
    if (labelH_ != nullptr) {
        labelH_->setText(QStringLiteral("--- H"));
        labelM_->setText(QStringLiteral("--- M"));
        labelS_->setText(QStringLiteral("--- S"));
    }
}

void TGuiUstawCzas::OnKmPerHourKeyPress(QChar& key) {
    // Character 8 is the backspace, which arrives as a typed character and must pass for
    // corrections to work.
    if (!key.isDigit() && key != QChar(8)) {
        key = QChar();
    }
}

void TGuiUstawCzas::OnComboKeyPress(QChar& key) {
    std::int64_t kmPerHour = 0;
    // Typing a distance drops a speed that is no whole number, such as a pasted "abc". The key
    // release then finds the speed empty and computes nothing.
    if (kmPerHour_ != nullptr && !WholeNumber(kmPerHour_->text(), kmPerHour)) {
        kmPerHour_->clear();
    }
    OnKmPerHourKeyPress(key);
}

void TGuiUstawCzas::ClearResult() {
    result_ = TResult{};
}

void TGuiUstawCzas::Recompute() {
    if (distance_ == nullptr || kmPerHour_ == nullptr || kmPerHour_->text().isEmpty()) {
        return;
    }
    const QString distanceText = distance_->currentText();
    if (distanceText == noServiceText_ || distanceText.isEmpty()) {
        ClearResult();
    } else {
        // A pasted text that is no whole number is no speed: the choice goes back to no
        // service, as for a distance that is no number.
        std::int64_t kmPerHour = 0;
        double distance = 0;
        // The order matters: WholeNumber fills kmPerHour before the zero test, which in turn
        // guards the division below.
        const bool computable = WholeNumber(kmPerHour_->text(), kmPerHour) && kmPerHour != 0 &&
                                Number(distanceText, distance) && gasTime_ != nullptr;
        if (!computable) {
            distance_->setCurrentIndex(0);
            distance_->setEditText(distance_->itemText(0));
            ClearResult();
        } else {
            // Distance over speed gives hours, then whole seconds: 10000 at 50 is 200 hours, or
            // 720000 seconds.
            const double interval = std::trunc(distance / static_cast<double>(kmPerHour) * kSecondsPerHour);
            // The interval is added to element 0 of the gas time, taken as seconds. With 3725
            // there, the total is 723725, which splits into 201 hours, 2 minutes and 5 seconds.
            const auto total = static_cast<std::int64_t>(std::trunc(gasTime_->GetValueAt(0) + interval));
            result_.valid = true;
            // Hours are not wrapped into days, so they can go far beyond 24.
            result_.hours = static_cast<int>(total / kSecondsPerHour);
            result_.minutes = static_cast<int>(total % kSecondsPerHour / 60);
            result_.seconds = static_cast<int>(total % 60);
        }
    }
    ShowResult();
}

void TGuiUstawCzas::ShowResult() {
    if (labelH_ == nullptr) {
        return;
    }
    // Only an all-zero result hides its numbers and leaves the bare units; a single zero among
    // other values is still shown as 0.
    const bool zero = result_.hours == 0 && result_.minutes == 0 && result_.seconds == 0;
    const auto shown = [zero](int value, const char* unit) {
        return (zero ? QString() : QString::number(value)) + QLatin1String(unit);
    };
    labelH_->setText(shown(result_.hours, " H"));
    labelM_->setText(shown(result_.minutes, " M"));
    labelS_->setText(shown(result_.seconds, " S"));
}

void TGuiUstawCzas::OnApplyClick() {
    // Catches changes that caused no key release, such as a paste with the mouse, before anything
    // is written.
    Recompute();
    if (serviceTime_ != nullptr) {
        // The elements run backwards: 3 takes the hours, 2 the minutes and 1 the seconds.
        serviceTime_->SetValueAt(3, result_.hours);
        serviceTime_->SetValueAt(2, result_.minutes);
        serviceTime_->SetValueAt(1, result_.seconds);
    }
    if (serviceOn_ != nullptr) {
        // The switch follows result_.valid, not the times, so choosing no service turns it off.
        serviceOn_->SetValue(result_.valid ? 1 : 0);
    }
    if (form_ != nullptr && form_->Widget() != nullptr) {
        form_->Widget()->close();
    }
}
