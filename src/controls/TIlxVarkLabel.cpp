/*
 * Puts translated texts on a label; without a caption translation its text stays.
 */
#include "TIlxVarkLabel.h"

TIlxVarkLabel::TIlxVarkLabel(QWidget* parent) : TIlxVarkBound(parent) {}

void TIlxVarkLabel::Initialize() {
    QString text;
    if (Translation(vvCaptionTranslate_, text)) {
        setText(text);
    }
    if (showHint_) {
        TranslateHint(this);
    }
}
