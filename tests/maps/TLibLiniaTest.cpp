// The curve on a regular grid and its control points: grids, values and shifts, attaching,
// detaching and moving points, and the curve following a raised point.

#include "TLibLinia.h"
#include "EventLog.h"
#include "Exception.h"
#include "TLibPunktNaLinii.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Nodes 0..20 one apart, values 0..100 one level apart; points park left of the range.
class CurveTest : public testing::Test {
protected:
    CurveTest() {
        // Both ends count as nodes, so 21 nodes over 0..20 have 20 gaps of 1, and a node's index
        // equals its x in the tests below.
        curve.SetXGrid(21, 0.0, 20.0);
        curve.SetYGrid(101, 0.0, 100.0);
    }

    // The point is registered with the curve but not yet attached. The vector may reallocate as it
    // grows, but that moves only the owners, so pointers handed out earlier stay valid.
    TLibPunktNaLinii* NewPoint() {
        points.push_back(std::make_unique<TLibPunktNaLinii>());
        TLibPunktNaLinii* p = points.back().get();
        p->SetParkPosition(-10.0, 0.0);
        curve.AddPoint(p);
        return p;
    }
    // The expectation does not stop the test, so a refused move is reported with its x and the
    // still detached point is returned.
    TLibPunktNaLinii* PointAt(double x) {
        TLibPunktNaLinii* p = NewPoint();
        EXPECT_TRUE(p->MoveTo(x)) << "at " << x;
        return p;
    }
    // The vector is sized from the curve because SetValues throws on a length other than the node
    // count.
    void SetAll(double v) { curve.SetValues(std::vector<double>(curve.GetCount(), v)); }
    std::vector<double> Values() const {
        std::vector<double> v;
        for (unsigned i = 0; i < curve.GetCount(); ++i) {
            v.push_back(curve.GetValue(i));
        }
        return v;
    }

    // Members are destroyed in reverse order: the log first, then the points, then the curve.
    // Reordering these lines changes which of them outlives the others.
    TLibLinia curve;
    std::vector<std::unique_ptr<TLibPunktNaLinii>> points; // destroyed before the curve
    EventLog log;
};

TEST_F(CurveTest, GridsGiveTheirSteps) {
    TLibLinia c;
    // 26 nodes have 25 gaps: 125 / 25 = 5, so node 7 lies at -30 + 7 x 5 = 5.
    c.SetXGrid(26, -30.0, 95.0);
    EXPECT_EQ(c.GetXStep(), 5.0);
    EXPECT_EQ(c.IndexToX(0), -30.0);
    EXPECT_EQ(c.IndexToX(7), 5.0);
    EXPECT_EQ(c.IndexToX(25), 95.0);
    c.SetYGrid(100, -50.0, 50.0);
    EXPECT_DOUBLE_EQ(c.GetYStep(), 100.0 / 99.0);
    c.SetValues(std::vector<double>(26, 7.0));
    // Growing the grid from 26 to 28 nodes keeps the values by index, so node 25 still holds 7,
    // and the added nodes start at 0. The last valid index is 27; reading 28 throws.
    c.SetXGrid(28, -30.0, 105.0);
    EXPECT_EQ(c.GetCount(), 28u);
    EXPECT_EQ(c.GetValue(25), 7.0);
    EXPECT_EQ(c.GetValue(27), 0.0);
    EXPECT_THROW((void)c.GetValue(28), std::out_of_range);

    // A step needs at least two nodes, as the range is divided by n - 1. A refused call must leave
    // the former grid in force, which the two checks after the loop confirm.
    for (const unsigned n : {0u, 1u}) {
        EXPECT_THROW(c.SetXGrid(n, 0.0, 1.0), Exception) << n;
        EXPECT_THROW(c.SetYGrid(n, 0.0, 1.0), Exception) << n;
    }
    EXPECT_EQ(c.GetCount(), 28u);
    EXPECT_DOUBLE_EQ(c.GetYStep(), 100.0 / 99.0);
}

TEST_F(CurveTest, XToIndexRoundsHalvesUpAndMayLeaveTheNodes) {
    // Halves go up, not away from zero: -0.5 gives 0, while -0.6 gives -1. The result is not held
    // to the grid, so 25.0 gives 25 although the last node is 20; a caller has to check the range
    // itself.
    const struct {
        double x;
        int index;
    } cases[] = {{2.5, 3}, {2.49, 2}, {-0.5, 0}, {-0.6, -1}, {20.4, 20}, {25.0, 25}};
    for (const auto& c : cases) {
        EXPECT_EQ(curve.XToIndex(c.x), c.index) << c.x;
    }
}

