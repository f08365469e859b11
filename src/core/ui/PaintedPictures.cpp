/*
 * Paints small pixmaps over a transparent ground, so that what lies behind shows around the shape.
 * Each call returns a new pixmap.
 */
#include "PaintedPictures.h"

#include <QPainter>

QPixmap InjectorPicture(const QColor& body) {
    QPixmap picture(17, 24);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    // Connector, body and nozzle from the top down.
    painter.setBrush(Qt::darkGray);
    // Half-pixel edges put the one-pixel outline on whole pixels: a line at 5.5 covers 5 to 6.
    painter.drawRect(QRectF(5.5, 0.5, 6, 4));
    painter.setBrush(body);
    painter.drawRoundedRect(QRectF(2.5, 4.5, 12, 13), 3, 3);
    painter.setBrush(Qt::darkGray);
    painter.drawRect(QRectF(6.5, 17.5, 4, 6));
    return picture;
}

QPixmap LampPicture(const QColor& color, QSize size) {
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color.darker(200), 1));
    painter.setBrush(color);
    // A width of 16 spans 0.5 to 15.5, so the outline stays inside.
    painter.drawEllipse(QRectF(0.5, 0.5, size.width() - 1.0, size.height() - 1.0));
    return picture;
}
