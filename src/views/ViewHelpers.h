#pragma once

#include "TAVirtualVark.h"

#include <QFont>
#include <QWidget>

class TAVirtualVarkScalarParam;

/// The scalar parameter of the number; null without a model or without the parameter.
[[nodiscard]] inline TAVirtualVarkScalarParam* ScalarParamOf(TAVirtualVark* model, int number) {
    TAVirtualVarkScalarParam* param = nullptr;
    if (model == nullptr || !model->GetScalarParam(number, param)) {
        return nullptr;
    }
    return param;
}

/// The control's font, bold and of this height in pixels.
[[nodiscard]] inline QFont BoldFont(const QWidget& control, int pixels) {
    QFont font = control.font();
    font.setBold(true);
    font.setPixelSize(pixels);
    return font;
}
