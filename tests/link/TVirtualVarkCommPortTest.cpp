#include "FakeClock.h"
#include "InMemoryPort.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

const TBytes kHeader{0xF0, 0x00, 0x05, 0x01};
const TBytes kAnswer{0xF0, 0x00, 0x05, 0x01, 0xF6};

TBytes Filled(std::size_t size, std::uint8_t value) {
    return TBytes(size, value);
}

class PortTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(port.Open()); }

    void Step(int times = 1) {
        for (int i = 0; i < times; ++i) {
            port.OnTimer();
        }
    }
    static void Load(TVirtualVarkCommPortSocket& ch, const TBytes& request, std::uint32_t length,
                     const TBytes& header) {
        ch.SetRequest(request);
        ch.SetExpectedAnswerLength(length);
        ch.SetAnswerHeader(header);
    }
    void SendStandard(TVirtualVarkCommPortSocket& ch) {
        Load(ch, {0xF0, 0x01, 0x01, 0xF2}, 5, kHeader);
        ch.Send();
    }

    FakeClock clock;
    InMemoryPort port;
    std::unique_ptr<TVirtualVarkCommPortSocket> channel = port.CreateSocket();
};

// Deadlines in ms after the write (or after the pattern matched), as the line speed sets them.
struct DeadlineCase {
    std::uint32_t baud;
    std::uint32_t requestSize;
    std::uint32_t answerLength;
    std::uint32_t extraTime;
    TMillis write;       // the write gives up after this long
    TMillis answerStart; // the first answer byte must have come by then
    TMillis matchedEnd;  // the whole answer, counted from the pattern match
};

const DeadlineCase kDeadlines[] = {
    {9600, 12, 25, 0, 312, 511, 241},    // 1200 bytes per second
    {57600, 12, 25, 0, 312, 501, 206},   // 7200 bytes per second
    {9600, 4, 1026, 50, 304, 553, 1910}, // the long settings answer, extra answer time
    {1200, 10, 25, 0, 370, 573, 533},    // 150 bytes per second: 7 ms per written byte
    {7, 12, 25, 0, 312, 511, 241},       // below 8 baud the port assumes 1200 bytes per second
};

void PrintTo(const DeadlineCase& c, std::ostream* os) {
    *os << c.baud << " baud, " << c.requestSize << " bytes out, " << c.answerLength << " back, extra "
        << c.extraTime;
}

// Start times early in the program's life, just before the point where a 32-bit
// millisecond counter would wrap (49.7 days), and well beyond it.
const TMillis kStarts[] = {1'000'000, (TMillis{1} << 32) - 200, TMillis{60} * 24 * 3600 * 1000};

class DeadlineTest : public testing::TestWithParam<DeadlineCase> {
protected:
    void Prepare(InMemoryPort& port, TVirtualVarkCommPortSocket& ch) {
        const DeadlineCase& c = GetParam();
        port.SetBaudRate(c.baud);
        ASSERT_TRUE(port.Open());
        TBytes header{0xF0, 0x00, 0x00, 0x01};
        ch.SetRequest(Filled(c.requestSize, 0x11));
        ch.SetExpectedAnswerLength(c.answerLength);
        ch.SetAnswerHeader(header);
        ch.SetExtraAnswerTime(c.extraTime);
        ch.Send();
    }
};

TEST_P(DeadlineTest, WriteGivesUpAtItsDeadline) {
    for (const TMillis start : kStarts) {
        FakeClock clock(start);
        InMemoryPort port;
        auto ch = port.CreateSocket();
        Prepare(port, *ch);
        port.LimitWrites(0);
        int writes = 0;
        port.OnWrite = [&] {
            ++writes;
            clock.Advance(1);
        };
        port.OnTimer();
        EXPECT_EQ(writes, GetParam().write) << "start " << start;
        EXPECT_FALSE(ch->IsBusy());
        EXPECT_TRUE(ch->HasError());
    }
}

