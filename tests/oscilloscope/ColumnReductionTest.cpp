// The series turned into lines on screen: at most four points per pixel column, the
// column's extremes kept, broken at gaps, and only the visible part with one point beyond
// each edge.

#include "OscColumnReduction.h"
#include "TOscSeriesData.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

/// x 0..100 over 10 pixels from the left edge 5, y 0..10 over 100 pixels from the top 0.
TOscPlotMapping TenPixels() {
    // A sample x lands at 5 + x / 10 and a y at (10 - y) * 10, so (33, 9.0) maps to (8.3, 10.0).
    // One pixel column therefore holds ten units of x.
    return {0.0, 100.0, 0.0, 10.0, 5.0, 0.0, 10.0, 100.0};
}

TEST(ColumnReduction, KeepsEachColumnsFirstLowestHighestAndLastValue) {
    TOscSeriesData series;
    for (int i = 0; i < 100; ++i) {
        // Samples 33 and 36 share the column of x 30 to 39, so that column has to keep both
        // extremes besides its first and last value.
        series.Add(i, i == 33 ? 9.0 : (i == 36 ? 1.0 : 5.0));
    }
    TOscPolylines lines;
    ReduceToColumns(series, TenPixels(), lines);
    // A run end is the index one past the run's last point; a single entry equal to the point
    // count means one unbroken line.
    ASSERT_EQ(lines.runEnds, std::vector<std::size_t>{lines.points.size()});
    EXPECT_LE(lines.points.size(), 40u);
    // Screen y grows downwards, so the highest value is the point with the smallest y.
    const auto highest = std::min_element(lines.points.begin(), lines.points.end(),
                                          [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    const auto lowest = std::max_element(lines.points.begin(), lines.points.end(),
                                         [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    EXPECT_DOUBLE_EQ(highest->y(), 10.0) << "9.0 is 10 pixels below the top";
    EXPECT_DOUBLE_EQ(highest->x(), 5.0 + 3.3);
    EXPECT_DOUBLE_EQ(lowest->y(), 90.0);
    EXPECT_LT(highest - lines.points.begin(), lowest - lines.points.begin()) << "in the order they came";
    EXPECT_DOUBLE_EQ(lines.points.front().x(), 5.0);
    EXPECT_DOUBLE_EQ(lines.points.back().x(), 5.0 + 9.9);
}

TEST(ColumnReduction, AGapBreaksTheLine) {
    TOscSeriesData series;
    for (int i = 0; i < 10; ++i) {
        if (i == 4 || i == 5) {
            series.AddGap(i * 10.0, 0.0);
        } else {
            series.Add(i * 10.0, 1.0);
        }
    }
    TOscPolylines lines;
    ReduceToColumns(series, TenPixels(), lines);
    // Samples 0 to 3 end the first run at 4 and samples 6 to 9 the second at 8: gaps add no
    // points, and two in a row make no empty run.
    EXPECT_EQ(lines.runEnds, (std::vector<std::size_t>{4, 8}));
}

TEST(ColumnReduction, DrawsTheVisibleWindowWithOnePointBeyondEachEdge) {
    TOscSeriesData series;
    for (int i = 0; i < 1000; ++i) {
        series.Add(i, 1.0);
    }
    TOscPlotMapping mapping = TenPixels();
    // The window is again 100 units over 10 pixels, so one sample is 0.1 pixel.
    mapping.xMin = 500.0;
    mapping.xMax = 600.0;
    TOscPolylines lines;
    ReduceToColumns(series, mapping, lines);
    ASSERT_FALSE(lines.points.empty());
    EXPECT_DOUBLE_EQ(lines.points.front().x(), 5.0 - 0.1) << "x 499, just left of the plot";
    EXPECT_DOUBLE_EQ(lines.points.back().x(), 5.0 + 10.1) << "x 601, just right of it";
    // Ten visible columns and one beyond each edge, four points at most in each.
    EXPECT_LE(lines.points.size(), 4u * 12u);

    // The same output object is passed again, so points and run ends of the call before must be
    // cleared even for an empty series.
    ReduceToColumns(TOscSeriesData(), mapping, lines);
    EXPECT_TRUE(lines.points.empty());
    EXPECT_TRUE(lines.runEnds.empty());
}

} // namespace
