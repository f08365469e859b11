// The editable grid map: the cell value rule, fixed resolutions, edits spread to
// neighbours, the selection's border and outline, and nearest-cell lookup.

#include "TEditableMap.h"
#include "EventLog.h"
#include "Exception.h"
#include "MapFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

TEST(EditableMapCell, ValueIsClampedAndNearZeroSnapsToZero) {
    struct Case {
        double given;
        double stored;
    };
    const Case cases[] = {{0.5, 0.0},   {0.501, 0.501}, {-0.501, -0.501}, {-0.3, 0.0},
                          {80.0, 50.0}, {-80.0, -50.0}, {12.25, 12.25}};
    TEditableMap map;
    BuildGrid(map, 1, 1);
    TEditableMapPoint* cell = map.GetPoint(0, 0);
    for (const Case& c : cases) {
        cell->SetValue(c.given);
        EXPECT_EQ(cell->GetValue(), c.stored) << "given " << c.given;
    }
}

// A map that holds only what a table's bytes carry (here steps of 0.8): every cell holds the
// rounding of what the edits asked for, and the edits step on from what they asked, so that
// three steps of 1 hold 3.2, not the 2.4 that steps from the rounded values would give. A
// value the table holds already is kept as it is, beyond the range too.
TEST(EditableMapCell, ARoundingMapHoldsTheRoundingOfWhatTheEditsAskedFor) {
    TEditableMap map;
    BuildGrid(map, 3, 1);
    map.SetValueRounding([](double v) { return std::round(v / 0.8) * 0.8; });
    TEditableMapPoint* edited = map.GetPoint(1, 0);
    TEditableMapPoint* neighbour = map.GetPoint(0, 0);
    map.SelectRange(1, 0, 1, 0);
    const double held[] = {0.8, 2.4, 3.2};
    for (const double expected : held) {
        map.IncreaseSelectedWithNeighbours(1.0);
        EXPECT_DOUBLE_EQ(edited->GetValue(), expected);
    }
    EXPECT_DOUBLE_EQ(edited->GetRequestedValue(), 3.0);
    EXPECT_DOUBLE_EQ(neighbour->GetRequestedValue(), 3 * 0.875);
    EXPECT_DOUBLE_EQ(neighbour->GetValue(), 2.4);
    map.SetSelectedValue(70.0);
    EXPECT_DOUBLE_EQ(edited->GetValue(), 50.4) << "the range first, then the rounding";

    TEditableMapPoint* loaded = map.GetPoint(2, 0);
    loaded->SetHeldValue(-68.7);
    EXPECT_EQ(loaded->GetValue(), -68.7);
    EXPECT_EQ(loaded->GetRequestedValue(), -50.0);
    loaded->StepValue(1.0);
    EXPECT_DOUBLE_EQ(loaded->GetValue(), -48.8);
}

TEST(EditableMapCell, ThrowsWhenTheMapHasNoColumnsAndTheMapStaysEmpty) {
    TEditableMap map;
    EXPECT_THROW(TEditableMapPoint{&map}, Exception);
    EXPECT_TRUE(map.GetPoints().empty());
}

TEST(EditableMap, ResolutionsAreFixedOnceACellExists) {
    TEditableMap map;
    BuildGrid(map, 3, 2);
    struct Case {
        void (*call)(TEditableMap&);
        const char* text;
    };
    const Case cases[] = {
        {[](TEditableMap& m) { m.SetResolutionX(0, 10, 11); },
         "error! TEditableMap@SetResolutionX. You have points on map - you can't change resolution now"},
        {[](TEditableMap& m) { m.SetResolutionZ(0, 10, 11); },
         "error! TEditableMap@SetResolutionZ. You have points on map - you can't change resolution now"},
        {[](TEditableMap& m) { m.SetResolutionY(-10, 10); },
         "error! TEditableMap@SetResolutionY. You have points on map - you can't change resolution now"},
    };
    for (const Case& c : cases) {
        try {
            c.call(map);
            ADD_FAILURE() << "not refused: " << c.text;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.text);
        }
    }
    EXPECT_EQ(map.GetResolutionX(), 3);
    EXPECT_EQ(map.GetYMin(), -50.0);
    EXPECT_EQ(map.GetYMax(), 50.0);
    EXPECT_EQ(map.GetPoint(2, 1)->GetIndex(), 5);
    EXPECT_EQ(map.GetPoint(3, 0), nullptr);
}

