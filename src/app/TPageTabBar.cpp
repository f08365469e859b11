/*
 * Paints the page buttons as flat coloured rectangles and lets the user change page only while
 * ChangeAllowed() agrees. Mouse, key and wheel events each ask it first and reach QTabBar only on
 * a yes. A page change made by code does not pass this check.
 */
#include "TPageTabBar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

TPageTabBar::TPageTabBar(QWidget* parent) : QTabBar(parent) {
    setDrawBase(false);
    setExpanding(false);
    setFocusPolicy(Qt::NoFocus);
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(13);
    setFont(bold);
}

QSize TPageTabBar::tabSizeHint(int index) const {
    const int textWidth = fontMetrics().horizontalAdvance(tabText(index));
    // Room enough around the caption for all five pages and the two buttons beside them at
    // the program's own window width.
    return {textWidth + 14, kTabHeight};
}

void TPageTabBar::DrawCentredText(QPainter& painter, const QString& text, const QRect& rect) {
    const QFontMetrics metrics = painter.fontMetrics();
    // Each half is a whole-number division, as the page buttons were always drawn.
    const int x = rect.left() + (rect.width() - metrics.horizontalAdvance(text)) / 2;
    // In a rectangle 25 pixels high, text 20 high starts 2 pixels down; drawText takes the
    // baseline, hence the ascent added below.
    const int y = rect.top() + (rect.height() - metrics.height()) / 2;
    painter.save();
    // A caption wider than its button starts left of it, so the clip cuts both ends.
    painter.setClipRect(rect);
    painter.drawText(QPoint(x, y + metrics.ascent()), text);
    painter.restore();
}

void TPageTabBar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setFont(font());
    for (int i = 0; i < count(); ++i) {
        const QRect rect = tabRect(i);
        const QColor colour = TabColour ? TabColour(i) : palette().color(QPalette::Window);
        painter.fillRect(rect, colour);
        painter.setPen(palette().color(QPalette::Mid));
        // The outline reaches one pixel past the given size, so the rectangle is shrunk to stay
        // inside the tab.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        painter.setPen(palette().color(QPalette::ButtonText));
        DrawCentredText(painter, tabText(i), rect);
    }
}

void TPageTabBar::mousePressEvent(QMouseEvent* event) {
    if (!ChangeAllowed()) {
        // Accepting ends the refused press here; an ignored one would go on to the parent widget.
        event->accept();
        return;
    }
    QTabBar::mousePressEvent(event);
}

void TPageTabBar::keyPressEvent(QKeyEvent* event) {
    if (!ChangeAllowed()) {
        event->accept();
        return;
    }
    QTabBar::keyPressEvent(event);
}

void TPageTabBar::wheelEvent(QWheelEvent* event) {
    if (!ChangeAllowed()) {
        event->accept();
        return;
    }
    QTabBar::wheelEvent(event);
}
