/*
 * Checks two kinds of timing against a fake clock that moves only when a test advances it: a
 * counter that elapses once per start, and a timer that ticks repeatedly. Both count a period as
 * over only when strictly more than the interval has passed, so the tests step to the exact limit
 * and then one millisecond further. Time passing does nothing by itself; the tests ask through
 * `IsElapsed`, `Poll` or `CheckElapsed`, or call the timer's routine directly.
 */
#include "FakeClock.h"
#include "TImprovedVCLTimer.h"
#include "TTimeCounter.h"
#include "TVirtualVarkTimeCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct ElapseCounter {
    int count = 0;
    void Hit() { ++count; }
};

class TimeCounterTest : public testing::Test {
protected:
    FakeClock clock;
    TTimeCounter counter;
    ElapseCounter fired;
    // Each test starts with the subscriber in place, so `fired.count` holds the number of elapses
    // reported since the test began.
    void SetUp() override { counter.OnElapsed.Add(&fired, &ElapseCounter::Hit); }
};

TEST_F(TimeCounterTest, IntervalIsCutToWholeMilliseconds) {
    const struct {
        double seconds;
        double interval;
    } cases[] = {{2.5, 2.5}, {0.0015, 0.001}, {0.9999, 0.999}, {0.0, 0.0}};
    for (const auto& c : cases) {
        // The fraction of a millisecond is dropped, not rounded: 0.9999 s is 999.9 ms, is kept as
        // 999 ms and reads back as 0.999.
        counter.SetInterval(c.seconds);
        EXPECT_DOUBLE_EQ(counter.GetInterval(), c.interval) << c.seconds;
    }
    TVirtualVarkTimeCounter fresh;
    EXPECT_DOUBLE_EQ(fresh.GetInterval(), 1.0);
}

