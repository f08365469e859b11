#include "TIlxVarkBitBtn.h"

#include "TAVirtualVark.h"
#include "TAVirtualVarkCommandHandler.h"

TIlxVarkBitBtn::TIlxVarkBitBtn(QWidget* parent) : QPushButton(parent) {
    connect(this, &QPushButton::clicked, this, [this] { OnClickEvent(); });
}

void TIlxVarkBitBtn::Initialize() {
    QString text;
    if (Translation(vvCaptionTranslate_, text)) {
        setText(text);
    }
    if (Translation(vvHintTranslate_, text)) {
        setToolTip(text);
    }
    command_ = nullptr;
    if (TAVirtualVark* model = Model()) {
        if (!model->GetCommandHandler(vvSendCommandNumber_, command_)) {
            command_ = nullptr;
        }
    }
}

void TIlxVarkBitBtn::OnClickEvent() {
    if (vvSendCommandOnClick_ && command_ != nullptr) {
        command_->Execute();
    }
}

void TIlxVarkBitBtn::SetLang(TIlxVarkLangTranslator* translator) {
    vvLangTranslator_ = translator;
    Initialize();
}

void TIlxVarkBitBtn::SetCaptionTranslate(const std::string& key) {
    vvCaptionTranslate_ = key;
    if (!key.empty()) {
        Initialize();
    }
}

void TIlxVarkBitBtn::SetHintTranslate(const std::string& key) {
    vvHintTranslate_ = key;
    if (!key.empty()) {
        Initialize();
    }
}

void TIlxVarkBitBtn::SetSendCommandNumber(int number) {
    vvSendCommandNumber_ = number;
    Initialize();
}
