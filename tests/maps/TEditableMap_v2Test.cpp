// The correction map with per-column references: outputs, the limited step of edits with
// neighbours, and the cursor with its rectangle selection.

#include "TEditableMap_v2.h"
#include "EventLog.h"
#include "Exception.h"
#include "MapFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

std::vector<ColRow> Selected(const TEditableMap& map) {
    return ColumnsRows(map.GetSelectedPoints());
}

TEST(EditableMapV2, OutputIsTheReferenceCorrectedByThePercentage) {
    TEditableMap_v2 map;
    BuildGrid(map, 3, 2);
    EXPECT_EQ(map.GetOutputByIndex(0), 0.0); // no references yet
    map.SetReferencePoints({4.0, 4.0, 10.0});
    const double values[] = {25.0, -50.0, 0.0, 12.5, 0.3, -10.0};
    const double outputs[] = {5.0, 2.0, 10.0, 4.5, 4.0, 9.0};
    for (unsigned i = 0; i < 6; ++i) {
        map.GetPoints()[i]->SetValue(values[i]);
    }
    EventLog log;
    log.Listen(map.OnOutputChanged, "output");
    map.OnValuesChanged.Fire(nullptr);
    for (unsigned i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(map.GetOutputByIndex(i), outputs[i]) << "cell " << i;
    }
    EXPECT_EQ(log.Names().size(), 1u);
    EXPECT_DOUBLE_EQ(map.GetOutputAt(0.9, 0.2), 2.0);
    EXPECT_THROW((void)map.GetOutputByIndex(6), std::out_of_range);
}

TEST(EditableMapV2, ReferencesOfTheWrongCountAreRefused) {
    TEditableMap_v2 map;
    BuildGrid(map, 26, 2);
    map.SetReferencePoints(std::vector<double>(26, 2.0));
    map.GetPoint(3, 1)->SetValue(50.0);
    map.OnValuesChanged.Fire(nullptr);
    try {
        map.SetReferencePoints(std::vector<double>(25, 8.0));
        ADD_FAILURE() << "25 references on 26 columns accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "error! TEditableMap_v2@SetReferencePoints");
    }
    EXPECT_EQ(map.GetOutputAt(3, 1), 3.0);
    EXPECT_EQ(map.GetOutputAt(0, 0), 2.0);
}

TEST(EditableMapV2, OutputsOfAnIncompleteMapStayAsTheyWere) {
    TEditableMap_v2 map;
    map.SetResolutionX(0, 1, 2);
    map.SetResolutionZ(0, 1, 2);
    map.SetResolutionY(-50, 50);
    for (int i = 0; i < 3; ++i) {
        new TEditableMapPoint(&map); // owned by the map
    }
    EventLog log;
    log.Listen(map.OnOutputChanged, "output");
    // The first three outputs could be computed; none of them is taken.
    EXPECT_THROW(map.SetReferencePoints({2.0, 4.0}), std::out_of_range);
    EXPECT_TRUE(log.Names().empty());
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(map.GetOutputByIndex(i), 0.0) << i;
    }
}

TEST(EditableMapV2, NeighbourStepIsLimitedByTheFirstSelectedCellThatWouldLeaveTheRange) {
    struct Case {
        double first;
        double second;
        bool increase;
        double d;
        double firstAfter;
        double secondAfter;
        double neighbourAfter; // the cell right of the second, one column away
    };
    const Case cases[] = {
        {45.0, 48.0, true, 10.0, 50.0, 50.0, 0.875 * 5.0},
        {48.0, 45.0, true, 10.0, 50.0, 47.0, 0.875 * 2.0},
        {-45.0, -40.0, false, 10.0, -50.0, -45.0, -0.875 * 5.0},
        {10.0, 20.0, true, 10.0, 20.0, 30.0, 0.875 * 10.0}, // room enough: the step stays
    };
    for (const Case& c : cases) {
        TEditableMap_v2 map;
        BuildGrid(map, 6, 1);
        map.GetPoint(1, 0)->SetValue(c.first);
        map.GetPoint(2, 0)->SetValue(c.second);
        map.SelectRange(1, 0, 2, 0);
        EventLog log;
        log.Listen(map.OnOutputChanged, "output");
        if (c.increase) {
            map.IncreaseSelectedWithNeighbours(c.d);
        } else {
            map.DecreaseSelectedWithNeighbours(c.d);
        }
        EXPECT_EQ(map.GetPoint(1, 0)->GetValue(), c.firstAfter) << c.first << ", " << c.second;
        EXPECT_EQ(map.GetPoint(2, 0)->GetValue(), c.secondAfter) << c.first << ", " << c.second;
        EXPECT_DOUBLE_EQ(map.GetPoint(3, 0)->GetValue(), c.neighbourAfter) << c.first << ", " << c.second;
        EXPECT_EQ(log.Names().size(), 2u);
    }
}

