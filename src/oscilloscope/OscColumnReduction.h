#pragma once

#include <QPointF>

#include <cstddef>
#include <vector>

class TOscSeriesData;

/// Where the chart's plot area lies on screen and which part of the axes it shows.
struct TOscPlotMapping {
    double xMin = 0.0;
    double xMax = 1.0;
    double yMin = 0.0;
    double yMax = 1.0;
    double left = 0.0;
    double top = 0.0;
    double width = 1.0;
    double height = 1.0;
};

/// A series as lines on screen: the points of every unbroken run, one after the other, and
/// where each run ends.
struct TOscPolylines {
    std::vector<QPointF> points;
    std::vector<std::size_t> runEnds;
    void Clear() {
        points.clear();
        runEnds.clear();
    }
};

/// The visible part of the series (and one point beyond each edge, so that the line
/// reaches the edges) reduced to at most four points per pixel column: the column's first,
/// lowest, highest and last value, in the order they came. A gap ends a run; what is drawn
/// looks the same as all the points drawn, whatever the length of the recording.
void ReduceToColumns(const TOscSeriesData& series, const TOscPlotMapping& mapping, TOscPolylines& out);
