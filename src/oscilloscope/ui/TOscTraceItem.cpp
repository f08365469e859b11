#include "TOscTraceItem.h"

#include "OscKeeperTable.h"
#include "OscTraceStyles.h"
#include "TColorQt.h"
#include "TOscyloskopCore.h"

#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>

namespace {

const QColor kStaleTraceColor(160, 160, 160);

} // namespace

TOscTraceItem::TOscTraceItem(const TOscyloskopCore& view, QChart* chart) : view_(view), chart_(chart) {
    for (const TOscTraceStyle& style : OscTraceStyles()) {
        TTrace trace;
        trace.keeper = OscKeeperIndexOfSeries(style.series);
        trace.pen = QPen(Qt::black, style.width, style.style, style.flatCap ? Qt::FlatCap : Qt::RoundCap,
                         Qt::RoundJoin);
        trace.visible = style.visible;
        traces_.push_back(std::move(trace));
    }
    area_ = chart_->plotArea();
}

TOscPlotMapping TOscTraceItem::Mapping() const {
    TOscPlotMapping mapping;
    const QList<QAbstractAxis*> bottom = chart_->axes(Qt::Horizontal);
    const QList<QAbstractAxis*> left = chart_->axes(Qt::Vertical);
    if (!bottom.isEmpty() && !left.isEmpty()) {
        const auto* x = static_cast<const QValueAxis*>(bottom.first());
        const auto* y = static_cast<const QValueAxis*>(left.first());
        mapping.xMin = x->min();
        mapping.xMax = x->max();
        mapping.yMin = y->min();
        mapping.yMax = y->max();
    }
    mapping.left = area_.left();
    mapping.top = area_.top();
    mapping.width = area_.width();
    mapping.height = area_.height();
    return mapping;
}

bool TOscTraceItem::IsPainted(const TTrace& trace) const {
    return trace.visible && view_.SeriesAt(trace.keeper).IsActive();
}

bool TOscTraceItem::IsSeen() const {
    if (scene() == nullptr) {
        return false;
    }
    const QList<QGraphicsView*> views = scene()->views();
    return std::any_of(views.begin(), views.end(),
                       [](const QGraphicsView* view) { return view->isVisible(); });
}

void TOscTraceItem::MarkStale() {
    const QRectF area = chart_->plotArea();
    if (area != area_) {
        prepareGeometryChange();
        area_ = area;
    }
    stale_ = true;
}

void TOscTraceItem::Rebuild() {
    MarkStale();
    // Live samples come every tick, also while the chart is on a hidden page: the lines
    // nobody sees wait until it is shown.
    if (!IsSeen()) {
        return;
    }
    BuildLines();
    update();
}

void TOscTraceItem::RebuildIfStale() {
    if (stale_) {
        Rebuild();
    }
}

void TOscTraceItem::BuildLines() {
    stale_ = false;
    ++builds_;
    const TOscPlotMapping mapping = Mapping();
    for (TTrace& trace : traces_) {
        // A trace that is not drawn keeps no lines; showing it rebuilds them.
        if (IsPainted(trace)) {
            ReduceToColumns(view_.SeriesAt(trace.keeper), mapping, trace.lines);
        } else {
            trace.lines.Clear();
        }
    }
}

QRectF TOscTraceItem::boundingRect() const {
    return area_;
}

QColor TOscTraceItem::PenColor(const TTrace& trace) const {
    // Live traces that the link no longer feeds are drawn in grey: they show what was, not
    // an engine that runs now.
    return view_.IsLiveTraceCurrent() ? ToQColor(view_.SeriesAt(trace.keeper).GetColor()) : kStaleTraceColor;
}

void TOscTraceItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/,
                          QWidget* /*widget*/) {
    // Painted without being seen (a window rendered into an image): never stale lines. The
    // area is kept current while stale, so only the lines are built.
    if (stale_) {
        BuildLines();
    }
    painter->setClipRect(area_);
    for (TTrace& trace : traces_) {
        if (!IsPainted(trace)) {
            continue;
        }
        trace.pen.setColor(PenColor(trace));
        painter->setPen(trace.pen);
        std::size_t start = 0;
        for (const std::size_t end : trace.lines.runEnds) {
            painter->drawPolyline(trace.lines.points.data() + start, static_cast<int>(end - start));
            start = end;
        }
    }
}
