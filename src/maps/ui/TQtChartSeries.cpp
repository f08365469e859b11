/*
 * Passes the chart's series calls straight on to a Qt Charts series, translating colours between
 * `TColor` and `QColor`. Points, colours and visibility are kept in the Qt series alone, so its
 * signals report every change made here. Where points and lines need different handling, the type
 * of the Qt series decides.
 */
#include "TQtChartSeries.h"

#include "TColorQt.h"

#include <QList>
#include <QPen>
#include <QPointF>
#include <QScatterSeries>
#include <QXYSeries>

void TQtChartSeries::SetActive(bool active) {
    series_->setVisible(active);
}
bool TQtChartSeries::IsActive() const {
    return series_->isVisible();
}
void TQtChartSeries::Clear() {
    series_->clear();
}
void TQtChartSeries::AddXY(double x, double y) {
    series_->append(x, y);
}
int TQtChartSeries::GetCount() const {
    return static_cast<int>(series_->count());
}
double TQtChartSeries::GetX(int index) const {
    // The index must lie from 0 to `GetCount() - 1`; nothing here checks it.
    return series_->at(index).x();
}
double TQtChartSeries::GetY(int index) const {
    return series_->at(index).y();
}
void TQtChartSeries::SetXY(int index, double x, double y) {
    series_->replace(index, x, y);
}
void TQtChartSeries::SetPoints(const std::vector<std::pair<double, double>>& points) {
    QList<QPointF> all;
    all.reserve(static_cast<qsizetype>(points.size()));
    for (const auto& [x, y] : points) {
        all.append(QPointF(x, y));
    }
    // Replacing the whole list signals once, where `AddXY` signals for each point; an empty vector
    // empties the series.
    series_->replace(all);
}
void TQtChartSeries::SetColor(TColor color) {
    series_->setColor(ToQColor(color));
    // A scatter marker's border has a colour apart from its fill, so both are set.
    if (auto* points = qobject_cast<QScatterSeries*>(series_)) {
        points->setBorderColor(ToQColor(color));
    }
}
TColor TQtChartSeries::GetColor() const {
    return ToTColor(series_->color());
}
void TQtChartSeries::SetMarksVisible(bool visible) {
    series_->setPointLabelsVisible(visible);
}
bool TQtChartSeries::GetMarksVisible() const {
    return series_->pointLabelsVisible();
}
TColor TQtChartSeries::GetLinePenColor() const {
    return ToTColor(series_->pen().color());
}
void TQtChartSeries::SetLinePenColor(TColor color) {
    // `pen()` gives a copy, which has to be set back; its width and style are kept.
    QPen pen = series_->pen();
    pen.setColor(ToQColor(color));
    series_->setPen(pen);
}
void TQtChartSeries::SetSize(double size) {
    if (auto* points = qobject_cast<QScatterSeries*>(series_)) {
        points->setMarkerSize(size);
    } else {
        QPen pen = series_->pen();
        pen.setWidthF(size);
        series_->setPen(pen);
    }
}
