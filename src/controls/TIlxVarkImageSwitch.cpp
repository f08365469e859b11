#include "TIlxVarkImageSwitch.h"

#include "TAVirtualVarkScalarParam.h"

TIlxVarkImageSwitch::TIlxVarkImageSwitch(QWidget* parent) : TIlxVarkPicture(parent) {}

void TIlxVarkImageSwitch::Initialize() {
    handler_ = FindScalar(vvParameterNumber_, vvParameterScalarIndex_);
    availability_.Apply(this, vvParameterNumber_, handler_ != nullptr);
    QString text;
    if (Translation(vvHintTranslate_, text)) {
        setToolTip(text);
    }
}

void TIlxVarkImageSwitch::Process() {
    if (handler_ != nullptr && handler_->IsChanged()) {
        Przerysuj();
    }
}

void TIlxVarkImageSwitch::Przerysuj() {
    if (handler_ != nullptr) {
        vvParameterValue_ = handler_->GetValueAt(static_cast<unsigned>(vvParameterScalarIndex_));
    }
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
    if (handler_ == nullptr) {
        return;
    }
    const double current = handler_->GetValueAt(static_cast<unsigned>(vvParameterScalarIndex_));
    double newValue = 0;
    if (current == vvValue1_) {
        newValue = vvValue2_;
    } else if (current == vvValue2_) {
        newValue = vvValue1_;
    } else {
        // A value the switch does not know: which one the user meant cannot be told.
        return;
    }
    bool allowChange = true;
    if (vvOnValueSet) {
        vvOnValueSet(this, allowChange, newValue);
    }
    if (!allowChange) {
        Przerysuj();
        return;
    }
    SetValue(newValue);
}

void TIlxVarkImageSwitch::SetLang(TIlxVarkLangTranslator* translator) {
    vvLangTranslator_ = translator;
    Initialize();
}

void TIlxVarkImageSwitch::SetHintTranslate(const std::string& key) {
    vvHintTranslate_ = key;
    if (!key.empty()) {
        Initialize();
    }
}

void TIlxVarkImageSwitch::SetParameterNumber(int number) {
    if (number >= 0) {
        vvParameterNumber_ = number;
        Initialize();
        Przerysuj();
    }
}

void TIlxVarkImageSwitch::SetParameterScalarIndex(int index) {
    if (index >= 0) {
        vvParameterScalarIndex_ = index;
        Initialize();
        Przerysuj();
    }
}

void TIlxVarkImageSwitch::SetValue(double value) {
    if (handler_ != nullptr) {
        handler_->SetValueAt(static_cast<unsigned>(vvParameterScalarIndex_), value);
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
