#include "TIlxVarkImageSetSwitch.h"

#include "TAVirtualVarkScalarParam.h"

TIlxVarkImageSetSwitch::TIlxVarkImageSetSwitch(QWidget* parent) : TIlxVarkPicture(parent) {}

void TIlxVarkImageSetSwitch::Initialize() {
    handler_ = FindScalar(vvParameterNumber_, vvParameterScalarIndex_);
    availability_.Apply(this, vvParameterNumber_, handler_ != nullptr);
    QString text;
    if (Translation(vvHintTranslate_, text)) {
        setToolTip(text);
    }
}

void TIlxVarkImageSetSwitch::Process() {
    if (handler_ != nullptr && handler_->IsChanged()) {
        Przerysuj();
    }
}

void TIlxVarkImageSetSwitch::Przerysuj() {
    if (handler_ != nullptr) {
        const bool equal = handler_->GetValueAt(static_cast<unsigned>(vvParameterScalarIndex_)) == vvValue_;
        ShowPicture(equal ? vvPictureWhenEqualValue_ : vvPictureWhenNotEqualValue_);
    } else if (vvVirtualVarkSource_ != nullptr) {
        ShowPicture(vvPictureWhenNotEqualValue_);
    }
}

void TIlxVarkImageSetSwitch::OnClickEvent() {
    if (OnClickVV) {
        OnClickVV(this);
    }
    bool allowChange = true;
    if (vvOnValueSet) {
        vvOnValueSet(this, allowChange, vvValue_);
    }
    if (!allowChange) {
        Przerysuj();
        return;
    }
    if (handler_ != nullptr && vvSetValueOnClick_) {
        handler_->SetValueAt(static_cast<unsigned>(vvParameterScalarIndex_), vvValue_);
    }
}

void TIlxVarkImageSetSwitch::SetLang(TIlxVarkLangTranslator* translator) {
    vvLangTranslator_ = translator;
    Initialize();
}

void TIlxVarkImageSetSwitch::SetHintTranslate(const std::string& key) {
    vvHintTranslate_ = key;
    if (!key.empty()) {
        Initialize();
    }
}

void TIlxVarkImageSetSwitch::SetParameterNumber(int number) {
    if (number >= 0) {
        vvParameterNumber_ = number;
        Initialize();
        Przerysuj();
    }
}

void TIlxVarkImageSetSwitch::SetParameterScalarIndex(int index) {
    if (index >= 0) {
        vvParameterScalarIndex_ = index;
        Initialize();
        Przerysuj();
    }
}

void TIlxVarkImageSetSwitch::SetValue(double value) {
    vvValue_ = value;
    Przerysuj();
}

void TIlxVarkImageSetSwitch::SetPictureWhenEqualValue(const QPixmap& picture) {
    vvPictureWhenEqualValue_ = picture;
    Przerysuj();
}

void TIlxVarkImageSetSwitch::SetPictureWhenNotEqualValue(const QPixmap& picture) {
    vvPictureWhenNotEqualValue_ = picture;
    Przerysuj();
}