TEST_F(CurveTest, SetValuesClampsAndAnnouncesBeforePointsFollow) {
    // The point is attached before the log listens, so its own attaching leaves no entries.
    TLibPunktNaLinii* p = PointAt(3.0);
    log.Listen(curve.OnValuesChanged, "values");
    log.Listen(curve.OnValuesReplaced, "replaced");
    log.Listen(p->OnChanged, "point");
    std::vector<double> v(21, 40.0);
    v[0] = -5.0;
    v[3] = 130.0;
    curve.SetValues(v);
    EXPECT_EQ(curve.GetValue(0), 0.0);
    EXPECT_EQ(curve.GetValue(3), 100.0);
    EXPECT_EQ(p->GetY(), 100.0);
    // Both curve signals come before the point's, so a listener on the curve may run while the
    // points have not yet reported their new height.
    EXPECT_EQ(log.Names(), (Names{"values", "replaced", "point"}));
    EXPECT_EQ(log.Senders(), (std::vector<void*>{&curve, &curve, p}));

    log.Clear();
    try {
        // 20 values for 21 nodes are refused as a whole: node 1 keeps its 40 and no signal goes
        // out.
        curve.SetValues(std::vector<double>(20, 1.0));
        ADD_FAILURE() << "a short vector accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Error in TLibLinia");
    }
    EXPECT_EQ(curve.GetValue(1), 40.0);
    EXPECT_TRUE(log.Names().empty());
}

TEST_F(CurveTest, ShiftsOnlyWhenTheWholeCurveStaysInRange) {
    // A shift is all or nothing: 99.5 + 1 would pass 100 and 1.5 - 2 would fall below 0, so in
    // those cases no node moves and nothing is announced. Landing exactly on a limit is allowed.
    const struct {
        double top;
        double bottom;
        bool up;
        unsigned n;
        bool shifted;
    } cases[] = {
        {99.5, 10.0, true, 1, false}, // less than a step below the maximum
        {99.0, 10.0, true, 1, true},  // lands exactly on the maximum
        {50.0, 2.0, false, 2, true},
        {50.0, 1.5, false, 2, false},
    };
    log.Listen(curve.OnValuesChanged, "values");
    log.Listen(curve.OnValuesReplaced, "replaced");
    for (const auto& c : cases) {
        std::vector<double> v(21, 50.0);
        v[4] = c.top;
        v[9] = c.bottom;
        curve.SetValues(v);
        // SetValues fires the same two signals as a shift, so they are dropped before the call
        // under test.
        log.Clear();
        c.up ? curve.ShiftUp(c.n) : curve.ShiftDown(c.n);
        const double delta = c.shifted ? (c.up ? 1.0 : -1.0) * c.n : 0.0;
        EXPECT_EQ(curve.GetValue(4), c.top + delta) << c.top << " " << c.bottom;
        EXPECT_EQ(curve.GetValue(9), c.bottom + delta) << c.top << " " << c.bottom;
        EXPECT_EQ(log.Names(), c.shifted ? (Names{"values", "replaced"}) : Names{});
    }
}

TEST_F(CurveTest, InterpolateExtendsTheEndSegments) {
    std::vector<double> v(21, 0.0);
    for (unsigned i = 0; i < 21; ++i) {
        v[i] = 10.0 + 2.0 * i;
    }
    // Without the change node 20 would hold 50. With it the last segment runs from 48 to 60, so
    // 19.5 gives 54 and 21.0, one step past the end, gives 60 + 12 = 72. On the left, -2.0 gives
    // 10 - 2 x 2 = 6.
    v[20] = 60.0; // last segment rises by 12
    curve.SetValues(v);
    const struct {
        double x;
        double y;
    } cases[] = {{0.0, 10.0}, {3.25, 16.5}, {5.0, 20.0}, {-2.0, 6.0}, {21.0, 72.0}, {19.5, 54.0}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(curve.Interpolate(c.x), c.y) << c.x;
    }
}

