/*
 * Toggles a parameter between two values on a click and shows the picture of the one it holds.
 * Redrawing and clicking both compare exactly, so a value equal to neither changes nothing.
 */
#include "TIlxVarkImageSwitch.h"

TIlxVarkImageSwitch::TIlxVarkImageSwitch(QWidget* parent) : TIlxVarkScalarBound(parent) {}

void TIlxVarkImageSwitch::Initialize() {
    LookUpScalar();
    TranslateHint(this);
}

void TIlxVarkImageSwitch::Przerysuj() {
    TakeParamValue();
    if (noCurrentValue_) {
        ShowPicture(QPixmap());
        return;
    }
    // With values 0 and 1, a parameter at 0.5 keeps the last picture, which is the empty one after
    // a blank.
    if (vvParameterValue_ == vvValue1_) {
        ShowPicture(vvValue1Picture_);
    }
    if (vvParameterValue_ == vvValue2_) {
        ShowPicture(vvValue2Picture_);
    }
}

void TIlxVarkImageSwitch::OnClickEvent() {
    if (OnClickVV) {
        OnClickVV(this);
    }
    if (handler_ == nullptr || noCurrentValue_) {
        return;
    }
    // Read afresh, so the toggle starts from the parameter's value now, not from the one last
    // drawn.
    const double current = ParamValue();
    double newValue = 0;
    if (current == vvValue1_) {
        newValue = vvValue2_;
    } else if (current == vvValue2_) {
        newValue = vvValue1_;
    } else {
        // A value the switch does not know: which one the user meant cannot be told.
        return;
    }
    // `newValue` is a local, so a replacement by the handler leaves both switch values as they
    // are.
    AskAndWrite(vvOnValueSet, newValue);
}

void TIlxVarkImageSwitch::SetNoCurrentValue(bool none) {
    if (none != noCurrentValue_) {
        noCurrentValue_ = none;
        Przerysuj();
    }
}

void TIlxVarkImageSwitch::SetValue1(double value) {
    vvValue1_ = value;
    Przerysuj();
}

void TIlxVarkImageSwitch::SetValue2(double value) {
    vvValue2_ = value;
    Przerysuj();
}

void TIlxVarkImageSwitch::SetValue1Picture(const QPixmap& picture) {
    vvValue1Picture_ = picture;
    Przerysuj();
}

void TIlxVarkImageSwitch::SetValue2Picture(const QPixmap& picture) {
    vvValue2Picture_ = picture;
    Przerysuj();
}