TEST_F(TimeCounterTest, IntervalOutsideItsRangeIsHeldToIt) {
    // The limit is kept in milliseconds while the interval is set and read in seconds.
    const double largest = static_cast<double>(TVirtualVarkTimeCounter::kLargestIntervalMs) * 0.001;
    const struct {
        double seconds;
        double interval;
    } cases[] = {{std::nan(""), 0.0},
                 {-5.0, 0.0},
                 {-std::numeric_limits<double>::infinity(), 0.0},
                 {1e300, largest},
                 {std::numeric_limits<double>::infinity(), largest}};
    for (const auto& c : cases) {
        // NaN and negative values become 0, and values too large, infinity included, become the
        // largest interval.
        counter.SetInterval(c.seconds);
        EXPECT_DOUBLE_EQ(counter.GetInterval(), c.interval) << c.seconds;
    }
    // The largest interval never elapses, and starting it arms the timer safely.
    counter.SetInterval(1e300);
    counter.Start();
    // A billion milliseconds is over eleven days.
    clock.Advance(1'000'000'000);
    EXPECT_FALSE(counter.IsElapsed());
    EXPECT_TRUE(counter.IsRunning());
}

TEST_F(TimeCounterTest, ElapsesOnlyWhenStrictlyMoreThanTheIntervalPassed) {
    counter.SetInterval(1.0);
    EXPECT_FALSE(counter.IsStarted());
    counter.Start();
    clock.Advance(1000);
    EXPECT_FALSE(counter.IsElapsed());
    EXPECT_TRUE(counter.IsRunning());
    EXPECT_DOUBLE_EQ(counter.GetElapsedSeconds(), 1.0);
    clock.Advance(1);
    EXPECT_TRUE(counter.IsElapsed());
    EXPECT_FALSE(counter.IsRunning());
    EXPECT_TRUE(counter.IsStarted());
    clock.Advance(5000);
    counter.Poll();
    // The 5000 ms after the elapse and the extra `Poll` add no second call.
    EXPECT_EQ(fired.count, 1); // once per start

    counter.Start(); // from elapsed: runs again
    EXPECT_FALSE(counter.IsElapsed());
    clock.Advance(1001);
    EXPECT_TRUE(counter.IsElapsed());
    EXPECT_EQ(fired.count, 2);
}

TEST_F(TimeCounterTest, ZeroIntervalElapsesAtOnce) {
    counter.SetInterval(0);
    counter.Start();
    // The call comes from `Start` itself: the clock has not moved and nobody has asked yet.
    EXPECT_EQ(fired.count, 1);
    EXPECT_TRUE(counter.IsElapsed());
    EXPECT_FALSE(counter.IsRunning());
    counter.Restart();
    EXPECT_EQ(fired.count, 2);
}

TEST_F(TimeCounterTest, StartWhileRunningKeepsTheStartTimeRestartMovesIt) {
    counter.SetInterval(1.0);
    counter.Start();
    clock.Advance(600);
    counter.Start();
    clock.Advance(401);
    // 600 + 401 = 1001 ms since the first start. Had the second `Start` moved the start time, only
    // 401 ms would have passed.
    EXPECT_TRUE(counter.IsElapsed());

    counter.Restart();
    clock.Advance(600);
    counter.Restart();
    EXPECT_DOUBLE_EQ(counter.GetElapsedSeconds(), 0.0);
    clock.Advance(1000);
    EXPECT_FALSE(counter.IsElapsed());
    clock.Advance(1);
    EXPECT_TRUE(counter.IsElapsed());
}

TEST_F(TimeCounterTest, StopClearsEveryFlagAndTheTimerMessageElapses) {
    counter.SetInterval(1.0);
    counter.Start();
    clock.Advance(2000);
    // The interval is long over, but nobody asked before the stop, so the elapse is never
    // reported.
    counter.Stop();
    EXPECT_FALSE(counter.IsStarted());
    EXPECT_FALSE(counter.IsRunning());
    EXPECT_FALSE(counter.IsElapsed());
    EXPECT_EQ(fired.count, 0);

    counter.Start();
    // No time has passed since the start, so this routine elapses the counter without looking at
    // the clock.
    counter.OnTimer(); // the timer's own elapse routine
    EXPECT_TRUE(counter.IsElapsed());
    EXPECT_EQ(fired.count, 1);
}

class ImprovedTimerTest : public testing::Test {
protected:
    FakeClock clock;
    TImprovedVCLTimer timer;
    int ticks = 0;
    // Starts as a non-null address, so finding null later shows that the handler ran and was given
    // null.
    void* sender = &ticks;
    void SetUp() override {
        timer.OnTimer = [this](void* s) {
            ++ticks;
            sender = s;
        };
    }
};

TEST_F(ImprovedTimerTest, CheckElapsedCatchesUpOnceThenWaitsAFullInterval) {
    EXPECT_TRUE(timer.GetEnabled());
    EXPECT_EQ(timer.GetInterval(), 1000);
    timer.SetInterval(100);
    clock.Advance(150);
    timer.CheckElapsed();
    // The check comes 50 ms late and ticks once; the next period counts from this check and not
    // from when the tick was due.
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(sender, nullptr);
    timer.CheckElapsed();
    clock.Advance(100);
    timer.CheckElapsed(); // exactly one interval: not yet
    EXPECT_EQ(ticks, 1);
    clock.Advance(1);
    timer.CheckElapsed();
    EXPECT_EQ(ticks, 2);
}

TEST_F(ImprovedTimerTest, EnablingResetsTheLastTickOnlyWhenItWasDisabled) {
    timer.SetInterval(100);
    clock.Advance(80);
    timer.SetEnabled(true); // already enabled: the last tick stays
    clock.Advance(21);
    timer.CheckElapsed();
    // 80 + 21 = 101 ms since the last tick. Had enabling again reset it, only 21 ms would have
    // passed.
    EXPECT_EQ(ticks, 1);

    timer.SetEnabled(false);
    clock.Advance(500);
    timer.CheckElapsed();
    timer.OnTick();
    EXPECT_EQ(ticks, 1); // a disabled timer never ticks
    timer.SetEnabled(true);
    // The 500 ms spent disabled do not count: the period began when the timer was enabled, and
    // exactly 100 ms is not enough.
    clock.Advance(100);
    timer.CheckElapsed();
    EXPECT_EQ(ticks, 1);
    clock.Advance(1);
    timer.CheckElapsed();
    EXPECT_EQ(ticks, 2);
}

// A write waits one period after the last edit: each edit restarts its timer.
TEST_F(ImprovedTimerTest, ARestartBeginsThePeriodAgainEnabledOrNot) {
    timer.SetInterval(100);
    clock.Advance(80);
    timer.Restart();
    clock.Advance(100);
    timer.CheckElapsed();
    // 180 ms since the timer was made, but only 100 since the restart.
    EXPECT_EQ(ticks, 0);
    clock.Advance(1);
    timer.CheckElapsed();
    EXPECT_EQ(ticks, 1);

    timer.SetEnabled(false);
    clock.Advance(500);
    timer.Restart();
    // A restart also enables a timer that was disabled.
    EXPECT_TRUE(timer.GetEnabled());
    clock.Advance(101);
    timer.CheckElapsed();
    EXPECT_EQ(ticks, 2);
}

TEST_F(ImprovedTimerTest, ATickRestartsThePeriodAndAnEmptyHandlerIsFine) {
    timer.SetInterval(100);
    clock.Advance(60);
    timer.OnTick(); // as if the timer's own message came
    EXPECT_EQ(ticks, 1);
    clock.Advance(100);
    timer.CheckElapsed();
    // The direct tick at 60 ms began a new period, so at 160 ms exactly 100 have passed.
    EXPECT_EQ(ticks, 1);

    timer.OnTimer = nullptr;
    clock.Advance(1);
    timer.CheckElapsed(); // ticks with nobody to call
    EXPECT_EQ(ticks, 1);

    timer.OnTimer = [this](void*) { ++ticks; };
    timer.SetInterval(0);
    timer.CheckElapsed(); // no time since that tick
    EXPECT_EQ(ticks, 1);
    clock.Advance(1);
    timer.CheckElapsed(); // interval 0: any passed millisecond is overdue
    EXPECT_EQ(ticks, 2);
}

} // namespace
