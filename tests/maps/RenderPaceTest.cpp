// The pace of the 3D graph's renders for moving values: spaced by what rendering costs, within
// a shortest and a longest gap.

#include "TRenderPace.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(RenderPace, ChangesAreDrawnAtOnceUntilTheFirstDrawing) {
    const TRenderPace pace;
    EXPECT_EQ(pace.WaitMs(0), 0);
    EXPECT_EQ(pace.WaitMs(5000), 0);
}

// Renders whose costs came in this order (each beginning 1 s after the one before) give the
// next change this gap: a cheap render the shortest, a costly one forty times its cost, never
// more than the longest; one render slowed by the rest of the machine lengthens the gap only
// in part.
TEST(RenderPace, TheGapFollowsWhatTheRendersCost) {
    const struct {
        std::vector<double> costs;
        std::int64_t gap;
    } cases[] = {
        {{2.0}, TRenderPace::kShortestGapMs},
        {{5.0}, 200},
        {{10.0}, 400},
        {{9.0, 9.0, 9.0}, 360},
        {{40.0}, TRenderPace::kLongestGapMs},
        {{400.0}, TRenderPace::kLongestGapMs},
        {{5.0, 5.0, 5.0, 45.0}, 600},
        {{45.0, 5.0, 5.0, 5.0}, 875},
        {{-1.0}, TRenderPace::kShortestGapMs},
    };
    for (const auto& c : cases) {
        TRenderPace pace;
        std::int64_t at = 0;
        for (const double cost : c.costs) {
            at += 1000;
            pace.Drawn(at, cost);
        }
        SCOPED_TRACE(::testing::PrintToString(c.costs));
        EXPECT_EQ(pace.GapMs(), c.gap);
        // The gap runs from the start of the last render.
        EXPECT_EQ(pace.WaitMs(at), c.gap);
        EXPECT_EQ(pace.WaitMs(at + c.gap / 2), c.gap - c.gap / 2);
        EXPECT_EQ(pace.WaitMs(at + c.gap), 0);
        EXPECT_EQ(pace.WaitMs(at + 10 * c.gap), 0);
    }
}

} // namespace
