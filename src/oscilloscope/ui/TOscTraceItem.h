#pragma once

#include "OscColumnReduction.h"

#include <QGraphicsItem>
#include <QPen>

#include <vector>

class QChart;
class TOscyloskopCore;

/// The 49 series of the oscilloscope painted over the chart's plot area. The series keep
/// their points; this item turns only the visible window into lines, at most four points
/// per pixel column, broken at gaps. The lines are rebuilt once per change of the points
/// or of the axes, and painted from what was built. While no view shows the chart a change
/// only marks them stale: they are built when it is seen again, before they are painted.
class TOscTraceItem : public QGraphicsItem {
public:
    struct TTrace {
        int keeper = 0;
        QPen pen;
        bool visible = true;
        TOscPolylines lines;
    };

    TOscTraceItem(const TOscyloskopCore& view, QChart* chart);

    /// The lines of every series anew, from the points and the current axes; only marked
    /// stale while no view shows the chart.
    void Rebuild();
    /// The lines no longer match the points or the axes: they are built when next painted or
    /// rebuilt.
    void MarkStale();
    /// The chart is seen again: the lines that went stale meanwhile are built.
    void RebuildIfStale();
    /// How often the lines were built.
    [[nodiscard]] int Builds() const { return builds_; }
    /// The traces in the chart's order.
    [[nodiscard]] const std::vector<TTrace>& Traces() const { return traces_; }
    /// Whether the trace of that keeper is painted now (shown and with a visible line).
    [[nodiscard]] bool IsPainted(const TTrace& trace) const;
    /// The colour the trace is painted in: its series' colour, grey while the live traces
    /// are not current.
    [[nodiscard]] QColor PenColor(const TTrace& trace) const;

    /// Some view shows the chart.
    [[nodiscard]] bool IsSeen() const;

    [[nodiscard]] QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    [[nodiscard]] TOscPlotMapping Mapping() const;
    void BuildLines();

    const TOscyloskopCore& view_;
    QChart* chart_;
    std::vector<TTrace> traces_;
    QRectF area_;
    bool stale_ = false;
    int builds_ = 0;
};
