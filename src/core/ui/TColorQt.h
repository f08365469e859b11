#pragma once

#include "TColorHls.h"

#include <QColor>

#include <cstdint>

/// A program colour (red in the low byte) as Qt's colour type.
[[nodiscard]] inline QColor ToQColor(TColor color) {
    return {static_cast<int>(color & 0xFFu), static_cast<int>((color >> 8) & 0xFFu),
            static_cast<int>((color >> 16) & 0xFFu)};
}

/// Qt's colour as a program colour (red in the low byte); the alpha channel is dropped.
[[nodiscard]] inline TColor ToTColor(const QColor& color) {
    return static_cast<TColor>(color.red()) | (static_cast<TColor>(color.green()) << 8) |
           (static_cast<TColor>(color.blue()) << 16);
}

/// A program colour as 0xRRGGBB, the form the colour chooser speaks, and back.
[[nodiscard]] inline std::uint32_t ToRgb(TColor color) {
    return ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}
[[nodiscard]] inline TColor FromRgb(std::uint32_t rgb) {
    return ToRgb(rgb);
}

#include <QPalette>
#include <QWidget>

/// The colour a control writes its text in (a label's font colour).
[[nodiscard]] inline TColor FontColorOf(const QWidget& control) {
    return ToTColor(control.palette().color(QPalette::WindowText));
}
inline void SetFontColor(QWidget& control, TColor color) {
    QPalette palette = control.palette();
    palette.setColor(QPalette::WindowText, ToQColor(color));
    control.setPalette(palette);
}
