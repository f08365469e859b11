/*
 * Paints a circle centred in the widget and schedules a repaint when its brush colour changes or
 * its pen is set.
 */
#include "TShape.h"

#include <QPainter>

#include <algorithm>

TShape::TShape(QWidget* parent) : QWidget(parent) {}

void TShape::SetBrushColor(const QColor& color) {
    if (color != brushColor_) {
        brushColor_ = color;
        update();
    }
}

void TShape::SetPen(const QColor& color, int width) {
    penColor_ = color;
    penWidth_ = width;
    update();
}

void TShape::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(penColor_, penWidth_));
    painter.setBrush(brushColor_);
    // Two pixels stay free for the outline: 20 by 31 gives side 18 at (1, 6). Tiny widgets get
    // side 0.
    const int side = std::max(0, std::min(width(), height()) - 2);
    painter.drawEllipse(QRect((width() - side) / 2, (height() - side) / 2, side, side));
}
