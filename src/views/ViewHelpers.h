#pragma once

#include "ScalarParamOf.h"

#include <QFont>
#include <QWidget>

/// The control's font, bold and of this height in pixels.
[[nodiscard]] inline QFont BoldFont(const QWidget& control, int pixels) {
    QFont font = control.font();
    font.setBold(true);
    font.setPixelSize(pixels);
    return font;
}
