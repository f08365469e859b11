// The port's side of a blocking wait: it sleeps until bytes arrive or the scheduler's next
// deadline, never past it, and its own timer slows down while nothing is on its way.

#include "FakeClock.h"
#include "InMemoryPort.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstddef>
#include <memory>
#include <string>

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
    EXPECT_EQ(port.GetStepInterval(), 0) << "a request for a free line goes on the next pass";
    port.OnTimer();
    // 3 request and 5 answer bytes of ten bits each take 8 ms at 9600 baud.
    EXPECT_EQ(port.GetStepInterval(), 8) << "not before the whole answer can be there";
    for (int i = 0; i < 200 && channel->IsBusy(); ++i) {
        clock.Advance(20);
        port.OnTimer();
    }
    EXPECT_EQ(port.GetStepInterval(), TVirtualVarkCommPort::kIdleStepInterval);
}

} // namespace

namespace {

TEST_F(PortWaitTest, WhileAnAnswerIsAwaitedTheOwnTimerWaitsForWhatTheLineStillHasToCarry) {
    // The request (3 bytes) and the answer (60) take 65 ms on the wire at 9600 baud.
    const int pace = TVirtualVarkCommPort::kAwaitingStepInterval;
    channel->SetExpectedAnswerLength(60);
    port.AnswerNothing();
    channel->Send();
    port.OnTimer();
    ASSERT_TRUE(channel->IsBusy());
    EXPECT_EQ(port.GetStepInterval(), 65);

    TBytes part(30, 0x11);
    part[0] = 0xF0;
    clock.Advance(20);
    port.Inject(part);
    port.OnTimer();
    ASSERT_TRUE(channel->IsBusy());
    EXPECT_EQ(port.GetStepInterval(), 45)
        << "half of it came early: the line still says when it can be whole";

    clock.Advance(50);
    port.OnTimer();
    ASSERT_TRUE(channel->IsBusy());
    // 30 bytes lacking take 31 ms, of which a converter may hold back 16.
    EXPECT_EQ(port.GetStepInterval(), 31 - 16) << "late: from what is still lacking";

    port.Inject(TBytes(28, 0x11));
    port.OnTimer();
    ASSERT_TRUE(channel->IsBusy());
    EXPECT_EQ(port.GetStepInterval(), pace) << "two bytes lacking: at the awaiting pace";

    // Never past the moment the exchange runs late.
    for (int i = 0; i < 200 && channel->IsBusy(); ++i) {
        const int interval = port.GetStepInterval();
        EXPECT_GE(interval, 1);
        clock.Advance(interval);
        port.OnTimer();
    }
    EXPECT_TRUE(channel->HasError()) << "the rest never came";
}

TEST_F(PortWaitTest, AnAnswerWithItsLengthInTheHeaderMayBeAsShortAsAny) {
    // Until the header came, 5 bytes after the 3 of the request: 8 ms at 9600 baud.
    channel->SetExpectedAnswerLength(1000);
    channel->SetLengthInHeader(true);
    port.AnswerNothing();
    channel->Send();
    port.OnTimer();
    EXPECT_EQ(port.GetStepInterval(), 8);
}

TEST_F(PortWaitTest, ARequestHeldBackWaitsForTheLineInsteadOfSpinning) {
    channel->SetGapAfterSuccess(20);
    port.AnswerAlways({0xF0, 0x00, 0x05, 0x21, 0x16});
    channel->Send();
    port.OnTimer();
    port.OnTimer();
    ASSERT_FALSE(channel->IsBusy());
    ASSERT_FALSE(channel->HasError());
    channel->Send();
    EXPECT_EQ(port.GetStepInterval(), 21) << "the gap after the answer";

    // Another channel's request waits while this one awaits its answer.
    port.AnswerNothing();
    clock.Advance(21);
    port.OnTimer();
    ASSERT_TRUE(channel->IsBusy());
    const std::unique_ptr<TVirtualVarkCommPortSocket> other = port.CreateSocket();
    other->SetRequest({0xF0, 0x22, 0x12});
    other->SetExpectedAnswerLength(5);
    other->SetAnswerHeader({0xF0});
    other->Send();
    EXPECT_EQ(port.GetStepInterval(), 8) << "the awaited answer, not the held-back request";
}

// Stray bytes before an answer that arrives whole are taken from the device in one step and
// dropped one per step: a blocking wait steps on through them instead of sleeping until the
// answer's start deadline. Past ten dropped bytes the port gives up and pauses the line.
struct TStrayBytes {
    std::size_t count;
    bool answered;
};

class StrayBytesInABlockingWait : public PortWaitTest, public testing::WithParamInterface<TStrayBytes> {};

TEST_P(StrayBytesInABlockingWait, AreWorkedThroughBeforeTheAnswerStartDeadline) {
    const TStrayBytes& c = GetParam();
    const TBytes pattern = {0x55, 0x00, 0xFF};
    TBytes stray;
    for (std::size_t i = 0; i < c.count; ++i) {
        stray.push_back(pattern[i % pattern.size()]);
    }
    port.PutGarbageBefore(stray);
    port.AnswerAlways({0xF0, 0x00, 0x05, 0x21, 0x16});
    const TMillis start = clock.NowMs();
    channel->Send();
    // A blocking wait's loop: a step, then a sleep until something is due.
    for (int i = 0; i < 100 && channel->IsBusy(); ++i) {
        port.OnTimer();
        if (channel->IsBusy()) {
            port.WaitForActivity(start + 60'000);
        }
    }
    ASSERT_FALSE(channel->IsBusy());
    // 3 request bytes at 9600 baud and the answer margin: the answer must begin by 502 ms.
    EXPECT_LT(clock.NowMs() - start, 502) << "the wait slept while the kept bytes waited for steps";
    EXPECT_EQ(channel->HasError(), !c.answered);
    if (c.answered) {
        EXPECT_EQ(channel->GetAnswer(), (TBytes{0xF0, 0x00, 0x05, 0x21, 0x16}));
        return;
    }
    // Given up: the next request waits out the answer margin and the pause.
    channel->Send();
    port.OnTimer();
    EXPECT_EQ(port.WrittenFrames().size(), 1U);
    EXPECT_EQ(port.GetStepInterval(), 500 + 1000 + 1);
    clock.Advance(500 + 1000 + 1);
    port.OnTimer();
    EXPECT_EQ(port.WrittenFrames().size(), 2U);
}

INSTANTIATE_TEST_SUITE_P(Counts, StrayBytesInABlockingWait,
                         testing::Values(TStrayBytes{1, true}, TStrayBytes{3, true}, TStrayBytes{10, true},
                                         TStrayBytes{11, false}),
                         [](const testing::TestParamInfo<TStrayBytes>& row) {
                             return std::to_string(row.param.count) + "StrayBytes";
                         });

/// The in-memory port with the real ports' own timer, counting its scheduler steps.
class OwnTimerPort : public InMemoryPort {
public:
    using TVirtualVarkCommPort::StartOwnTimer;
    using TVirtualVarkCommPort::StopOwnTimer;
    ~OwnTimerPort() override { StopOwnTimer(); }
    int steps = 0;

protected:
    void Process() override {
        ++steps;
        InMemoryPort::Process();
    }
};

TEST(PortOwnTimer, SendsOnTheNextPassAndCountsFromTheLastStepWhoeverRanIt) {
    FakeClock clock;
    OwnTimerPort port;
    ASSERT_TRUE(port.Open());
    port.StartOwnTimer();
    const std::unique_ptr<TVirtualVarkCommPortSocket> channel = port.CreateSocket();
    channel->SetRequest({0xF0, 0x21, 0x11});
    channel->SetExpectedAnswerLength(5);
    channel->SetAnswerHeader({0xF0});
    port.AnswerAlways({0xF0, 0x00, 0x05, 0x21, 0x16});
    port.SetAnswerDelay(8);
    QCoreApplication::processEvents();

    channel->Send();
    QCoreApplication::processEvents();
    EXPECT_EQ(port.WrittenFrames().size(), 1U) << "written on the next pass, without a sleep";
    ASSERT_TRUE(channel->IsBusy());

    // The processing tick's step finds the answer whole: the own timer has nothing left.
    clock.Advance(8);
    port.OnTimer();
    ASSERT_FALSE(channel->IsBusy());
    EXPECT_FALSE(channel->HasError());
    const int steps = port.steps;
    QEventLoop loop;
    QTimer::singleShot(40, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(port.steps, steps) << "no own wake-up after the exchange ended";
}

} // namespace
