// The port's side of a blocking wait: it sleeps until bytes arrive or the scheduler's next
// deadline, never past it, and its own timer slows down while nothing is on its way.

#include "FakeClock.h"
#include "InMemoryPort.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class PortWaitTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(port.Open());
        port.SetWaitClock(&clock);
        channel->SetRequest({0xF0, 0x21, 0x11});
        channel->SetExpectedAnswerLength(5);
        channel->SetAnswerHeader({0xF0});
    }

    FakeClock clock;
    InMemoryPort port;
    std::unique_ptr<TVirtualVarkCommPortSocket> channel = port.CreateSocket();
};

TEST_F(PortWaitTest, SleepsUntilTheAnswerOrTheDeadlineAndNeverPastIt) {
    // Nothing on its way: the wait lasts until the caller's own limit.
    TMillis start = clock.NowMs();
    port.WaitForActivity(start + 300);
    EXPECT_EQ(clock.NowMs(), start + 300);

    // An answer 40 ms away: the wait ends when it is there.
    port.SetAnswerDelay(40);
    port.AnswerAlways({0xF0, 0x00, 0x05, 0x21, 0x16});
    channel->Send();
    port.OnTimer();
    ASSERT_TRUE(channel->IsBusy());
    start = clock.NowMs();
    port.WaitForActivity(start + 10'000);
    EXPECT_EQ(clock.NowMs(), start + 40);
    port.OnTimer();
    EXPECT_FALSE(channel->IsBusy());
    EXPECT_FALSE(channel->HasError());

    // A silent far end: the wait ends just past the answer's deadline, and the step then
    // ends the exchange.
    port.AnswerNothing();
    clock.Advance(1000);
    channel->Send();
    port.OnTimer();
    ASSERT_TRUE(channel->IsBusy());
    start = clock.NowMs();
    port.WaitForActivity(start + 60'000);
    EXPECT_LT(clock.NowMs() - start, 1000);
    EXPECT_LE(clock.NowMs() - start, port.GetExchangeBound(3, 5, 0, 0));
    port.OnTimer();
    EXPECT_FALSE(channel->IsBusy());
    EXPECT_TRUE(channel->HasError());
}

TEST_F(PortWaitTest, TheOwnTimerSlowsDownWhileNothingIsOnItsWay) {
    EXPECT_EQ(port.GetStepInterval(), TVirtualVarkCommPort::kIdleStepInterval);
    port.AnswerNothing();
    channel->Send();
    EXPECT_EQ(port.GetStepInterval(), 1) << "a request waits to go out";
    port.OnTimer();
    EXPECT_EQ(port.GetStepInterval(), TVirtualVarkCommPort::kAwaitingStepInterval);
    for (int i = 0; i < 200 && channel->IsBusy(); ++i) {
        clock.Advance(20);
        port.OnTimer();
    }
    EXPECT_EQ(port.GetStepInterval(), TVirtualVarkCommPort::kIdleStepInterval);
}

} // namespace

namespace {

TEST_F(PortWaitTest, WhileAnAnswerIsAwaitedTheOwnTimerWaitsForWhatTheLineStillHasToCarry) {
    // 60 bytes take 50 ms at 9600 baud; the step comes one awaiting pace early.
    const int pace = TVirtualVarkCommPort::kAwaitingStepInterval;
    channel->SetExpectedAnswerLength(60);
    port.AnswerNothing();
    channel->Send();
    port.OnTimer();
    ASSERT_TRUE(channel->IsBusy());
    EXPECT_NEAR(port.GetStepInterval(), 50 - pace, 1);

    TBytes half(30, 0x11);
    half[0] = 0xF0;
    port.Inject(half);
    port.OnTimer();
    ASSERT_TRUE(channel->IsBusy());
    EXPECT_NEAR(port.GetStepInterval(), 25 - pace, 1) << "half of it came";

    // Never past the moment the exchange runs late.
    for (int i = 0; i < 200 && channel->IsBusy(); ++i) {
        const int interval = port.GetStepInterval();
        EXPECT_GE(interval, 1);
        clock.Advance(interval);
        port.OnTimer();
    }
    EXPECT_TRUE(channel->HasError()) << "the rest never came";
}

} // namespace
