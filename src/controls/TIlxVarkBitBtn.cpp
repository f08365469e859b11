/*
 * Connects the button's click to a command looked up in the model. Initialize has to run again
 * after the model changes, because the command pointer is kept between clicks.
 */
#include "TIlxVarkBitBtn.h"

#include "TAVirtualVark.h"
#include "TAVirtualVarkCommandHandler.h"

TIlxVarkBitBtn::TIlxVarkBitBtn(QWidget* parent) : TIlxVarkBound(parent) {
    connect(this, &QPushButton::clicked, this, [this] { OnClickEvent(); });
}

void TIlxVarkBitBtn::Initialize() {
    QString text;
    if (Translation(vvCaptionTranslate_, text)) {
        setText(text);
    }
    TranslateHint(this);
    command_ = nullptr;
    if (TAVirtualVark* model = Model()) {
        // A failed lookup resets the pointer, whatever the call left in it.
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

void TIlxVarkBitBtn::SetSendCommandNumber(int number) {
    vvSendCommandNumber_ = number;
    Initialize();
}
