#pragma once

#include <QFont>

/// The font made bold at a size in pixels, as the adaptation windows draw their texts.
inline QFont BoldPixels(QFont font, int pixels) {
    font.setBold(true);
    font.setPixelSize(pixels);
    return font;
}
