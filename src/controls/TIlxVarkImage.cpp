#include "TIlxVarkImage.h"

#include "TAVirtualVarkScalarParam.h"

TIlxVarkImage::TIlxVarkImage(QWidget* parent) : TIlxVarkPicture(parent) {}

void TIlxVarkImage::Initialize() {
    handler_ = FindScalar(vvParameterNumber_, vvParameterScalarIndex_);
    availability_.Apply(this, vvParameterNumber_, handler_ != nullptr);
    TranslateHint();
}

void TIlxVarkImage::Process() {
    if (handler_ != nullptr && handler_->IsChanged()) {
        Przerysuj();
    }
}

void TIlxVarkImage::Przerysuj() {
    if (handler_ != nullptr) {
        vvParameterValue_ = handler_->GetValueAt(static_cast<unsigned>(vvParameterScalarIndex_));
    }
    ShowPicture(vvParameterValue_ >= vvSwitchValue_ ? vvAbovePicture_ : vvBelowPicture_);
}

void TIlxVarkImage::SetLang(TIlxVarkLangTranslator* translator) {
    vvLangTranslator_ = translator;
    Initialize();
}

void TIlxVarkImage::SetHintTranslate(const std::string& key) {
    vvHintTranslate_ = key;
    if (!key.empty()) {
        Initialize();
    }
}

void TIlxVarkImage::SetParameterNumber(int number) {
    if (number >= 0) {
        vvParameterNumber_ = number;
        Initialize();
        Przerysuj();
    }
}

void TIlxVarkImage::SetParameterScalarIndex(int index) {
    if (index >= 0) {
        vvParameterScalarIndex_ = index;
        Initialize();
        Przerysuj();
    }
}

void TIlxVarkImage::SetValue(double value) {
    if (handler_ != nullptr) {
        handler_->SetValueAt(static_cast<unsigned>(vvParameterScalarIndex_), value);
    }
}

void TIlxVarkImage::SetSwitchValue(double value) {
    vvSwitchValue_ = value;
    Przerysuj();
}

void TIlxVarkImage::SetAbovePicture(const QPixmap& picture) {
    vvAbovePicture_ = picture;
    Przerysuj();
}

void TIlxVarkImage::SetBelowPicture(const QPixmap& picture) {
    vvBelowPicture_ = picture;
    Przerysuj();
}
