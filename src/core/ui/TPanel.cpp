/*
 * Draws a raised frame with a centred caption and sizes the panel to fit it. SetCaption stores the
 * text and asks for a new layout and a repaint; the layout reads the size hints, which WithCaption
 * widens, and paintEvent draws the text.
 */
#include "TPanel.h"

#include <QPainter>

#include <algorithm>

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
}

void TPanel::SetCaption(const QString& caption) {
    if (caption == caption_) {
        return;
    }
    caption_ = caption;
    updateGeometry();
    update();
}

QSize TPanel::WithCaption(QSize size) const {
    if (caption_.isEmpty()) {
        return size;
    }
    // The caption is drawn centred in the contents: room for it and a little air.
    const int need = fontMetrics().size(0, caption_).width() + 2 * frameWidth() + 6;
    // Only the width grows; the height stays as QFrame gave it.
    return {std::max(size.width(), need), size.height()};
}

QSize TPanel::minimumSizeHint() const {
    return WithCaption(QFrame::minimumSizeHint());
}

QSize TPanel::sizeHint() const {
    return WithCaption(QFrame::sizeHint());
}

void TPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (caption_.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignCenter, caption_);
}
