/*
 * Turns the visible part of a series into screen polylines with few points per pixel column.
 * ReduceToColumns checks the ranges and picks the reader for the y values; Reduce then walks the
 * samples once, gathering them in a TColumn that is flushed when the column changes, at a gap and
 * at the end. Samples must come in ascending x order, since a column is closed as soon as another
 * begins.
 */
#include "OscColumnReduction.h"

#include "TOscSeriesData.h"

#include <algorithm>
#include <cmath>

namespace {

/// The points of one pixel column gathered so far.
class TColumn {
public:
    void Start(std::size_t index, double y, double column) {
        first_ = last_ = low_ = high_ = index;
        lowY_ = highY_ = y;
        column_ = column;
        open_ = true;
    }
    void Take(std::size_t index, double y) {
        last_ = index;
        // Strict comparisons keep the earliest of equal values.
        if (y < lowY_) {
            lowY_ = y;
            low_ = index;
        }
        if (y > highY_) {
            highY_ = y;
            high_ = index;
        }
    }
    [[nodiscard]] bool IsOpen() const { return open_; }
    [[nodiscard]] double Column() const { return column_; }
    /// The column's points in the order they came, each once.
    template <class TAdd> void Flush(TAdd addPoint) {
        if (!open_) {
            return;
        }
        open_ = false;
        // These indices never descend, so comparing with the previous one is enough to drop
        // repeats. For samples 10 to 14 with values 3, 9, 1, 5, 4 the lowest is 12 and the highest
        // 11, giving 10, 11, 12, 14; a single sample gives one point.
        std::size_t order[4] = {first_, std::min(low_, high_), std::max(low_, high_), last_};
        std::size_t previous = order[0];
        addPoint(previous);
        for (int k = 1; k < 4; ++k) {
            if (order[k] != previous) {
                previous = order[k];
                addPoint(previous);
            }
        }
    }

private:
    std::size_t first_ = 0;
    std::size_t last_ = 0;
    std::size_t low_ = 0;
    std::size_t high_ = 0;
    double lowY_ = 0.0;
    double highY_ = 0.0;
    double column_ = 0.0;
    bool open_ = false;
};

} // namespace

namespace {

/// `ReduceToColumns` with the y values read by ys (index to y).
template <class TYReader>
void Reduce(const TOscSeriesData::TXs& xs, TYReader ys, std::span<const std::uint8_t> gaps,
            const TOscPlotMapping& mapping, TOscPolylines& out) {
    std::size_t from = xs.LowerBound(mapping.xMin);
    std::size_t to = xs.UpperBound(mapping.xMax);
    // Widens the range by one sample on each side, held within the series, so that lines run on to
    // the plot's edges.
    from = from > 0 ? from - 1 : 0;
    to = std::min(xs.size(), to + 1);

    // The caller has turned away empty and reversed ranges, so neither divisor is zero.
    const double xScale = mapping.width / (mapping.xMax - mapping.xMin);
    const double yScale = mapping.height / (mapping.yMax - mapping.yMin);
    const auto px = [&](std::size_t i) { return mapping.left + (xs[i] - mapping.xMin) * xScale; };
    const auto addPoint = [&](std::size_t i) {
        // Screen y grows downwards, so yMax lands on top: with a range of 0 to 10 over 100 pixels,
        // the value 7 lies 30 below it.
        out.points.emplace_back(px(i), mapping.top + (mapping.yMax - ys(i)) * yScale);
    };
    std::size_t runStart = 0;
    const auto endRun = [&] {
        // Leading or successive gaps add no points and so record no empty run. Each stored end is
        // exclusive.
        if (out.points.size() > runStart) {
            out.runEnds.push_back(out.points.size());
        }
        runStart = out.points.size();
    };

    TColumn column;
    for (std::size_t i = from; i < to; ++i) {
        if (gaps[i] != 0) {
            // Flushing has to come before endRun, or the column's points would fall into the next
            // run. The gap sample itself is not drawn.
            column.Flush(addPoint);
            endRun();
            continue;
        }
        // Rounding down also holds left of zero: -0.5 belongs to column -1, where a cast would put
        // it in column 0.
        const double at = std::floor(px(i));
        if (column.IsOpen() && at == column.Column()) {
            column.Take(i, ys(i));
        } else {
            column.Flush(addPoint);
            column.Start(i, ys(i), at);
        }
    }
    // The last column is still open when the loop ends.
    column.Flush(addPoint);
    endRun();
}

} // namespace

void ReduceToColumns(const TOscSeriesData& series, const TOscPlotMapping& mapping, TOscPolylines& out) {
    // Cleared before the checks, so an early return leaves no lines from a former call.
    out.Clear();
    const TOscSeriesData::TXs xs = series.Xs();
    if (xs.empty() || mapping.xMax <= mapping.xMin || mapping.yMax <= mapping.yMin) {
        return;
    }
    // The way the values are kept is asked once for the series, not at every point.
    series.Ys().Visit([&](auto ys) { Reduce(xs, ys, series.Gaps(), mapping, out); });
}
