#include "TIlxVarkRXSpinEdit.h"

#include "DecimalComma.h"
#include "TAVirtualVarkScalarParam.h"
#include "TVirtualVarkScalarParam.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The editor's range when it has no limits of its own.
constexpr double kNoLimit = 99999999.0;
// What Home and End write; the parameter limits them to its own range.
constexpr double kHomeValue = -9999999.0;
constexpr double kEndValue = 9999999.0;
// More would show noise of the conversion rather than the controller's steps.
constexpr int kMostDecimals = 6;

// The decimals that tell two neighbouring values of the resolution apart: 0.01 needs 2,
// 0.2 and 0.5 need 1, 1/17 needs 2.
int DecimalsOf(double resolution) {
    if (!std::isfinite(resolution) || resolution <= 0) {
        return 0;
    }
    int decimals = 0;
    while (decimals < kMostDecimals && std::pow(10.0, -decimals) > resolution * (1 + 1e-9)) {
        ++decimals;
    }
    return decimals;
}

} // namespace

TIlxVarkRXSpinEdit::TIlxVarkRXSpinEdit(QWidget* parent) : TIlxVarkScalarBound(parent) {
    setLocale(DecimalCommaLocale());
    setDecimals(0);
    setSingleStep(1);
    ApplyRange();
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { typed_ = true; });
}

void TIlxVarkRXSpinEdit::SetDecimal(int decimals) {
    decimal_ = decimals;
    ApplyDecimals();
    // The held value again in the new decimals; the parameter is read at the next redraw.
    const QSignalBlocker blocker(this);
    setValue(vvParameterValue_);
}

void TIlxVarkRXSpinEdit::ApplyDecimals() {
    int decimals = decimal_;
    if (const auto* param = dynamic_cast<const TVirtualVarkScalarParam*>(handler_)) {
        decimals = std::max(decimals, DecimalsOf(param->GetResolution()));
    }
    if (decimals != this->decimals()) {
        const QSignalBlocker blocker(this);
        setDecimals(decimals);
        ApplyRange();
    }
}

QString TIlxVarkRXSpinEdit::textFromValue(double value) const {
    return locale().toString(value, 'f', decimals());
}

double TIlxVarkRXSpinEdit::valueFromText(const QString& text) const {
    return QDoubleSpinBox::valueFromText(WithDecimalComma(text));
}

QValidator::State TIlxVarkRXSpinEdit::validate(QString& text, int& pos) const {
    if (locale().decimalPoint() == DecimalCommaLocale().decimalPoint()) {
        text = WithDecimalComma(text);
    }
    return QDoubleSpinBox::validate(text, pos);
}

double TIlxVarkRXSpinEdit::Stepped(double by) const {
    return std::clamp(vvParameterValue_ + by, minimum(), maximum());
}

void TIlxVarkRXSpinEdit::ApplyRange() {
    const QSignalBlocker blocker(this);
    if (minValue_ == maxValue_) {
        setRange(-kNoLimit, kNoLimit);
    } else {
        setRange(minValue_, maxValue_);
    }
}

void TIlxVarkRXSpinEdit::SetMinValue(double value) {
    minValue_ = value;
    ApplyRange();
}

void TIlxVarkRXSpinEdit::SetMaxValue(double value) {
    maxValue_ = value;
    ApplyRange();
}

void TIlxVarkRXSpinEdit::SetEditorEnabled(bool enabled) {
    lineEdit()->setReadOnly(!enabled);
}

bool TIlxVarkRXSpinEdit::GetEditorEnabled() const {
    return !lineEdit()->isReadOnly();
}

void TIlxVarkRXSpinEdit::Initialize() {
    LookUpScalar();
    ApplyDecimals();
    TranslateHint(this);
}

void TIlxVarkRXSpinEdit::Przerysuj() {
    TakeParamValue();
    if (minValue_ != maxValue_) {
        vvParameterValue_ = std::clamp(vvParameterValue_, minValue_, maxValue_);
    }
    const QSignalBlocker blocker(this);
    // The text rounds; the held value stays the parameter's, so steps start from it.
    setValue(vvParameterValue_);
    typed_ = false;
}

void TIlxVarkRXSpinEdit::SetIncrementByVark(bool byVark) {
    vvIncrementByVark_ = byVark;
    Initialize();
    Przerysuj();
}

void TIlxVarkRXSpinEdit::WriteIfDifferent(double value) {
    if (handler_ != nullptr && ParamValue() != value) {
        SetValue(value);
    }
}

void TIlxVarkRXSpinEdit::StepByVark(bool up, int times) {
    for (int i = 0; i < times; ++i) {
        if (up) {
            handler_->StepUp();
        } else {
            handler_->StepDown();
        }
    }
}

void TIlxVarkRXSpinEdit::FinishWrite(double old) {
    double newValue = ParamValue();
    bool allowChange = true;
    if (vvOnValueSet) {
        vvOnValueSet(this, allowChange, newValue);
    }
    if (!allowChange) {
        WriteIfDifferent(old);
    }
    Przerysuj();
    WriteIfDifferent(vvParameterValue_);
}

void TIlxVarkRXSpinEdit::ButtonClick(bool up, double editorValue) {
    const TNotifyEvent& notification = up ? OnTopClickVV : OnBottomClickVV;
    if (notification) {
        notification(this);
    }
    if (handler_ == nullptr) {
        Przerysuj();
        return;
    }
    const double old = ParamValue();
    if (vvIncrementByVark_) {
        StepByVark(up, 1);
    } else {
        WriteIfDifferent(editorValue);
    }
    FinishWrite(old);
}

void TIlxVarkRXSpinEdit::OnTopClickEvent() {
    ButtonClick(true, Stepped(singleStep()));
}

void TIlxVarkRXSpinEdit::OnBottomClickEvent() {
    ButtonClick(false, Stepped(-singleStep()));
}

void TIlxVarkRXSpinEdit::OnKeyDownEvent(int key) {
    if (OnKeyDownVV) {
        OnKeyDownVV(this);
    }
    if (handler_ == nullptr) {
        Przerysuj();
        return;
    }
    const double old = ParamValue();
    const double pageStep = singleStep() * vvPageUpDownIncrement_;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The text shown untouched is only a rounding of the parameter's value.
        if (typed_) {
            interpretText();
            WriteIfDifferent(value());
        }
        break;
    case Qt::Key_Home:
        WriteIfDifferent(kHomeValue);
        break;
    case Qt::Key_End:
        WriteIfDifferent(kEndValue);
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (vvIncrementByVark_) {
            StepByVark(key == Qt::Key_PageUp, static_cast<int>(vvPageUpDownIncrement_));
        } else {
            WriteIfDifferent(vvParameterValue_ + (key == Qt::Key_PageUp ? pageStep : -pageStep));
        }
        break;
    default:
        // A redraw now would throw away what the user is typing; Enter takes it.
        if (typed_) {
            return;
        }
        break;
    }
    FinishWrite(old);
}

void TIlxVarkRXSpinEdit::stepBy(int steps) {
    // The step starts from the held value, not from the rounded text; the handlers redraw.
    if (steps > 0) {
        OnTopClickEvent();
    } else if (steps < 0) {
        OnBottomClickEvent();
    }
}

void TIlxVarkRXSpinEdit::keyPressEvent(QKeyEvent* event) {
    OnKeyDownEvent(event->key());
    // The page keys are the handler's alone; the editor would step ten times on its own.
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        event->accept();
        return;
    }
    QDoubleSpinBox::keyPressEvent(event);
}

void TIlxVarkRXSpinEdit::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QDoubleSpinBox::wheelEvent(event);
}
