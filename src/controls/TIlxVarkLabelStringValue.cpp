/*
 * Shows a parameter's text through two handlers found under one number: one gives the text, the
 * other tells when to redraw.
 */
#include "TIlxVarkLabelStringValue.h"

#include "TAVirtualVark.h"
#include "TAVirtualVarkParamHandler.h"
#include "TAVirtualVarkParamWithString.h"

TIlxVarkLabelStringValue::TIlxVarkLabelStringValue(QWidget* parent) : TIlxVarkBound(parent) {}

void TIlxVarkLabelStringValue::Initialize() {
    CountLookup();
    // Cleared first, so no pointer of an earlier lookup remains when there is no model.
    textHandler_ = nullptr;
    changeHandler_ = nullptr;
    if (TAVirtualVark* model = Model()) {
        if (!model->GetParamHandler(vvParameterNumber_, changeHandler_)) {
            changeHandler_ = nullptr;
        }
        if (!model->GetParamWithString(vvParameterNumber_, textHandler_)) {
            textHandler_ = nullptr;
        }
    }
    // Availability follows the text handler alone; a parameter found only by the change lookup
    // counts as unavailable.
    availability_.Apply(this, vvParameterNumber_, textHandler_ != nullptr);
    TranslateHint(this, true);
}

void TIlxVarkLabelStringValue::Process() {
    if (changeHandler_ != nullptr && changeHandler_->IsChanged()) {
        Przerysuj();
    }
}

void TIlxVarkLabelStringValue::Redraw() {
    if (changeHandler_ != nullptr) {
        Przerysuj();
    }
}

void TIlxVarkLabelStringValue::Przerysuj() {
    if (textHandler_ != nullptr) {
        setText(QString::fromStdString(textHandler_->GetValueText()));
    }
}

void TIlxVarkLabelStringValue::SetParameterNumber(int number) {
    if (number >= 0) {
        vvParameterNumber_ = number;
        Initialize();
        // `Initialize` only looks the handlers up; without this the former text would stay until
        // the next redraw.
        Przerysuj();
    }
}
