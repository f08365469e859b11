/*
 * Draws a horizontal percentage bar and turns a left click into a callback. The setters store
 * their value and request a repaint, and paintEvent derives both the bar's width and the text from
 * GetPercentDone, so the two agree. Progress is kept inside the range by both SetProgress and
 * SetRange.
 */
#include "TNiceGauge.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

TNiceGauge::TNiceGauge(QWidget* parent) : QWidget(parent) {}

void TNiceGauge::SetProgress(int progress) {
    progress = std::clamp(progress, minValue_, maxValue_);
    if (progress != progress_) {
        progress_ = progress;
        update();
    }
}

void TNiceGauge::SetRange(int minValue, int maxValue) {
    minValue_ = minValue;
    // A maximum below the minimum is raised to it, because std::clamp needs ordered bounds; the
    // range is then empty.
    maxValue_ = std::max(minValue, maxValue);
    progress_ = std::clamp(progress_, minValue_, maxValue_);
    update();
}

int TNiceGauge::GetPercentDone() const {
    const int span = maxValue_ - minValue_;
    // Integer division drops the fraction, and an empty range gives 0 instead of dividing by zero.
    // In a range of 20..70, progress 45 gives 25 * 100 / 50 = 50.
    return span == 0 ? 0 : (progress_ - minValue_) * 100 / span;
}

void TNiceGauge::SetNoCurrentValue(bool none) {
    if (none != noCurrentValue_) {
        noCurrentValue_ = none;
        update();
    }
}

void TNiceGauge::SetForeColor(const QColor& color) {
    foreColor_ = color;
    update();
}

void TNiceGauge::SetBackColor(const QColor& color) {
    backColor_ = color;
    update();
}

void TNiceGauge::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), backColor_);
    if (noCurrentValue_) {
        return;
    }
    const int filled = width() * GetPercentDone() / 100;
    painter.fillRect(QRect(0, 0, filled, height()), foreColor_);
    const QString text = QString::number(GetPercentDone()) + QLatin1Char('%');
    // The text reads in the back colour over the bar and in the fore colour beside it.
    painter.setClipRect(QRect(0, 0, filled, height()));
    painter.setPen(backColor_);
    painter.drawText(rect(), Qt::AlignCenter, text);
    painter.setClipRect(QRect(filled, 0, width() - filled, height()));
    painter.setPen(foreColor_);
    painter.drawText(rect(), Qt::AlignCenter, text);
}

void TNiceGauge::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // A press that is released outside the gauge does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick) {
        OnClick(this);
    }
}
