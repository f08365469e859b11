// The correction map with per-column references: outputs, the limited step of edits with
// neighbours, and the cursor with its rectangle selection.

#include "TEditableMap_v2.h"
#include "EventLog.h"
#include "Exception.h"
#include "MapFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The byte of the rpm correction map that holds a value, and the value it stands for.
int ByteOf(double value) {
    const double raw = std::floor((value + 99.955) / 0.78125 + 0.5);
    return static_cast<int>(std::min(std::max(raw, 0.0), 255.0));
}
double ValueOfByte(int byte) {
    return byte * 0.78125 - 99.955;
}

// Cells holding what a controller may hold beyond the edit range (byte 40 is -68.7 %, 200 is
// 56.3 %, 250 is 95.4 %): a step that cannot take such a value further out leaves it and its
// byte as they were, alone or spread to the neighbours, and so does a neighbour's zero share;
// a step towards the range starts from the range's end.
TEST(EditableMapV2, AStepLeavesAValueHeldBeyondTheRangeUnlessItMovesItsOwnWay) {
    struct Case {
        int centre;      // byte of the selected cell (2, 2)
        int around;      // byte of every other cell
        double d;        // Ctrl+Up 1 or 10, Ctrl+Down -1 or -10
        bool neighbours; // "change neighbouring cells"
        int centreAfter;
        int nearAfter;   // (3, 2): a share of 0.875 with neighbours
        int cornerAfter; // (4, 4): a share of 0
    };
    const Case cases[] = {
        {40, 40, 1, false, 65, 40, 40},      {40, 40, 1, true, 65, 65, 40},
        {40, 40, 10, false, 77, 40, 40},     {40, 40, 10, true, 77, 75, 40},
        {40, 40, -1, false, 40, 40, 40},     {40, 40, -1, true, 40, 40, 40},
        {40, 40, -10, false, 40, 40, 40},    {40, 40, -10, true, 40, 40, 40},
        {200, 200, 1, false, 200, 200, 200}, {200, 200, 1, true, 200, 200, 200},
        {200, 200, 10, true, 200, 200, 200}, {200, 200, -1, false, 191, 200, 200},
        {200, 200, -1, true, 191, 191, 200}, {200, 200, -10, true, 179, 181, 200},
        {250, 250, 1, false, 250, 250, 250}, {250, 250, 10, true, 250, 250, 250},
        {250, 250, -1, true, 191, 191, 250}, {250, 250, -10, false, 179, 250, 250},
        {128, 40, -1, true, 127, 40, 40},    {128, 40, 1, true, 129, 65, 40},
        {128, 200, 1, true, 129, 200, 200},  {128, 250, -10, true, 115, 181, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "centre " << c.centre << ", around " << c.around << ", step "
                                        << c.d << (c.neighbours ? " with neighbours" : " alone"));
        TEditableMap_v2 map;
        BuildGrid(map, 5, 5);
        map.SetValueRounding([](double v) { return ValueOfByte(ByteOf(v)); });
        for (TEditableMapPoint* cell : map.GetPoints()) {
            cell->SetHeldValue(ValueOfByte(cell->GetIndex() == 12 ? c.centre : c.around));
        }
        map.SelectRange(2, 2, 2, 2);
        if (c.neighbours) {
            c.d > 0 ? map.IncreaseSelectedWithNeighbours(c.d) : map.DecreaseSelectedWithNeighbours(-c.d);
        } else {
            c.d > 0 ? map.IncreaseSelected(c.d) : map.DecreaseSelected(-c.d);
        }
        EXPECT_EQ(ByteOf(map.GetPoint(2, 2)->GetValue()), c.centreAfter);
        EXPECT_EQ(ByteOf(map.GetPoint(3, 2)->GetValue()), c.nearAfter);
        EXPECT_EQ(ByteOf(map.GetPoint(4, 4)->GetValue()), c.cornerAfter);
        // A cell left alone holds the very value it was given, not only one of its byte.
        if (c.cornerAfter == c.around) {
            EXPECT_EQ(map.GetPoint(4, 4)->GetValue(), ValueOfByte(c.around));
        }
    }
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