TEST_F(CurveTest, MoveToAttachesLinksAndRefusesTakenNodes) {
    SetAll(30.0);
    TLibPunktNaLinii* left = PointAt(2.0);
    TLibPunktNaLinii* right = PointAt(12.0);
    TLibPunktNaLinii* p = NewPoint();
    EXPECT_FALSE(p->IsOnLine());
    EXPECT_EQ(p->GetX(), -10.0);

    log.Listen(p->OnAttached, "attached");
    log.Listen(p->OnChanged, "changed");
    EXPECT_TRUE(p->MoveTo(6.6));
    EXPECT_EQ(p->GetX(), 7.0);
    EXPECT_EQ(p->GetY(), 30.0);
    EXPECT_EQ(log.Names(), (Names{"attached", "changed"}));
    // OnAttached passes a null sender, OnChanged the point itself, so a handler of the first
    // cannot find the point through its sender.
    EXPECT_EQ(log.Senders(), (std::vector<void*>{nullptr, p}));
    EXPECT_EQ(left->GetRightNeighbour(), p);
    EXPECT_EQ(right->GetLeftNeighbour(), p);
    EXPECT_EQ(p->GetLeftNeighbour(), left);

    // 7.2 rounds to the node the point already holds: the move returns false yet still fires
    // OnChanged. Node 12 is taken. -0.1 would round to node 0 but is refused, so the range is
    // tested on x itself and not on the rounded index.
    const struct {
        double x;
        Names events;
    } refused[] = {{7.2, {"changed"}}, {12.0, {}}, {20.5, {}}, {-0.1, {}}};
    for (const auto& c : refused) {
        log.Clear();
        EXPECT_FALSE(p->MoveTo(c.x)) << c.x;
        EXPECT_EQ(log.Names(), c.events) << c.x;
        EXPECT_EQ(p->GetX(), 7.0);
    }

    EXPECT_TRUE(p->MoveTo(15.0)); // past its right neighbour: the chain is relinked
    EXPECT_EQ(left->GetRightNeighbour(), right);
    EXPECT_EQ(right->GetLeftNeighbour(), left);
    EXPECT_EQ(right->GetRightNeighbour(), p);
    EXPECT_EQ(p->GetLeftNeighbour(), right);
    EXPECT_EQ(p->GetRightNeighbour(), nullptr);
    EXPECT_EQ(Values(), std::vector<double>(21, 30.0)); // moving changes no value

    // This point was never given to a curve, so MoveTo throws where an impossible target would
    // merely return false.
    TLibPunktNaLinii loose;
    try {
        (void)loose.MoveTo(1.0);
        ADD_FAILURE() << "moved without a curve";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Error! TLibPunktNaLinii. You didnt use SetLineSource()");
    }
}

TEST_F(CurveTest, DetachLeavesTheEndsAndParksAMiddlePoint) {
    TLibPunktNaLinii* a = PointAt(1.0);
    TLibPunktNaLinii* b = PointAt(5.0);
    TLibPunktNaLinii* c = PointAt(9.0);
    b->SetParkPosition(-3.0, 8.0);
    log.Listen(a->OnChanged, "a");
    log.Listen(c->OnChanged, "c");
    // The first and last points of the chain hold its ends: Detach on them does nothing and raises
    // no signal.
    a->Detach();
    c->Detach();
    EXPECT_TRUE(a->IsOnLine());
    EXPECT_TRUE(c->IsOnLine());
    EXPECT_TRUE(log.Names().empty());

    log.Listen(b->OnDetached, "detached");
    log.Listen(b->OnChanged, "changed");
    // Only the middle point comes off. It goes to its own park position, loses its neighbours, and
    // the two ends are linked to each other.
    b->Detach();
    EXPECT_FALSE(b->IsOnLine());
    EXPECT_EQ(b->GetX(), -3.0);
    EXPECT_EQ(b->GetY(), 8.0);
    EXPECT_EQ(a->GetRightNeighbour(), c);
    EXPECT_EQ(c->GetLeftNeighbour(), a);
    EXPECT_EQ(b->GetLeftNeighbour(), nullptr);
    EXPECT_EQ(log.Names(), (Names{"detached", "changed"}));

    log.Clear();
    b->MoveUp(1);
    b->MoveLeft(1);
    b->SetY(50.0);
    EXPECT_TRUE(log.Names().empty()); // a detached point does not move
    EXPECT_EQ(b->GetY(), 8.0);
}

