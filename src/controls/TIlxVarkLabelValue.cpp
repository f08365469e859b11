#include "TIlxVarkLabelValue.h"

#include "FormatFloat.h"

TIlxVarkLabelValue::TIlxVarkLabelValue(QWidget* parent) : TIlxVarkScalarBound(parent) {}

void TIlxVarkLabelValue::Initialize() {
    LookUpScalar();
    TranslateHint(this, true);
}

void TIlxVarkLabelValue::Przerysuj() {
    TakeParamValue();
    setText(noCurrentValue_ ? QString()
                            : QString::fromStdString(FormatFloat(vvFloatFormat_, vvParameterValue_)));
}

void TIlxVarkLabelValue::SetNoCurrentValue(bool none) {
    if (none != noCurrentValue_) {
        noCurrentValue_ = none;
        Przerysuj();
    }
}

void TIlxVarkLabelValue::SetFloatFormat(const std::string& format) {
    vvFloatFormat_ = format;
    Przerysuj();
}