// The room is that of what the edits asked for: a cell at the top of the range may hold a
// rounding above it, which must not turn a step up into one down.
TEST(EditableMapV2, TheRoomLeftIsThatOfTheRequestedValue) {
    TEditableMap_v2 map;
    BuildGrid(map, 3, 1);
    map.SetValueRounding([](double v) { return std::round(v / 4.0) * 4.0; });
    map.GetPoint(1, 0)->SetValue(50.0);
    ASSERT_EQ(map.GetPoint(1, 0)->GetValue(), 52.0);
    map.GetPoint(2, 0)->SetValue(20.0);
    map.SelectRange(1, 0, 1, 0);
    map.IncreaseSelectedWithNeighbours(8.0);
    EXPECT_EQ(map.GetPoint(1, 0)->GetRequestedValue(), 50.0);
    EXPECT_EQ(map.GetPoint(2, 0)->GetRequestedValue(), 20.0);
}

TEST(EditableMapV2, CursorMovesSelectTheRectangleFromTheAnchor) {
    TEditableMap_v2 map;
    BuildGrid(map, 7, 6);
    map.SetCursor(2, 3);
    EXPECT_EQ(Selected(map), (std::vector<ColRow>{{2, 3}}));
    map.BeginRectangleSelection();
    map.CursorNextColumn();
    map.CursorNextColumn();
    map.CursorNextRow();
    EXPECT_EQ(Selected(map), (std::vector<ColRow>{{2, 3}, {3, 3}, {4, 3}, {2, 4}, {3, 4}, {4, 4}}));
    map.EndRectangleSelection();
    map.CursorNextColumn();
    EXPECT_EQ(Selected(map), (std::vector<ColRow>{{5, 4}}));
    EXPECT_EQ(map.GetCursorX(), 5.0);
    EXPECT_EQ(map.GetCursorZ(), 4.0);
    map.CursorPrevRow();
    map.CursorPrevColumn();
    EXPECT_EQ(Selected(map), (std::vector<ColRow>{{4, 3}}));
    map.SetCursorAt(0.4, 5.2);
    EXPECT_EQ(Selected(map), (std::vector<ColRow>{{0, 5}}));
}

TEST(EditableMapV2, CursorStaysInsideTheGrid) {
    TEditableMap_v2 map;
    BuildGrid(map, 4, 3);
    EventLog log;
    log.Listen(map.OnSelectionChanged, "selection");
    map.CursorPrevColumn();
    map.CursorPrevRow();
    EXPECT_TRUE(log.Names().empty());

    struct Case {
        int col;
        int row;
        ColRow cursor;
    };
    const Case cases[] = {{9, 1, {3, 1}}, {-2, 7, {0, 2}}, {1, -1, {1, 0}}};
    for (const Case& c : cases) {
        map.SetCursor(c.col, c.row);
        EXPECT_EQ(Selected(map), std::vector<ColRow>{c.cursor}) << c.col << ", " << c.row;
        EXPECT_EQ(map.GetCursorX(), c.cursor.first);
    }
    map.SetCursor(3, 2);
    log.Clear();
    map.CursorNextColumn();
    map.CursorNextRow();
    EXPECT_TRUE(log.Names().empty());
}

} // namespace