TEST_P(DeadlineTest, SilenceFailsJustAfterTheAnswerStartDeadline) {
    for (const TMillis start : kStarts) {
        FakeClock clock(start);
        InMemoryPort port;
        auto ch = port.CreateSocket();
        Prepare(port, *ch);
        port.OnTimer();
        ASSERT_EQ(port.WrittenFrames().size(), 1U);
        clock.Advance(GetParam().answerStart);
        port.OnTimer();
        EXPECT_TRUE(ch->IsBusy()) << "start " << start;
        clock.Advance(1);
        port.OnTimer();
        EXPECT_FALSE(ch->IsBusy()) << "start " << start;
        EXPECT_TRUE(ch->HasError());
    }
}

TEST_P(DeadlineTest, MatchedAnswerMustBeCompleteByItsOwnDeadline) {
    for (const TMillis start : kStarts) {
        FakeClock clock(start);
        InMemoryPort port;
        auto ch = port.CreateSocket();
        Prepare(port, *ch);
        port.OnTimer();
        clock.Advance(5);
        port.Inject({0xF0, 0x00, 0x00, 0x01}); // the header only
        port.OnTimer();
        clock.Advance(GetParam().matchedEnd);
        port.OnTimer();
        EXPECT_TRUE(ch->IsBusy()) << "start " << start;
        clock.Advance(1);
        port.OnTimer();
        EXPECT_FALSE(ch->IsBusy());
        EXPECT_TRUE(ch->HasError());
        EXPECT_EQ(ch->GetAnswer(), (TBytes{0xF0, 0x00, 0x00, 0x01})); // the part that came stays readable
    }
}

INSTANTIATE_TEST_SUITE_P(LineSpeeds, DeadlineTest, testing::ValuesIn(kDeadlines));

TEST_F(PortTest, ChannelsSendingInOneStepAreWrittenInCreationOrderAndToldApartByPattern) {
    auto second = port.CreateSocket();
    Load(*second, {0xF0, 0x02, 0xF2}, 5, {0xF0, 0x00, 0x05, 0x02});
    second->Send();
    SendStandard(*channel);
    Step();
    ASSERT_EQ(port.WrittenFrames().size(), 2U);
    EXPECT_EQ(port.WrittenFrames()[0][1], 0x01);
    EXPECT_EQ(port.WrittenFrames()[1][1], 0x02);

    port.Inject({0xF0, 0x00, 0x05, 0x02, 0xF7});
    Step();
    EXPECT_TRUE(channel->IsBusy());
    EXPECT_FALSE(second->IsBusy());
    EXPECT_FALSE(second->HasError());
    port.Inject(kAnswer);
    Step();
    EXPECT_FALSE(channel->IsBusy());
    EXPECT_EQ(channel->GetAnswer(), kAnswer);
}

TEST_F(PortTest, PartialAnswerTakesEveryFollowingByte) {
    auto second = port.CreateSocket();
    Load(*second, {0x02}, 5, {0xF0, 0x00, 0x05, 0x02});
    second->Send();
    SendStandard(*channel);
    Step();
    port.Inject({0xF0, 0x00, 0x05}); // too short for any pattern
    Step();
    port.Inject({0x01}); // now channel's pattern fits
    Step();
    port.Inject({0xF0, 0x00, 0x05, 0x02, 0xF7}); // the second's answer, but the first is in progress
    Step();
    EXPECT_FALSE(channel->IsBusy());
    EXPECT_EQ(channel->GetAnswer(), (TBytes{0xF0, 0x00, 0x05, 0x01, 0xF0}));
    EXPECT_TRUE(second->IsBusy());
}

TEST_F(PortTest, AnswerSplitAcrossReadsIsCollected) {
    port.AnswerAlways(kAnswer);
    port.SplitReads(2);
    SendStandard(*channel);
    Step(); // writes, reads F0 00: shorter than the pattern
    EXPECT_TRUE(channel->IsBusy());
    Step(); // 05 01: the pattern fits
    EXPECT_TRUE(channel->IsBusy());
    Step();
    EXPECT_FALSE(channel->IsBusy());
    EXPECT_FALSE(channel->HasError());
    EXPECT_EQ(channel->GetAnswer(), kAnswer);
}

TEST_F(PortTest, GarbageBeforeTheAnswerIsDiscardedOneBytePerStep) {
    port.AnswerAlways(kAnswer);
    port.PutGarbageBefore({0x00, 0x55, 0xAA});
    SendStandard(*channel);
    Step(3); // the write and three discards
    EXPECT_TRUE(channel->IsBusy());
    Step();
    EXPECT_FALSE(channel->IsBusy());
    EXPECT_FALSE(channel->HasError());
    EXPECT_EQ(channel->GetAnswer(), kAnswer);
}