TEST_F(CurveTest, SidewaysMovesStopNextToTheNeighbour) {
    // With each value equal to its index, the point's y also tells which node it stands on.
    std::vector<double> v(21);
    for (unsigned i = 0; i < 21; ++i) {
        v[i] = i;
    }
    curve.SetValues(v);
    PointAt(4.0);
    TLibPunktNaLinii* p = PointAt(5.0);
    PointAt(12.0);
    log.Listen(p->OnMovedLeft, "left");
    log.Listen(p->OnMovedRight, "right");
    log.Listen(p->OnChanged, "changed");
    log.Listen(p->OnYChanged, "y");
    // The neighbour on node 4 leaves no room, so the point stays on 5, but the left and changed
    // signals are still sent.
    p->MoveLeft(3);
    EXPECT_EQ(p->GetX(), 5.0);
    p->MoveRight(3);
    EXPECT_EQ(p->GetX(), 8.0);
    EXPECT_EQ(p->GetY(), 8.0);
    // 8 + 10 would pass the neighbour on 12, so the move is cut to node 11. The height changes
    // along the way without OnYChanged, since sideways moves only read the curve.
    p->MoveRight(10);
    EXPECT_EQ(p->GetX(), 11.0);
    EXPECT_EQ(log.Names(), (Names{"left", "changed", "right", "changed", "right", "changed"}));
    EXPECT_EQ(curve.GetValue(5), 5.0);
}

TEST_F(CurveTest, SetYSnapsToTheMiddleOfItsBandWithinTheRange) {
    struct Case {
        unsigned xNodes;
        double xMax;
        unsigned levels;
        double yMin;
        double yMax;
        double given;
        double result;
    };
    // With a step of 1 the value 3.2 lies in the band 3..4 and becomes 3.5. For 10.0 the middle
    // would be 10.5, so the result is held at 10. In the last row 1.2 falls in band 119, whose
    // middle is 119.5 x 2.55 / 254 = 1.1997047.
    const Case cases[] = {
        {21, 20.0, 21, -10.0, 10.0, 3.2, 3.5},       {21, 20.0, 21, -10.0, 10.0, -3.2, -3.5},
        {21, 20.0, 21, -10.0, 10.0, 10.0, 10.0},     // the top band's middle lies above the range
        {21, 20.0, 21, -10.0, 10.0, 11.0, 0.0},      // outside the range: unchanged
        {256, 25.5, 255, 0.0, 2.55, 1.2, 1.1997047}, // 255 levels: the step is 2.55 / 254
    };
    for (const Case& c : cases) {
        TLibLinia line;
        line.SetXGrid(c.xNodes, 0.0, c.xMax);
        line.SetYGrid(c.levels, c.yMin, c.yMax);
        // Declared after the line, so the point is destroyed first and leaves a curve that still
        // exists.
        TLibPunktNaLinii p;
        line.AddPoint(&p);
        ASSERT_TRUE(p.MoveTo(1.0));
        p.SetY(c.given);
        EXPECT_NEAR(p.GetY(), c.result, 1e-7) << c.given;
    }
}

TEST_F(CurveTest, SetYTellsRaisedFromLoweredAndOnlyThat) {
    TLibPunktNaLinii* p = PointAt(3.0);
    log.Listen(p->OnYRaised, "raised");
    log.Listen(p->OnYChanged, "y");
    log.Listen(p->OnChanged, "changed");
    // The heights go 0 to 20.5, then 10.5, then 10.5 again. The first change is a rise, the second
    // only a change, and the third stays in its band and is silent. SetY does not fire OnChanged.
    p->SetY(20.2);
    p->SetY(10.0);
    p->SetY(10.9);
    EXPECT_EQ(log.Names(), (Names{"raised", "y", "y"}));
}

TEST_F(CurveTest, MoveUpAndDownStopAtTheRange) {
    TLibPunktNaLinii* p = PointAt(3.0);
    log.Listen(p->OnYChanged, "y");
    log.Listen(p->OnChanged, "changed");
    p->MoveUp(98);
    EXPECT_EQ(p->GetY(), 98.0);
    // 98 + 5 is held at 100; a point's move is cut at the limit, unlike a shift of the whole
    // curve, which is refused.
    p->MoveUp(5);
    EXPECT_EQ(p->GetY(), 100.0);
    p->MoveDown(150);
    EXPECT_EQ(p->GetY(), 0.0);
    EXPECT_EQ(log.Names(), (Names{"y", "changed", "y", "changed", "y", "changed"}));
}