// Value expected at each cell of a 7 x 7 map after raising (3, 3) alone with neighbours,
// by the offset from (3, 3): weights 0.875, 0.75, 0.5, 0.375 and 0 by grid distance.
double Expected(int dc, int dr, double d) {
    const int a = std::abs(dc);
    const int b = std::abs(dr);
    if (a > 2 || b > 2) {
        return 0.0;
    }
    const double weight[3][3] = {{1.0, 0.875, 0.5}, {0.875, 0.75, 0.375}, {0.5, 0.375, 0.0}};
    const double v = d * weight[a][b];
    return (v > -0.501 && v < 0.501) ? 0.0 : v;
}

TEST(EditableMap, NeighboursOfASingleCellFollowWithFallingWeights) {
    for (const double d : {8.0, 1.0, -8.0}) {
        TEditableMap map;
        BuildGrid(map, 7, 7);
        map.SelectRange(3, 3, 3, 3);
        EventLog log;
        log.Listen(map.OnValuesChanged, "values");
        if (d > 0) {
            map.IncreaseSelectedWithNeighbours(d);
        } else {
            map.DecreaseSelectedWithNeighbours(-d);
        }
        for (int col = 0; col < 7; ++col) {
            for (int row = 0; row < 7; ++row) {
                EXPECT_DOUBLE_EQ(map.GetPoint(col, row)->GetValue(), Expected(col - 3, row - 3, d))
                    << "d " << d << " at (" << col << ", " << row << ")";
            }
        }
        EXPECT_EQ(log.Names().size(), 2u) << "d " << d;
    }
}

TEST(EditableMap, NeighboursTakeTheirDistanceToTheNearestEdgeCell) {
    TEditableMap map;
    BuildGrid(map, 7, 7);
    map.SelectRange(0, 0, 1, 6); // columns 0 and 1 over the whole height, against the edge
    map.IncreaseSelectedWithNeighbours(8.0);
    for (int row = 0; row < 7; ++row) {
        EXPECT_EQ(map.GetPoint(1, row)->GetValue(), 8.0);
        EXPECT_EQ(map.GetPoint(2, row)->GetValue(), 7.0) << row;
        EXPECT_EQ(map.GetPoint(3, row)->GetValue(), 4.0) << row;
        EXPECT_EQ(map.GetPoint(4, row)->GetValue(), 0.0) << row;
    }
}

TEST(EditableMap, NeighbourEditWithoutSelectionChangesNothingAndStillFiresTwice) {
    TEditableMap map;
    BuildGrid(map, 4, 4);
    EventLog log;
    log.Listen(map.OnValuesChanged, "values");
    map.IncreaseSelectedWithNeighbours(5.0);
    map.DecreaseSelectedWithNeighbours(5.0);
    EXPECT_EQ(log.Names().size(), 4u);
    for (const TEditableMapPoint* p : map.GetPoints()) {
        EXPECT_EQ(p->GetValue(), 0.0);
    }
}

TEST(EditableMap, PlainEditsOfTheSelection) {
    TEditableMap map;
    BuildGrid(map, 3, 3);
    map.SelectRange(1, 1, 2, 1);
    EventLog log;
    log.Listen(map.OnValuesChanged, "values");
    map.SetSelectedValue(10.0);
    map.IncreaseSelected(45.0);
    EXPECT_EQ(map.GetValueByIndex(4), 50.0);
    map.DecreaseSelected(20.0);
    EXPECT_EQ(map.GetValueByIndex(5), 30.0);
    EXPECT_EQ(map.GetValueByIndex(3), 0.0);
    EXPECT_EQ(log.Names().size(), 3u);
    EXPECT_EQ(map.GetValueAt(1.9, 1.2), 30.0);
    EXPECT_THROW((void)map.GetValueByIndex(9), std::out_of_range);
}