TEST_F(PortTest, LongPatternWithTooFewBytesDiscardsTheFirst) {
    Load(*channel, {0x01}, 6, {1, 2, 3, 4, 5});
    channel->Send();
    Step();
    port.Inject({1, 2, 3, 4});
    Step(); // four bytes, fewer than the pattern: the first one goes
    port.Inject({5, 6});
    Step(); // 2 3 4 5 6 no longer begins with the pattern
    EXPECT_TRUE(channel->IsBusy());
    EXPECT_TRUE(channel->GetAnswer().empty());
}

TEST_F(PortTest, EmptyPatternAgreesWithAnythingButTheLengthInHeaderNeedsThreeBytes) {
    Load(*channel, {0x01}, 5, {});
    channel->SetLengthInHeader(true);
    channel->Send();
    Step();
    port.Inject({0x09, 0x00});
    Step();
    EXPECT_TRUE(channel->GetAnswer().empty());
    port.Inject({0x06, 1, 2, 3});
    Step();
    EXPECT_FALSE(channel->IsBusy());
    EXPECT_FALSE(channel->HasError());
    EXPECT_EQ(channel->GetAnswer(), (TBytes{0x09, 0x00, 0x06, 1, 2, 3}));
}

struct LengthCase {
    std::uint8_t high;
    std::uint8_t low;
    bool matches;
};

void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << "length " << (c.high * 256 + c.low);
}

class LengthInHeaderTest : public PortTest, public testing::WithParamInterface<LengthCase> {};

