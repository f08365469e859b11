#include "TIlxVarkLabelValue.h"

#include "FormatFloat.h"
#include "TAVirtualVarkScalarParam.h"

TIlxVarkLabelValue::TIlxVarkLabelValue(QWidget* parent) : QLabel(parent) {}

void TIlxVarkLabelValue::Initialize() {
    handler_ = FindScalar(vvParameterNumber_, vvParameterScalarIndex_);
    availability_.Apply(this, vvParameterNumber_, handler_ != nullptr);
    QString text;
    if (!toolTip().isEmpty() && Translation(vvHintTranslate_, text)) {
        setToolTip(text);
    }
}

void TIlxVarkLabelValue::Process() {
    if (handler_ != nullptr && handler_->IsChanged()) {
        Przerysuj();
    }
}

void TIlxVarkLabelValue::Przerysuj() {
    if (handler_ != nullptr) {
        vvParameterValue_ = handler_->GetValueAt(static_cast<unsigned>(vvParameterScalarIndex_));
    }
    setText(QString::fromStdString(FormatFloat(vvFloatFormat_, vvParameterValue_)));
}

void TIlxVarkLabelValue::SetLang(TIlxVarkLangTranslator* translator) {
    vvLangTranslator_ = translator;
    Initialize();
}

void TIlxVarkLabelValue::SetHintTranslate(const std::string& key) {
    vvHintTranslate_ = key;
    if (!key.empty()) {
        Initialize();
    }
}

void TIlxVarkLabelValue::SetParameterNumber(int number) {
    if (number < 0) {
        return;
    }
    vvParameterNumber_ = number;
    Initialize();
    Przerysuj();
}

void TIlxVarkLabelValue::SetParameterScalarIndex(int index) {
    if (index < 0) {
        return;
    }
    vvParameterScalarIndex_ = index;
    Initialize();
    Przerysuj();
}

void TIlxVarkLabelValue::SetValue(double value) {
    if (handler_ != nullptr) {
        handler_->SetValueAt(static_cast<unsigned>(vvParameterScalarIndex_), value);
    }
}

void TIlxVarkLabelValue::SetFloatFormat(const std::string& format) {
    vvFloatFormat_ = format;
    Przerysuj();
}
