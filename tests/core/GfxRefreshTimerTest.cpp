// The deferred redraw: a burst of triggers gives one redraw, after the quiet delay or at the
// latest the maximum delay after the burst's first trigger; no trigger, no redraw.

#include "FakeClock.h"
#include "TGfxRefreshTimer.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

struct Redraws {
    std::vector<TMillis> at;
    const FakeClock* clock = nullptr;
    void OnRefresh(void*) { at.push_back(clock->NowMs()); }
};

// Runs the timer over `untilMs` in 10 ms steps from a start of 0, triggering at the given
// times; the times of the redraws.
std::vector<TMillis> RedrawTimes(int quietMs, int maxMs, const std::set<TMillis>& triggers, TMillis untilMs) {
    FakeClock clock(0);
    TGfxRefreshTimer timer;
    timer.SetQuietDelay(quietMs);
    timer.SetMaxDelay(maxMs);
    Redraws redraws;
    redraws.clock = &clock;
    timer.OnRefresh.Add(&redraws, &Redraws::OnRefresh);
    for (TMillis now = 0; now <= untilMs; now += 10) {
        clock.Set(now);
        if (triggers.count(now) != 0) {
            timer.Trigger();
        }
        timer.OnTimer();
    }
    return redraws.at;
}

TEST(GfxRefreshTimer, BurstsGiveOneRedrawEach) {
    struct Case {
        const char* what;
        std::set<TMillis> triggers;
        std::vector<TMillis> redraws;
    };
    const Case cases[] = {
        {"one trigger: after the quiet delay", {0}, {70}},
        {"a trigger every 50 ms: at the maximum delay", {0, 50, 100, 150, 200, 250}, {110, 150 + 110}},
        {"a trigger inside the quiet delay moves it", {0, 60}, {110}},
        {"two bursts", {0, 200, 230}, {70, 300}},
        {"no trigger", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RedrawTimes(70, 110, c.triggers, 600), c.redraws) << c.what;
    }
}

TEST(GfxRefreshTimer, AShorterMaximumDelayWins) {
    EXPECT_EQ(RedrawTimes(100, 40, {0}, 300), (std::vector<TMillis>{40}));
}

TEST(GfxRefreshTimer, ATimerWokenEarlyWaitsForTheDeadline) {
    FakeClock clock(0);
    TGfxRefreshTimer timer;
    timer.SetQuietDelay(70);
    timer.Trigger();
    clock.Set(69);
    timer.OnTimer();
    EXPECT_TRUE(timer.IsPending());
    clock.Set(70);
    timer.OnTimer();
    EXPECT_FALSE(timer.IsPending());
}

} // namespace
