#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>

/// The pictures of the indicator column and the switch panel, painted rather than loaded.

/// A gas injector seen from the side, its body in the colour (17 x 24).
[[nodiscard]] QPixmap InjectorPicture(const QColor& body);
/// A round lamp of the switch panel filling the size, lit or dark in the colour.
[[nodiscard]] QPixmap LampPicture(const QColor& color, QSize size);
