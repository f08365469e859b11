// Greying chart series and a colour table, and bringing their colours back.

#include "T3DChartSeriesObiektSzarujacy.h"
#include "T3DChartSeriesObiektSzarujacyPrzezValueColor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test hands in-memory fakes to a greying object, calls Deactivate and Activate, and reads
// the colours back from the fakes. The palette and point-series object takes its colours to
// restore when SetSeries is called and again at a Deactivate that finds it active. The per-point
// object saves only at Deactivate. Both must ignore a second Deactivate, or the greys would
// replace the saved colours.
constexpr TColor kRed = 0x0000FF;
constexpr TColor kGreen = 0x00FF00;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kWhite = 0xFFFFFF;
// The multiplication copies the level into all three colour bytes: 76 is 0x4C and gives 0x4C4C4C.
// Levels must stay within 0 to 255, or they carry into the next byte.
constexpr TColor Grey(unsigned level) {
    return level * 0x010101u;
}

struct FakePointSeries : TPoint3DSeriesColors {
    TColor series = kRed;
    TColor line = kBlue;
    TColor GetSeriesColor() const override { return series; }
    void SetSeriesColor(TColor c) override { series = c; }
    TColor GetLinePenColor() const override { return line; }
    void SetLinePenColor(TColor c) override { line = c; }
};

// Implements both the palette and the per-point interface, so a test can show that the per-point
// object leaves the palette alone. The at() calls throw on an index outside the points.
struct FakeSurfaceSeries : TSurfaceSeriesColors, TValueColorSeries {
    TColor start = kRed;
    TColor mid = kGreen;
    TColor end = kBlue;
    std::vector<TColor> points;
    TColor GetStartColor() const override { return start; }
    void SetStartColor(TColor c) override { start = c; }
    TColor GetMidColor() const override { return mid; }
    void SetMidColor(TColor c) override { mid = c; }
    TColor GetEndColor() const override { return end; }
    void SetEndColor(TColor c) override { end = c; }
    int GetCount() const override { return static_cast<int>(points.size()); }
    TColor GetValueColor(int i) const override { return points.at(static_cast<unsigned>(i)); }
    void SetValueColor(int i, TColor c) override { points.at(static_cast<unsigned>(i)) = c; }
};

TEST(Greying, GreyOfAColour) {
    const struct {
        TColor color;
        // The expected greys follow from weights of 0.3 red, 0.6 green and 0.1 blue with the
        // fraction cut off: red 76.5 gives 76, blue 25.5 gives 25.
        TColor grey;
    } cases[] = {{kRed, Grey(76)},       {kBlue, Grey(25)},   {0, 0}, {kGreen, Grey(153)}, {kWhite, kWhite},
                 {Grey(100), Grey(100)}, {0x102030, Grey(35)}}; // red 48, green 32, blue 16: 35.2
    T3DChartSeriesObiektSzarujacy greying;
    for (const auto& c : cases) {
        EXPECT_EQ(greying.GreyOf(c.color), c.grey) << std::hex << c.color;
    }
}

TEST(Greying, PointSeriesIsGreyedOnceAndRestored) {
    FakePointSeries series;
    T3DChartSeriesObiektSzarujacy greying;
    greying.SetSeries(&series);
    greying.Deactivate();
    EXPECT_FALSE(greying.IsActive());
    EXPECT_EQ(series.series, Grey(76));
    EXPECT_EQ(series.line, Grey(25));
    greying.Deactivate(); // must not take the greys as the colours to restore
    greying.Activate();
    EXPECT_TRUE(greying.IsActive());
    EXPECT_EQ(series.series, kRed);
    EXPECT_EQ(series.line, kBlue);

    // A recoloured series is greyed with its new colours.
    series.series = kGreen;
    // This Deactivate follows an Activate, so it has to save anew; the red saved in the first
    // round would otherwise come back instead of green.
    greying.Deactivate();
    EXPECT_EQ(series.series, Grey(153));
    greying.Activate();
    EXPECT_EQ(series.series, kGreen);
}

TEST(Greying, SurfacePaletteIsGreyedAndRestored) {
    FakeSurfaceSeries series;
    T3DChartSeriesObiektSzarujacy greying;
    greying.SetSeries(&series);
    series.start = kWhite; // changed after SetSeries: an Activate now puts back what SetSeries saw
    greying.Activate();
    EXPECT_EQ(series.start, kRed);
    greying.Deactivate();
    EXPECT_EQ(series.start, Grey(76));
    EXPECT_EQ(series.mid, Grey(153));
    EXPECT_EQ(series.end, Grey(25));
    greying.Activate();
    EXPECT_EQ(series.mid, kGreen);
    EXPECT_EQ(series.end, kBlue);

    T3DChartSeriesObiektSzarujacy none; // no series: nothing to do, nothing breaks
    none.SetSeries(nullptr);
    none.Deactivate();
    none.Activate();
    EXPECT_TRUE(none.IsActive());
}

class PerPointGreying : public testing::Test {
protected:
    PerPointGreying() {
        series.points = {kRed, kBlue, kWhite};
        greying.SetSeries(&series);
        greying.SetColorTable(&table);
    }
    // The series and the table are declared before the greying object that points to them, so they
    // are destroyed after it.
    FakeSurfaceSeries series;
    TColorTable table{kGreen, kRed};
    T3DChartSeriesObiektSzarujacyPrzezValueColor greying;
};

TEST_F(PerPointGreying, PointsAndTableAreGreyedAndRestored) {
    greying.Deactivate();
    greying.Deactivate();
    EXPECT_FALSE(greying.IsActive());
    EXPECT_EQ(series.points, (std::vector<TColor>{Grey(76), Grey(25), kWhite}));
    EXPECT_EQ(table, (TColorTable{Grey(153), Grey(76)}));
    EXPECT_EQ(series.start, kRed); // the palette is not this object's
    greying.Activate();
    EXPECT_TRUE(greying.IsActive());
    EXPECT_EQ(series.points, (std::vector<TColor>{kRed, kBlue, kWhite}));
    EXPECT_EQ(table, (TColorTable{kGreen, kRed}));
}

TEST_F(PerPointGreying, NothingIsRestoredBeforeAnythingWasSaved) {
    // Red was here when SetSeries ran, so green surviving the Activate shows that SetSeries saved
    // nothing.
    series.points[0] = kGreen;
    greying.Activate();
    EXPECT_TRUE(greying.IsActive());
    EXPECT_EQ(series.points[0], kGreen);
}

TEST_F(PerPointGreying, ASeriesOrTableThatChangedSizeKeepsItsColours) {
    greying.Deactivate();
    // Three colours were saved and the series now has four points, so none is put back. The table
    // is judged by its own size and still gets its two colours.
    series.points.push_back(kRed); // a point added while greyed
    greying.Activate();
    EXPECT_TRUE(greying.IsActive());
    EXPECT_EQ(series.points, (std::vector<TColor>{Grey(76), Grey(25), kWhite, kRed}));
    EXPECT_EQ(table, (TColorTable{kGreen, kRed}));

    greying.Deactivate();
    // The table was saved with two entries and now has one, so it keeps its grey. The series has
    // four points at both calls and is restored.
    table.pop_back();
    greying.Activate();
    EXPECT_EQ(table, (TColorTable{Grey(153)}));
    // The greys left by the first round are now the series' own colours.
    EXPECT_EQ(series.points, (std::vector<TColor>{Grey(76), Grey(25), kWhite, kRed}));
}

} // namespace