TEST_P(LengthInHeaderTest, LengthOutsideFiveTo3000NeverMatches) {
    const LengthCase& c = GetParam();
    const std::uint32_t length = c.high * 256U + c.low;
    Load(*channel, {0xF0, 0x01, 0x01, 0xF2}, 5, {0xF0, 0x00, 0x00, 0x01}); // bytes 1 and 2 are not compared
    channel->SetLengthInHeader(true);
    channel->Send();
    Step();
    TBytes answer{0xF0, c.high, c.low, 0x01};
    answer.resize(std::max<std::size_t>(length, 4), 0x33);
    port.Inject(answer);
    Step();
    if (c.matches) {
        EXPECT_FALSE(channel->IsBusy());
        EXPECT_FALSE(channel->HasError());
        EXPECT_EQ(channel->GetAnswer(), answer);
    } else {
        EXPECT_TRUE(channel->IsBusy());
        EXPECT_TRUE(channel->GetAnswer().empty());
        clock.Advance(503); // the answer-start deadline of a 4-byte request
        Step();             // the first byte was discarded, the rest still fits nobody
        EXPECT_TRUE(channel->IsBusy());
        clock.Advance(1);
        Step();
        EXPECT_FALSE(channel->IsBusy());
        EXPECT_TRUE(channel->HasError());
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, LengthInHeaderTest,
                         testing::Values(LengthCase{0x00, 0x05, true},  // header and sum only
                                         LengthCase{0x00, 0x07, true},  // two payload bytes
                                         LengthCase{0x0B, 0xB8, true},  // 3000
                                         LengthCase{0x0B, 0xB9, false}, // 3001
                                         LengthCase{0x00, 0x04, false}, // shorter than a header
                                         LengthCase{0x00, 0x00, false}));

TEST_F(PortTest, GivesUpAfterTenDiscardsAndPausesWriting) {
    SendStandard(*channel);
    Step();
    port.Inject(Filled(14, 0x55));
    Step(10); // one byte per step
    EXPECT_TRUE(channel->IsBusy());
    Step(); // the eleventh unmatched run: everyone fails
    EXPECT_FALSE(channel->IsBusy());
    EXPECT_TRUE(channel->HasError());
    EXPECT_EQ(port.PendingInput(), 0U);

    port.ClearLog();
    SendStandard(*channel);
    clock.Advance(1500);
    Step();
    EXPECT_TRUE(port.WrittenFrames().empty());
    clock.Advance(1);
    Step();
    EXPECT_EQ(port.WrittenFrames().size(), 1U);

    // The count starts again after a give-up: this answer may begin with stray bytes too.
    port.Inject({0x55, 0x55, 0x55, 0xF0, 0x00, 0x05, 0x01, 0xF6});
    Step(4); // three discards, then the answer
    EXPECT_FALSE(channel->IsBusy());
    EXPECT_FALSE(channel->HasError());
    EXPECT_EQ(channel->GetAnswer(), kAnswer);
}

// Nine bytes discarded for an exchange that then ends without its answer; what comes next
// gets the whole allowance of ten again.
enum class TFreshStart { NextRequest, Open };

class DiscardCountTest : public PortTest, public testing::WithParamInterface<TFreshStart> {};

TEST_P(DiscardCountTest, StartsAgainForARequestWithNothingElseAwaitedAndAtOpen) {
    SendStandard(*channel);
    Step();
    port.Inject(Filled(12, 0x55));
    Step(9);
    if (GetParam() == TFreshStart::Open) {
        ASSERT_TRUE(port.Open());
    } else {
        clock.Advance(504); // past the answer-start deadline
        Step();
        ASSERT_FALSE(channel->IsBusy());
        clock.Advance(51); // the gap after an error
    }
    SendStandard(*channel);
    Step();
    port.Inject(Filled(14, 0x55));
    Step(10);
    EXPECT_TRUE(channel->IsBusy()) << "ten discards allowed";
    Step();
    EXPECT_FALSE(channel->IsBusy());
    EXPECT_TRUE(channel->HasError());
}

INSTANTIATE_TEST_SUITE_P(Cases, DiscardCountTest,
                         testing::Values(TFreshStart::NextRequest, TFreshStart::Open));

TEST_F(PortTest, ARequestWrittenWhileAnotherIsAwaitedLeavesTheCountRunning) {
    SendStandard(*channel);
    Step();
    port.Inject(Filled(12, 0x55));
    Step(9);
    // Cancelled, the first exchange frees the line but still awaits its answer.
    channel->Cancel();
    const std::unique_ptr<TVirtualVarkCommPortSocket> second = port.CreateSocket();
    Load(*second, {0xF0, 0x02, 0x01, 0xF3}, 5, {0xF0, 0x00, 0x05, 0x02});
    second->Send();
    clock.Advance(1);
    Step();
    ASSERT_EQ(port.WrittenFrames().size(), 2U);
    port.Inject(Filled(2, 0x55));
    Step(); // the tenth discard
    EXPECT_TRUE(second->IsBusy());
    Step();
    EXPECT_FALSE(second->IsBusy());
    EXPECT_TRUE(second->HasError());
}

TEST_F(PortTest, DiscardingStaleInputEndsTheGiveUpPauseOnlyWithNothingAwaited) {
    SendStandard(*channel);
    Step();
    port.Inject(Filled(15, 0x55));
    port.DiscardStaleInput();
    EXPECT_EQ(port.PendingInput(), 15U) << "an awaited answer keeps its bytes";
    Step(11); // the give-up, writing paused
    ASSERT_TRUE(channel->HasError());
    port.Inject(Filled(7, 0x66));
    port.DiscardStaleInput();
    EXPECT_EQ(port.PendingInput(), 0U);
    port.ClearLog();
    port.AnswerAlways(kAnswer);
    SendStandard(*channel);
    Step(2);
    EXPECT_EQ(port.WrittenFrames().size(), 1U);
    EXPECT_FALSE(channel->IsBusy());
    EXPECT_FALSE(channel->HasError());
}

struct GapCase {
    bool succeed;
    std::uint32_t gapAfterError;
    std::uint32_t gapAfterSuccess;
    TMillis pause;
};

void PrintTo(const GapCase& c, std::ostream* os) {
    *os << (c.succeed ? "success" : "error") << ", pause " << c.pause;
}

class GapTest : public PortTest, public testing::WithParamInterface<GapCase> {};

TEST_P(GapTest, NextRequestWaitsForTheGapOfTheLastOutcome) {
    const GapCase& c = GetParam();
    auto second = port.CreateSocket();
    channel->SetGapAfterError(c.gapAfterError);
    channel->SetGapAfterSuccess(c.gapAfterSuccess);
    SendStandard(*channel);
    Step();
    clock.Advance(100);
    if (c.succeed) {
        port.Inject(kAnswer);
    } else {
        clock.Advance(412); // past the answer-start deadline
    }
    Step();
    ASSERT_EQ(channel->HasError(), !c.succeed);

    SendStandard(*second);
    clock.Advance(c.pause);
    Step();
    EXPECT_EQ(port.WrittenFrames().size(), 1U);
    clock.Advance(1);
    Step();
    EXPECT_EQ(port.WrittenFrames().size(), 2U);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, GapTest,
                         testing::Values(GapCase{true, 50, 20, 20}, GapCase{false, 50, 20, 50},
                                         GapCase{true, 500, 0, 0}, GapCase{false, 500, 20, 500}));

TEST_F(PortTest, PendingRequestOnAPulledCableFailsAndReopeningFreesTheLine) {
    auto second = port.CreateSocket();
    SendStandard(*channel);
    port.SetDevicePresent(false);
    Step();
    EXPECT_FALSE(channel->IsBusy());
    EXPECT_TRUE(channel->HasError());

    port.SetDevicePresent(true);
    ASSERT_TRUE(port.Open());
    SendStandard(*second);
    Step();
    EXPECT_EQ(port.WrittenFrames().size(), 1U);
}

// The processing tick leaves a port at rest out: it must never leave a request waiting.
TEST_F(PortTest, OnlyAClosedPortWithNothingToSendOrAwaitRests) {
    EXPECT_FALSE(port.IsAtRest()) << "open";
    port.Close();
    EXPECT_TRUE(port.IsAtRest());

    ASSERT_TRUE(port.Open());
    SendStandard(*channel);
    port.Close();
    EXPECT_FALSE(port.IsAtRest()) << "a request waits to go out";
    Step();
    EXPECT_TRUE(channel->HasError()) << "the closed port fails it";
    EXPECT_TRUE(port.IsAtRest());

    ASSERT_TRUE(port.Open());
    SendStandard(*channel);
    Step();
    ASSERT_TRUE(channel->IsBusy()) << "written, its answer awaited";
    port.Close();
    EXPECT_FALSE(port.IsAtRest()) << "an answer is awaited";
    clock.Advance(1000);
    Step();
    EXPECT_TRUE(channel->HasError()) << "its deadline fails it";
    EXPECT_TRUE(port.IsAtRest());
}

// A recognition aborted and started again opens the port afresh: the exchange the line
// was reserved for is over, so the next request must not wait out its deadlines.
TEST_F(PortTest, OpenAndRemovingTheWaitingChannelFreeTheLineAtOnce) {
    for (const bool reopen : {true, false}) {
        SCOPED_TRACE(reopen ? "reopened" : "channel removed");
        auto holder = port.CreateSocket();
        auto next = port.CreateSocket();
        clock.Advance(20'000);
        port.ClearLog();
        SendStandard(*holder);
        Step();
        ASSERT_TRUE(holder->IsBusy());
        if (reopen) {
            ASSERT_TRUE(port.Open());
        } else {
            holder.reset();
        }
        SendStandard(*next);
        Step();
        EXPECT_EQ(port.WrittenFrames().size(), 2U);
    }
}

// An answer that comes after its exchange gave up must not answer the next request, which
// the controller cannot have answered yet; whether it was read already or still waits in
// the device makes no difference.
TEST_F(PortTest, ALateAnswerIsDroppedWhenTheNextRequestGoesOut) {
    for (const bool readBeforeTheRequest : {true, false}) {
        SCOPED_TRACE(readBeforeTheRequest ? "in the receive buffer" : "still in the device");
        clock.Advance(20'000);
        SendStandard(*channel);
        Step();
        clock.Advance(512); // past the answer-start deadline
        Step();
        ASSERT_TRUE(channel->HasError());
        port.Inject(kAnswer); // the late answer
        if (readBeforeTheRequest) {
            Step();
        }
        clock.Advance(100);
        SendStandard(*channel);
        Step();
        EXPECT_TRUE(channel->IsBusy()) << "taken as the answer to the new request";
        EXPECT_EQ(port.PendingInput(), 0U);
        port.Inject(kAnswer); // the real answer
        Step();
        EXPECT_FALSE(channel->IsBusy());
        EXPECT_FALSE(channel->HasError());
    }
}

TEST_F(PortTest, BytesAreKeptWhileAnotherExchangeAwaitsItsAnswer) {
    auto second = port.CreateSocket();
    SendStandard(*channel);
    Step();
    port.Inject(kAnswer);
    Load(*second, {0xF0, 0x02, 0x02, 0xF4}, 5, {0xF0, 0x00, 0x05, 0x02});
    second->Send();
    channel->Cancel(); // the line is free, and an answer in time is still taken
    clock.Advance(1);
    Step();
    EXPECT_EQ(port.WrittenFrames().size(), 2U);
    EXPECT_FALSE(channel->HasError());
    EXPECT_EQ(channel->GetAnswer(), kAnswer);
}

TEST_F(PortTest, OpenEndsEveryExchangeAwaitingAnAnswer) {
    SendStandard(*channel);
    Step();
    ASSERT_TRUE(channel->IsBusy());
    ASSERT_TRUE(port.Open());
    EXPECT_FALSE(channel->IsBusy());
    EXPECT_TRUE(channel->HasError());

    int polls = 0;
    while (channel->Poll() && polls < 10) { // a client's wait loop ends
        ++polls;
    }
    EXPECT_EQ(polls, 0);
}

TEST_F(PortTest, BytesNobodyAwaitsAreCappedToTheNewest64KiB) {
    TBytes flood(100'000);
    for (std::size_t i = 0; i < flood.size(); ++i) {
        flood[i] = static_cast<std::uint8_t>(i % 251);
    }
    port.Inject(flood);
    Step();

    // A channel that writes nothing and takes anything shows where the kept bytes begin.
    Load(*channel, {}, 3, {});
    channel->Send();
    Step();
    const std::size_t firstKept = flood.size() - 64 * 1024;
    EXPECT_EQ(channel->GetAnswer(), TBytes(flood.begin() + static_cast<std::ptrdiff_t>(firstKept),
                                           flood.begin() + static_cast<std::ptrdiff_t>(firstKept) + 3));
}

struct ErrorCase {
    std::optional<std::string> message;
    std::string text;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.message.value_or("no message");
}

class ReportErrorTest : public PortTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(ReportErrorTest, DeviceErrorIsShownAndTheFailingWriteEndsItsExchange) {
    std::vector<std::string> shown;
    port.SetErrorHandler([&](const std::string& text) { shown.push_back(text); });
    SendStandard(*channel);
    port.RaiseErrorOnNextCall(GetParam().message); // hits the write
    Step();
    EXPECT_EQ(shown, std::vector<std::string>{GetParam().text});
    EXPECT_FALSE(channel->IsBusy());
    EXPECT_TRUE(channel->HasError());

    port.RaiseErrorOnNextCall(GetParam().message); // hits the read
    Step();
    EXPECT_EQ(shown.size(), 2U);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ReportErrorTest,
    testing::Values(ErrorCase{"device gone", "Hardware communication port driver problem: device gone"},
                    ErrorCase{std::nullopt, "Hardware communication port driver problem: Unknown problem"}));

TEST_F(PortTest, NestedStepDoesNothingAndTheGuardClearsAfterTheOuterStep) {
    auto second = port.CreateSocket();
    int nested = 0;
    port.SetErrorHandler([&](const std::string&) {
        // The box of a real program keeps timers running: steps arrive meanwhile.
        SendStandard(*second);
        EXPECT_TRUE(second->Poll());
        ++nested;
    });
    port.RaiseErrorOnNextCall("busy box");
    Step();
    EXPECT_EQ(nested, 1);
    EXPECT_TRUE(port.WrittenFrames().empty()); // the nested step wrote nothing

    Step();
    EXPECT_EQ(port.WrittenFrames().size(), 1U);
}

TEST_F(PortTest, DestroyedChannelLeavesTheAwaitingList) {
    auto second = port.CreateSocket();
    SendStandard(*channel);
    Step();
    channel.reset();
    port.Inject(kAnswer);
    Step(); // nobody awaits it now
    SendStandard(*second);
    clock.Advance(20'000);
    Step();
    EXPECT_EQ(port.WrittenFrames().size(), 2U);
}

} // namespace
