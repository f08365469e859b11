/*
 * Draws a key to the three chart axes. Rows asks the chart for titles and colours on each call,
 * and both sizeHint and paintEvent go through it, so nothing is cached and a repaint shows the
 * chart's present values.
 */
#include "TMapChartLegend.h"

#include "TColorQt.h"
#include "TQtMapChart.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QSizePolicy>

#include <algorithm>

// Starts hidden until a caller shows it. The chart is held by reference and must outlive this
// widget.
TMapChartLegend::TMapChartLegend(const TQtMapChart& chart, QWidget* parent) : QWidget(parent), chart_(chart) {
    setObjectName(QStringLiteral("Wykres3DLegenda"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hide();
}

std::array<int, 3> TMapChartLegend::RowTops(int top, int height) {
    // The 10 matches the margin in sizeHint: a font 16 pixels high gives a height of 70, a step of
    // 20 and, from 5, tops at 5, 25 and 45.
    const int step = (height - 10) / 3;
    return {top, top + step, top + 2 * step};
}

std::array<std::pair<QString, QColor>, 3> TMapChartLegend::Rows() const {
    // The depth title takes its colour from this series, or black when the chart lacks it.
    const TMapChartSeries* labels = chart_.FindSeriesByName("Wykres3DOsZLabel");
    return {std::pair{QString::fromStdString(chart_.GetAxisTitle(TMapAxis::Left)),
                      ToQColor(chart_.GetAxisLabelColor(TMapAxis::Left))},
            std::pair{QString::fromStdString(chart_.GetAxisTitle(TMapAxis::Bottom)),
                      ToQColor(chart_.GetAxisLabelColor(TMapAxis::Bottom))},
            std::pair{QString::fromStdString(chart_.GetAxisTitle(TMapAxis::Depth)),
                      ToQColor(labels != nullptr ? labels->GetColor() : 0)}};
}

QSize TMapChartLegend::sizeHint() const {
    int widest = 0;
    for (const auto& [title, colour] : Rows()) {
        widest = std::max(widest, fontMetrics().horizontalAdvance(title));
    }
    // The 35 is 5 before the line, 20 of line, a gap of 5 and 5 to spare after the text.
    return {widest + 35, 3 * (fontMetrics().height() + 4) + 10};
}

void TMapChartLegend::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const int x = 5;
    const std::array<int, 3> tops = RowTops(5, height());
    const std::array<std::pair<QString, QColor>, 3> rows = Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& [title, colour] = rows[i];
        painter.setPen(QPen(colour, 3));
        painter.drawLine(x, tops[i] + 7, x + 20, tops[i] + 7);
        painter.drawText(QRect(x + 25, tops[i], width() - x - 25, fontMetrics().height()),
                         Qt::AlignLeft | Qt::AlignTop, title);
    }
}