TEST(EditableMap, SelectionBorderAndOutline) {
    TEditableMap map;
    BuildGrid(map, 5, 4);
    EXPECT_TRUE(map.GetSelectionBorder().empty());
    EXPECT_TRUE(map.GetSelectionOutline().empty());

    map.SelectRange(0, 0, 2, 2);
    EXPECT_EQ(ColumnsRows(map.GetSelectionOutline()),
              (std::vector<ColRow>{{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}}));

    map.ClearSelection();
    map.SelectRange(1, 0, 4, 2); // 4 x 3: every cell but the middle two is on the edge
    EXPECT_EQ(ColumnsRows(map.GetSelectionBorder()),
              (std::vector<ColRow>{
                  {1, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 1}, {4, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}));
}

TEST(EditableMap, SelectionChangesAreAnnouncedAndNotifyAllFiresInOrder) {
    TEditableMap map;
    BuildGrid(map, 3, 3);
    EventLog log;
    log.Listen(map.OnSelectionChanged, "selection");
    log.Listen(map.OnValuesChanged, "values");
    log.Listen(map.OnMapReloaded, "reloaded");
    map.SelectRange(0, 0, 0, 1);
    map.ClearSelection();
    map.NotifyAll();
    EXPECT_EQ(log.Names(),
              (std::vector<std::string>{"selection", "selection", "selection", "values", "reloaded"}));
    EXPECT_EQ(log.Senders(), std::vector<void*>(5, nullptr));
    EXPECT_TRUE(map.GetSelectedPoints().empty());
}

TEST(EditableMap, FindPointTakesTheNearestCellAndClampsBelowTheGrid) {
    TEditableMap map;
    BuildGrid(map, 4, 3);
    struct Case {
        double x;
        double z;
        ColRow cell;
    };
    const Case cases[] = {
        {1.5, 1.0, {1, 1}},   // half-way between columns: the lower one
        {1.6, 1.4, {2, 1}},   //
        {2.2, 1.6, {2, 2}},   //
        {-5.0, 1.0, {0, 1}},  // left of the first column
        {-5.0, 0.0, {0, 0}},  // left of the first column on the first row
        {9.0, 0.7, {3, 1}},   // right of the last column
        {1.0, -4.0, {1, 0}},  // below the first row
        {-1.0, -1.0, {0, 0}}, // below both
        {9.0, 9.0, {3, 2}},   // beyond both
    };
    for (const Case& c : cases) {
        const TEditableMapPoint* p = map.FindPoint(c.x, c.z);
        EXPECT_EQ(ColRow(p->GetColumn(), p->GetRow()), c.cell) << "at (" << c.x << ", " << c.z << ")";
    }
    TEditableMap empty;
    EXPECT_THROW((void)empty.FindPoint(0, 0), std::out_of_range);
}

TEST(EditableMap, FindPointByXZAndPointsNear) {
    TEditableMap map;
    BuildGrid(map, 4, 4);
    EXPECT_EQ(map.FindPointByXZ(2.0005, 3.0)->GetIndex(), 14);
    EXPECT_EQ(map.FindPointByXZ(2.01, 3.0), nullptr);
    // Column by column from the corner, cut off at the grid's edge.
    EXPECT_EQ(ColumnsRows(map.GetPointsNear(0, 0, 1)), (std::vector<ColRow>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
    EXPECT_TRUE(map.GetPointsNear(0.5, 0, 1).empty());
}

TEST(EditableMap, LargestCoordinatesFollowChangesAndNeverGoBelowZero) {
    TEditableMap map;
    BuildGrid(map, 3, 2);
    EXPECT_EQ(map.GetMaxX(), 2.0);
    EXPECT_EQ(map.GetMaxZ(), 1.0);
    map.GetPoint(1, 1)->SetX(7.5);
    EXPECT_EQ(map.GetMaxX(), 7.5);
    for (TEditableMapPoint* p : map.GetPoints()) {
        p->SetX(-3.0 - p->GetColumn());
        p->SetZ(-1.0);
    }
    EXPECT_EQ(map.GetMaxX(), 0.0);
    EXPECT_EQ(map.GetMaxZ(), 0.0);
}

} // namespace
