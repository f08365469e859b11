#include "TIlxVarkLabel.h"

TIlxVarkLabel::TIlxVarkLabel(QWidget* parent) : QLabel(parent) {}

void TIlxVarkLabel::Initialize() {
    QString text;
    if (Translation(vvCaptionTranslate_, text)) {
        setText(text);
    }
    if (showHint_ && Translation(vvHintTranslate_, text)) {
        setToolTip(text);
    }
}

void TIlxVarkLabel::SetLang(TIlxVarkLangTranslator* translator) {
    vvLangTranslator_ = translator;
    Initialize();
}

void TIlxVarkLabel::SetCaptionTranslate(const std::string& key) {
    vvCaptionTranslate_ = key;
    if (!key.empty()) {
        Initialize();
    }
}

void TIlxVarkLabel::SetHintTranslate(const std::string& key) {
    vvHintTranslate_ = key;
    if (!key.empty()) {
        Initialize();
    }
}
