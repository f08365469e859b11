#include "TIlxVarkRXSpinEdit.h"

#include "TAVirtualVarkScalarParam.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The editor's range when it has no limits of its own.
constexpr double kNoLimit = 99999999.0;
// What Home and End write; the parameter limits them to its own range.
constexpr double kHomeValue = -9999999.0;
constexpr double kEndValue = 9999999.0;

} // namespace

TIlxVarkRXSpinEdit::TIlxVarkRXSpinEdit(QWidget* parent) : TIlxVarkScalarBound(parent) {
    setDecimals(0);
    setSingleStep(1);
    ApplyRange();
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
    TranslateHint(this);
}

void TIlxVarkRXSpinEdit::Przerysuj() {
    TakeParamValue();
    if (minValue_ != maxValue_) {
        vvParameterValue_ = std::clamp(vvParameterValue_, minValue_, maxValue_);
    }
    const QSignalBlocker blocker(this);
    setValue(vvParameterValue_);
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

void TIlxVarkRXSpinEdit::ButtonClick(bool up) {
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
        WriteIfDifferent(value());
    }
    FinishWrite(old);
}

void TIlxVarkRXSpinEdit::OnTopClickEvent() {
    ButtonClick(true);
}

void TIlxVarkRXSpinEdit::OnBottomClickEvent() {
    ButtonClick(false);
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
        interpretText();
        WriteIfDifferent(value());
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
            WriteIfDifferent(key == Qt::Key_PageUp ? value() + pageStep : value() - pageStep);
        }
        break;
    default:
        break;
    }
    FinishWrite(old);
}

void TIlxVarkRXSpinEdit::stepBy(int steps) {
    QDoubleSpinBox::stepBy(steps);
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
