/*
 * Takes single channels through exchanges on an in-memory port and checks the flags, the kept
 * answer and the frames written. A test loads a channel and calls Send, which only queues the
 * request; the writing, reading and matching happen in a later step, run by Poll or by the port's
 * OnTimer. Time is moved by hand on the fake clock, so gaps and deadlines pass without sleeping.
 */
#include "FakeClock.h"
#include "InMemoryPort.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const TBytes kRequest{0xF0, 0x01, 0x01, 0xF2};
// The first four bytes of kAnswer, so the pattern fits once four of its five bytes are there.
const TBytes kHeader{0xF0, 0x00, 0x05, 0x01};
const TBytes kAnswer{0xF0, 0x00, 0x05, 0x01, 0xF6};

class ChannelTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(port.Open()); }

    // Sends nothing itself. The pattern has to be loaded again for each exchange that needs one,
    // since the end of an exchange clears it.
    void Load(TVirtualVarkCommPortSocket& ch, const TBytes& header = kHeader, std::uint32_t length = 5) {
        ch.SetRequest(kRequest);
        ch.SetExpectedAnswerLength(length);
        ch.SetAnswerHeader(header);
    }

    FakeClock clock;
    InMemoryPort port;
    // Declared after the port because its initializer uses it; it is therefore also destroyed
    // first. The channel is created before SetUp opens the port.
    std::unique_ptr<TVirtualVarkCommPortSocket> channel = port.CreateSocket();
};

TEST_F(ChannelTest, ReportsAnErrorUntilItsFirstGoodExchange) {
    EXPECT_FALSE(channel->IsBusy());
    EXPECT_TRUE(channel->HasError());

    port.AnswerAlways(kAnswer);
    Load(*channel);
    channel->Send();
    EXPECT_TRUE(channel->IsBusy());
    EXPECT_TRUE(channel->HasError()); // keeps the old flag until the exchange ends

    EXPECT_TRUE(channel->Poll()); // writes; the answer is read in the same step
    EXPECT_FALSE(channel->IsBusy());
    EXPECT_FALSE(channel->HasError());
    EXPECT_EQ(channel->GetAnswer(), kAnswer);
    EXPECT_FALSE(channel->Poll()); // the step after the end answers false
    EXPECT_EQ(port.WrittenFrames(), std::vector<TBytes>{kRequest});
}

TEST_F(ChannelTest, SendWhileBusyIsIgnoredAndOnAClosedPortFailsAtOnce) {
    Load(*channel);
    channel->Send();
    channel->Send();
    EXPECT_TRUE(channel->Poll());
    EXPECT_EQ(port.WrittenFrames().size(), 1U);

    auto other = port.CreateSocket();
    port.Close();
    Load(*other);
    other->Send();
    EXPECT_FALSE(other->IsBusy());
    EXPECT_TRUE(other->HasError());
    other->Poll();
    EXPECT_EQ(port.WrittenFrames().size(), 1U); // nothing was queued
}

// With neither a length nor a pattern set there is nothing to wait for, so a successful write is
// already a good exchange.
TEST_F(ChannelTest, NoAnswerExpectedEndsInTheStepThatWrites) {
    channel->SetRequest(kRequest);
    channel->Send();
    EXPECT_TRUE(channel->Poll());
    EXPECT_FALSE(channel->IsBusy());
    EXPECT_FALSE(channel->HasError());
    EXPECT_TRUE(channel->GetAnswer().empty());
}

TEST_F(ChannelTest, ZeroLengthWithAPatternEndsWhenThePatternIsSeenTakingNothing) {
    Load(*channel, kHeader, 0);
    channel->Send();
    channel->Poll();
    EXPECT_TRUE(channel->IsBusy());
    // The pattern alone kept the channel busy. Once it fits, the zero length is already reached,
    // so the answer stays empty.
    port.Inject(kHeader);
    channel->Poll();
    EXPECT_FALSE(channel->IsBusy());
    EXPECT_FALSE(channel->HasError());
    EXPECT_TRUE(channel->GetAnswer().empty());
}

TEST_F(ChannelTest, PatternIsClearedWhenAnExchangeEnds) {
    port.AnswerAlways(kAnswer);
    Load(*channel);
    channel->Send();
    channel->Poll();
    ASSERT_FALSE(channel->HasError());

    // Sent again without a pattern: any five bytes will do.
    port.AnswerAlways({1, 2, 3, 4, 5});
    // Moves past the gap the port keeps after a success; otherwise the second request could be
    // held back.
    clock.Advance(100);
    channel->Send();
    // If the old pattern still applied, the leading 1 would not fit 0xF0 and would be discarded,
    // leaving the channel busy with four bytes.
    channel->Poll();
    EXPECT_FALSE(channel->IsBusy());
    EXPECT_FALSE(channel->HasError());
    EXPECT_EQ(channel->GetAnswer(), (TBytes{1, 2, 3, 4, 5}));
}

TEST_F(ChannelTest, CancelledChannelStillTakesAnAnswerThatArrivesInTime) {
    Load(*channel);
    channel->Send();
    channel->Poll();
    // Cancel ends the busy state but leaves the channel awaiting, which is why the later answer
    // can still clear the error flag.
    channel->Cancel();
    EXPECT_FALSE(channel->IsBusy());

    clock.Advance(100);
    port.Inject(kAnswer);
    channel->Poll();
    EXPECT_FALSE(channel->IsBusy());
    EXPECT_FALSE(channel->HasError());
    EXPECT_EQ(channel->GetAnswer(), kAnswer);
}

TEST_F(ChannelTest, CancellingTheLastWrittenChannelFreesTheLineAtOnce) {
    auto second = port.CreateSocket();
    Load(*channel);
    channel->Send();
    channel->Poll();
    clock.Advance(10);
    Load(*second);
    second->Send();
    second->Poll();
    EXPECT_EQ(port.WrittenFrames().size(), 1U); // the first one holds the line

    channel->Cancel();
    // One millisecond is enough: without the cancel, the silent first exchange would hold the line
    // for about half a second.
    clock.Advance(1);
    second->Poll();
    EXPECT_EQ(port.WrittenFrames().size(), 2U);
}

TEST_F(ChannelTest, ChannelAndPortMayGoInEitherOrder) {
    channel.reset(); // unregisters: the port keeps no dangling entry
    port.OnTimer();

    auto survivor = std::make_unique<InMemoryPort>();
    ASSERT_TRUE(survivor->Open());
    auto orphan = survivor->CreateSocket();
    Load(*orphan);
    orphan->Send();
    survivor.reset();
    // Losing the port does not end a queued exchange: the channel stays busy and Poll answers true
    // until Cancel.
    EXPECT_TRUE(orphan->IsBusy());
    EXPECT_TRUE(orphan->Poll());
    // Needed before the next Send, which a busy channel would ignore without setting the error.
    orphan->Cancel();
    orphan->Send(); // a detached channel cannot send
    EXPECT_FALSE(orphan->IsBusy());
    EXPECT_TRUE(orphan->HasError());
}

} // namespace