TEST_F(CurveTest, FindNearestPoint) {
    EXPECT_EQ(curve.FindNearestPoint(5.0), nullptr);
    TLibPunktNaLinii* a = PointAt(4.0);
    TLibPunktNaLinii* b = PointAt(10.0);
    NewPoint(); // detached: never found
    // 7.0 is equally far from 4 and 10, and the tie goes to the right point. Beyond the outer
    // points the nearest end is found, at whatever distance.
    const struct {
        double x;
        TLibPunktNaLinii* point;
    } cases[] = {{7.0, b}, {6.9, a}, {9.6, b}, {3.6, a}, {18.0, b}, {-4.0, a}, {4.4, a}};
    for (const auto& c : cases) {
        EXPECT_EQ(curve.FindNearestPoint(c.x), c.point) << c.x;
    }
}

TEST_F(CurveTest, RaisingTheMiddlePointRedrawsTwoRamps) {
    SetAll(10.0);
    PointAt(2.0);
    TLibPunktNaLinii* middle = PointAt(10.0);
    PointAt(20.0);
    log.Listen(curve.OnValuesChanged, "values");
    log.Listen(middle->OnChanged, "changed");
    // The point rises from 10 to 50. The left ramp climbs 40 over 8 nodes, 5 each, and the right
    // one falls 40 over 10 nodes, 4 each; the neighbours on 2 and 20 keep their 10.
    middle->MoveUp(40);
    std::vector<double> expected(21, 10.0);
    for (int k = 2; k <= 10; ++k) {
        expected[k] = 10.0 + 5.0 * (k - 2);
    }
    for (int k = 10; k <= 20; ++k) {
        expected[k] = 50.0 - 4.0 * (k - 10);
    }
    const std::vector<double> values = Values();
    for (unsigned k = 0; k < 21; ++k) {
        EXPECT_NEAR(values[k], expected[k], 1e-9) << "node " << k;
    }
    // The whole redraw is announced once, before the point reports its change.
    EXPECT_EQ(log.Names(), (Names{"values", "changed"}));
}

TEST_F(CurveTest, AttachFreePointAtTakesADetachedPoint) {
    log.Listen(curve.OnPointAttached, "attached");
    EXPECT_EQ(curve.AttachFreePointAt(3.0), nullptr); // no point at all
    TLibPunktNaLinii* standing = PointAt(3.0);
    TLibPunktNaLinii* free = NewPoint();
    // 3.2 rounds to node 3, where a point stands, so the free point is not used although there is
    // one.
    EXPECT_EQ(curve.AttachFreePointAt(3.2), nullptr);  // node taken
    EXPECT_EQ(curve.AttachFreePointAt(30.0), nullptr); // outside the range
    EXPECT_TRUE(log.Names().empty());
    EXPECT_EQ(curve.AttachFreePointAt(8.0), free);
    EXPECT_EQ(log.Names(), (Names{"attached"}));
    EXPECT_EQ(log.Senders(), (std::vector<void*>{nullptr}));
    EXPECT_EQ(standing->GetRightNeighbour(), free);
    EXPECT_EQ(curve.AttachFreePointAt(9.0), nullptr); // none free any more
}

TEST_F(CurveTest, APointDestroyedFirstLeavesTheCurveAndItsNeighbours) {
    TLibPunktNaLinii* a = PointAt(1.0);
    TLibPunktNaLinii* c = PointAt(9.0);
    {
        // The inner scope destroys this point while the curve and both neighbours live on; its
        // destructor has to take it out of the chain and out of the curve.
        TLibPunktNaLinii b;
        curve.AddPoint(&b);
        ASSERT_TRUE(b.MoveTo(5.0));
        EXPECT_EQ(a->GetRightNeighbour(), &b);
    }
    EXPECT_EQ(a->GetRightNeighbour(), c);
    EXPECT_EQ(c->GetLeftNeighbour(), a);
    // From 5.5 the point on 9 is 3.5 away and the one on 1 is 4.5 away; the destroyed one on 5
    // would have been nearer than both.
    EXPECT_EQ(curve.FindNearestPoint(5.5), c);
    log.Listen(a->OnChanged, "a");
    log.Listen(c->OnChanged, "c");
    SetAll(20.0); // would reach the destroyed point through the curve's change list
    EXPECT_EQ(log.Names(), (Names{"a", "c"}));
    // Node 5 is empty again, so null here means that the destroyed point is not offered as a free
    // one.
    EXPECT_TRUE(curve.AttachFreePointAt(5.0) == nullptr);
}

} // namespace
