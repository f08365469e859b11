// The OBD adapter through the generation-4 logic against the simulated adapter: the search
// and its time limits, the session that reads the adapter's identity, and the firmware
// update in 272-byte segments with its tolerance of failed segment answers.

#include "AdapterV4Rig.h"
#include "PacketOutcomes.h"
#include "TVVAdapterOBDPacket.h"
#include "TVVAdapterOBDPacketPobierzUsterki.h"
#include "TVirtualVarkTransmissionQueue_v2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using TReply = SimulatedObdAdapter::TSegmentReply;

int Count(const std::vector<int>& heard, int command) {
    return static_cast<int>(std::count(heard.begin(), heard.end(), command));
}

// Search and session.
class AdapterSearchV4 : public AdapterV4Rig {
protected:
    // Ticks until the session is over, at most 40 s; the times, from now, at which the
    // search request was heard.
    std::vector<TMillis> SearchUntilOver(TMillis& over) {
        // Times are counted from this call and not from SearchAdapter, so call it right after
        // starting the search.
        const TMillis start = clock.NowMs();
        std::vector<TMillis> asked;
        // Starts at what is already in the log, so requests heard before this call are not
        // reported.
        std::size_t heard = sim.Adapter().Heard().size();
        (void)TickUntil(
            [&] {
                const auto all = sim.Adapter().Heard();
                // heard lives outside the lambda and moves on with the log, so each entry is
                // judged once, on the first check after it arrived. The noted time can therefore
                // be up to one 20 ms tick late.
                for (; heard < all.size(); ++heard) {
                    if (all[heard].command == 0x7E) {
                        asked.push_back(clock.NowMs() - start);
                    }
                }
                return !LogicV4().IsAdapterSessionOpen();
            },
            2000);
        over = clock.NowMs() - start;
        return asked;
    }
};

// The full good path: open, search, identity, close. The session must end by itself, without a
// call from the window.
TEST_F(AdapterSearchV4, AFoundAdapterIsIdentifiedAndItsSessionClosed) {
    SetIgnition(true);
    sim.Adapter().SetIdentity(5, 7, 2);
    ASSERT_TRUE(LogicV4().SearchAdapter(true));
    EXPECT_TRUE(LogicV4().IsAdapterSessionOpen());
    Outcomes identity;
    identity.Attach(*V4().GetIdentityPacket());
    ASSERT_TRUE(TickUntil([&] { return identity.succeeded > 0; }));
    // Two ticks at most: the close must follow the identity answer directly and not wait for the
    // search's time limit.
    ASSERT_TRUE(TickUntil([&] { return !LogicV4().IsAdapterSessionOpen(); }, 2));
    RunUntilIdle();
    // In order: session open, search request, identity request, session close. RunUntilIdle is
    // needed first, because the session counts as over before its close frame has reached the
    // adapter.
    EXPECT_EQ(Heard(), (std::vector<int>{0x40, 0x7E, 0x7D, 0xC0}));
    EXPECT_TRUE(LogicV4().IsAdapterFound());
    EXPECT_DOUBLE_EQ(Par(2110).GetValue(), 5.0);
    EXPECT_DOUBLE_EQ(Par(2111).GetValue(), 7.0);
    EXPECT_DOUBLE_EQ(Par(2112).GetValue(), 2.0);
    // The window ends its search: nothing more goes out, the adapter stays found.
    EXPECT_FALSE(LogicV4().SearchAdapter(false));
    RunUntilIdle();
    // Still one close: ending a search whose session is already over must not send a second.
    EXPECT_EQ(Count(Heard(), 0xC0), 1);
    EXPECT_TRUE(LogicV4().IsAdapterFound());
}

// Two searches are run, the first cut off after 20 s. If the second kept the old times, it would
// end after about 15 s instead of 35.
TEST_F(AdapterSearchV4, WithoutAnAnswerTheSearchAsksEveryFiveSecondsForThirtyFive) {
    SetIgnition(true);
    sim.Adapter().Ignore(0x7E);
    ASSERT_TRUE(LogicV4().SearchAdapter(true));
    (void)TickUntil([] { return false; }, 1000); // 20 s
    // A new search starts both its times anew.
    EXPECT_FALSE(LogicV4().SearchAdapter(false));
    EXPECT_FALSE(LogicV4().IsAdapterSessionOpen());
    sim.Adapter().ClearHeard();
    ASSERT_TRUE(LogicV4().SearchAdapter(true));
    TMillis over = 0;
    const std::vector<TMillis> asked = SearchUntilOver(over);
    // Seven requests. The eighth would fall due at 35,000 ms, where the time limit ends the search
    // instead.
    const std::vector<TMillis> expected = {0, 5000, 10000, 15000, 20000, 25000, 30000};
    ASSERT_EQ(asked.size(), expected.size());
    // Each request may wait behind a live read on its way out.
    for (std::size_t i = 0; i < asked.size(); ++i) {
        EXPECT_GE(asked[i], expected[i]) << i;
        EXPECT_LE(asked[i], expected[i] + 300) << i;
    }
    // The limit has to be passed, not just reached, and is noticed on a tick: the bounds leave two
    // ticks of 20 ms after 35,000.
    EXPECT_GT(over, 35000);
    EXPECT_LE(over, 35040);
    EXPECT_FALSE(LogicV4().IsAdapterFound());
    RunUntilIdle();
    EXPECT_EQ(Heard().back(), 0xC0);
}

// The call returns false and yet leaves the session open; the next tick closes it. Callers cannot
// take false to mean that no session is open.
TEST_F(AdapterSearchV4, WithTheIgnitionOffTheSearchEndsAtTheNextStep) {
    SetIgnition(false);
    EXPECT_FALSE(LogicV4().SearchAdapter(true));
    EXPECT_TRUE(LogicV4().IsAdapterSessionOpen());
    Tick();
    EXPECT_FALSE(LogicV4().IsAdapterSessionOpen());
    EXPECT_FALSE(LogicV4().IsAdapterFound());
    RunUntilIdle();
    // Only the close goes out: with the ignition off neither the open nor a search request is
    // sent.
    EXPECT_EQ(Heard(), std::vector<int>{0xC0});
}

TEST_F(AdapterSearchV4, TheIdentityFollowsTheRequestsOwnOutcome) {
    sim.Adapter().SetIdentity(5, 7, 2);
    V4().GetIdentityPacket()->Enqueue();
    RunUntilIdle();
    // Proves that the versions were filled first; without it the zeros below could be values that
    // were never set.
    ASSERT_DOUBLE_EQ(Par(2110).GetValue(), 5.0);
    // Refused by the queue it never becomes the queue's current packet: the versions clear.
    V4().GetMainQueue().BlockAndReject();
    V4().GetIdentityPacket()->Enqueue();
    V4().GetMainQueue().Unblock();
    Tick();
    for (const int number : {2110, 2111, 2112}) {
        EXPECT_DOUBLE_EQ(Par(number).GetValue(), 0.0) << number;
    }
}

// The same packet object is queued twice in a row. A queue that dropped a repeat as a duplicate
// would show one close here.
TEST_F(AdapterSearchV4, EachSessionCloseGoesOutEvenRightBehindAnother) {
    V4().GetSessionClosePacket()->Enqueue();
    V4().GetSessionClosePacket()->Enqueue();
    RunUntilIdle();
    EXPECT_EQ(Heard(), (std::vector<int>{0xC0, 0xC0}));
}

// The firmware update.
class AdapterUpdateV4 : public AdapterV4Rig {
protected:
    // Leaves the valve open and the frame log empty. The tests rely on both: the valve must be
    // seen to close, and the first logged frame must belong to the update.
    void SetUp() override {
        AdapterV4Rig::SetUp();
        // The application's own processing pauses during an update.
        pollLive = false;
        Logic().UseModelPortForFirmware();
        // The gas valve is open.
        sim.SetLiveByte(2, static_cast<std::uint8_t>(sim.LiveByte(2) | 0x01));
        // The changed byte reaches parameter 1310 only through a live read, so the read must
        // finish before the value is checked.
        ASSERT_TRUE(model->RequestLiveData());
        RunUntilIdle();
        ASSERT_DOUBLE_EQ(Par(1310).GetValue(), 1.0);
        // Must come after the live read has finished, or its frames would stand in front of the
        // update's.
        port->ClearLog();
    }
    // Each segment starts 113 higher than the one before, modulo 256 (272 x 7 gives 112, plus 1
    // for the segment number): 0, 113, 226. Segments of the short images used here therefore all
    // differ, so a lost, swapped or repeated one shows up in a comparison.
    static TBytes Image(std::size_t segments) {
        TBytes image(segments * 272);
        for (std::size_t i = 0; i < image.size(); ++i) {
            image[i] = static_cast<std::uint8_t>(i * 7 + i / 272);
        }
        return image;
    }
    // The length must be a multiple of 272; otherwise the last slice would reach past the end of
    // the image.
    static std::vector<TBytes> SegmentsOf(const TBytes& image) {
        std::vector<TBytes> segments;
        for (std::size_t at = 0; at < image.size(); at += 272) {
            segments.emplace_back(image.begin() + static_cast<std::ptrdiff_t>(at),
                                  image.begin() + static_cast<std::ptrdiff_t>(at + 272));
        }
        return segments;
    }
    // Runs the update to its end (at most 200 s), noting when each segment frame went out.
    void RunUpdate() {
        // Only frames written after this call are timed; those sent while the update was being
        // started are already counted in seen.
        std::size_t seen = port->WrittenFrames().size();
        ASSERT_TRUE(TickUntil(
            [&] {
                for (; seen < port->WrittenFrames().size(); ++seen) {
                    // A segment frame is recognised by its length alone: 10 leading bytes, 272 of
                    // data and 1 sum byte make 283.
                    if (port->WrittenFrames()[seen].size() == 283) {
                        segmentTimes.push_back(clock.NowMs());
                    }
                }
                return LogicV4().IsAdapterUpdateFinished();
            },
            10000));
        RunUntilIdle();
    }
    // The update's start request uses command 0x7F as well, so one is taken off: four heard for
    // three segments. The result means something only in a run where that request was sent.
    [[nodiscard]] int SegmentFrames() const { return Count(Heard(), 0x7F) - 1; }
    std::vector<TMillis> segmentTimes;
};

TEST_F(AdapterUpdateV4, AWholeImageGoesOutSegmentBySegmentWithItsSums) {
    const TBytes image = Image(3);
    ASSERT_TRUE(LogicV4().StartAdapterUpdate(image));
    EXPECT_TRUE(LogicV4().IsAdapterUpdateRunning());
    EXPECT_FALSE(LogicV4().IsAdapterUpdateFinished());
    EXPECT_DOUBLE_EQ(LogicV4().GetAdapterUpdateProgress(), 1.0);
    // The gas valve was closed before the adapter heard anything.
    ASSERT_FALSE(port->WrittenFrames().empty());
    // StartAdapterUpdate does this exchange within the call, so the frame is in the log and the
    // parameter already 0 before any tick.
    EXPECT_EQ(port->WrittenFrames().front()[1], 0x03);
    EXPECT_DOUBLE_EQ(Par(1310).GetValue(), 0.0);
    // Nothing else may use the adapter meanwhile.
    EXPECT_FALSE(LogicV4().ReadObdTroubleCodes());
    EXPECT_FALSE(LogicV4().ReadObdFreezeFrames());
    EXPECT_FALSE(LogicV4().SearchAdapter(true));
    // A second start during an update is refused, and the running one goes on undisturbed, as the
    // results below show.
    EXPECT_FALSE(LogicV4().StartAdapterUpdate(image));

    RunUpdate();
    EXPECT_TRUE(LogicV4().IsAdapterUpdateFinished());
    EXPECT_TRUE(LogicV4().IsAdapterUpdateSucceeded());
    EXPECT_DOUBLE_EQ(LogicV4().GetAdapterUpdateProgress(), 100.0);
    EXPECT_EQ(sim.Adapter().Segments(), SegmentsOf(image));
    EXPECT_EQ(Heard(), (std::vector<int>{0x40, 0x7E, 0x7E, 0x7F, 0x7F, 0x7F, 0x7F, 0xC0}));
    // Entry 3 is the first 0x7F, the start request: its 5 data bytes tell it from the segments
    // behind it.
    EXPECT_EQ(sim.Adapter().Heard()[3].data.size(), 5U);
    EXPECT_EQ(sim.Adapter().Heard()[3].data[0], 4);
    const TBytes prefix = {0xF0, 0x52, 0x16, 0x01, 0x11, 0x01, 0x20, 0x03, 0x00, 0x7F};
    for (const TBytes& frame : port->WrittenFrames()) {
        if (frame.size() != 283) {
            continue;
        }
        EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), frame.begin()));
        // The last byte is the sum of all the bytes before it, the leading ones included.
        EXPECT_EQ(frame.back(), SimulatedVarkV2::Sum(TBytes(frame.begin(), frame.end() - 1)));
    }
    ASSERT_EQ(segmentTimes.size(), 3U);
    for (std::size_t i = 1; i < segmentTimes.size(); ++i) {
        // Holds between neighbouring segments whichever channel sent them, so two channels do not
        // double the pace.
        EXPECT_GE(segmentTimes[i] - segmentTimes[i - 1], 1100);
    }
    // The update blocks both queues while it runs; one left blocked would stop the controller's
    // ordinary requests.
    EXPECT_FALSE(V4().GetMainQueue().IsBlocked());
    EXPECT_FALSE(V4().GetSecondQueue().IsBlocked());
    EXPECT_TRUE(model->IsConnected());

    // A start that is refused leaves no old success behind.
    EXPECT_FALSE(LogicV4().StartAdapterUpdate({}));
    EXPECT_FALSE(LogicV4().IsAdapterUpdateSucceeded());
    EXPECT_DOUBLE_EQ(LogicV4().GetAdapterUpdateProgress(), 0.0);
}

TEST_F(AdapterUpdateV4, AnImageOfNoWholeSegmentsTouchesNothing) {
    // Empty, one byte short of a segment, one byte over, and ten segments plus one byte (2721 = 10
    // x 272 + 1).
    for (const std::size_t length : {0, 271, 273, 2721}) {
        EXPECT_FALSE(LogicV4().StartAdapterUpdate(TBytes(length, 0x55))) << length;
        RunUntilIdle();
        EXPECT_TRUE(port->WrittenFrames().empty()) << length;
        // The length is checked before the valve is touched, so a bad image does not close it.
        EXPECT_DOUBLE_EQ(Par(1310).GetValue(), 1.0) << length;
        // Finished here means only that nothing is running. Success has to be asked for
        // separately, since a refused start reads as finished too.
        EXPECT_TRUE(LogicV4().IsAdapterUpdateFinished());
        EXPECT_FALSE(LogicV4().IsAdapterUpdateSucceeded());
        EXPECT_DOUBLE_EQ(LogicV4().GetAdapterUpdateProgress(), 0.0);
    }
    EXPECT_TRUE(Heard().empty());
}

// The upload already calls itself idle after the abort, yet the adapter update must still be
// refused. No tick runs in between, so the upload has had no time to wind up, and
// IsFirmwareUpdateIdle alone does not allow a start.
TEST_F(AdapterUpdateV4, NothingStartsWhileTheControllerUploadEnds) {
    LogicV4().AllowWriting();
    LogicV4().StartFirmwareUpdate(3, TBytes(272, 0x21));
    ASSERT_TRUE(LogicV4().IsFirmwareUpdateRunning()) << LogicV4().GetFirmwareFailureKey();
    LogicV4().AbortFirmwareUpdate();
    ASSERT_TRUE(LogicV4().IsFirmwareUpdateIdle());
    sim.Adapter().ClearHeard();
    EXPECT_FALSE(LogicV4().StartAdapterUpdate(Image(1)));
    EXPECT_FALSE(LogicV4().IsAdapterUpdateRunning());
    EXPECT_TRUE(Heard().empty());
}

// The start needs the controller's answer before it turns to the adapter. Without one it fails
// within the call itself, and the adapter hears nothing, not even a session open.
TEST_F(AdapterUpdateV4, ASilentControllerKeepsTheUpdateFromStarting) {
    sim.SetSilent(true);
    EXPECT_FALSE(LogicV4().StartAdapterUpdate(Image(1)));
    EXPECT_TRUE(LogicV4().IsAdapterUpdateFinished());
    EXPECT_FALSE(LogicV4().IsAdapterUpdateSucceeded());
    EXPECT_TRUE(Heard().empty());
}

struct TNotReadyCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*prepare)(SimulatedObdAdapter&);
};

class AdapterNotReady : public AdapterUpdateV4, public testing::WithParamInterface<TNotReadyCase> {};

// In these cases the start itself succeeds and the failure comes later, while ticking. Callers
// must therefore look at the result at the end and not only at what StartAdapterUpdate returned.
TEST_P(AdapterNotReady, TheUpdateEndsAsFailedWithTheSessionClosed) {
    GetParam().prepare(sim.Adapter());
    ASSERT_TRUE(LogicV4().StartAdapterUpdate(Image(2)));
    RunUpdate();
    EXPECT_TRUE(LogicV4().IsAdapterUpdateFinished());
    EXPECT_FALSE(LogicV4().IsAdapterUpdateSucceeded());
    EXPECT_TRUE(sim.Adapter().Segments().empty());
    EXPECT_TRUE(segmentTimes.empty());
    // Holds even where the session's opening was refused: the close is sent in every case.
    EXPECT_EQ(Heard().back(), 0xC0);
    EXPECT_FALSE(V4().GetMainQueue().IsBlocked());
    EXPECT_TRUE(model->IsConnected());
}

// The cases fail at different steps: the opening of the session, the search request, and the start
// request, either unanswered or answered with 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdapterNotReady,
    testing::Values(TNotReadyCase{"AnswersTwo", [](SimulatedObdAdapter& a) { a.SetUpdateAnswer(2); }},
                    TNotReadyCase{"NeverAnswers", [](SimulatedObdAdapter& a) { a.Ignore(0x7F); }},
                    TNotReadyCase{"RefusesTheSession", [](SimulatedObdAdapter& a) { a.Refuse(0x40); }},
                    TNotReadyCase{"NeverWakes", [](SimulatedObdAdapter& a) { a.Ignore(0x7E); }}),
    [](const testing::TestParamInfo<TNotReadyCase>& row) { return std::string(row.param.name); });

// Failed segment answers in a row: channel A (whose failures come back before the next step
// is due) tolerates 8, channel B (which takes a segment only while A still waits) 4.
struct TLimitCase {
    const char* name;
    // Decides which channel a failure lands on, because it sets whether an answer arrives before
    // the next segment is sent.
    TMillis answerDelay;
    std::vector<TReply> replies;
    bool succeeds;
    // Counts every segment frame heard, repeats included, so it shows exactly where the transfer
    // stopped.
    int segmentFrames;
};

class SegmentFailureLimits : public AdapterUpdateV4, public testing::WithParamInterface<TLimitCase> {};

TEST_P(SegmentFailureLimits, TheTransferGoesOnUpToTheLimitAndStopsPastIt) {
    const TLimitCase& c = GetParam();
    port->SetAnswerDelay(c.answerDelay);
    sim.Adapter().ScriptSegmentReplies(c.replies);
    const TBytes image = Image(2);
    ASSERT_TRUE(LogicV4().StartAdapterUpdate(image));
    RunUpdate();
    EXPECT_EQ(LogicV4().IsAdapterUpdateSucceeded(), c.succeeds);
    // With two segments a run that succeeds needs its failures plus two good frames: 8 + 2 = 10.
    // Past the limit nothing more is sent, so nine failures give exactly 9 frames.
    EXPECT_EQ(SegmentFrames(), c.segmentFrames);
    if (c.succeeds) {
        // Every segment reached the adapter (a doubtful one may have gone twice).
        const std::vector<TBytes> received = sim.Adapter().Segments();
        const std::vector<TBytes> expected = SegmentsOf(image);
        // Compared as sets, because a repeated segment changes the order and may arrive twice.
        EXPECT_EQ(std::set<TBytes>(received.begin(), received.end()),
                  std::set<TBytes>(expected.begin(), expected.end()));
        EXPECT_DOUBLE_EQ(LogicV4().GetAdapterUpdateProgress(), 100.0);
    }
    EXPECT_EQ(Heard().back(), 0xC0);
    EXPECT_FALSE(V4().GetMainQueue().IsBlocked());
}

const std::vector<TReply> kWrong8(8, TReply::Wrong);
const std::vector<TReply> kWrong9(9, TReply::Wrong);
// With the answers 500 ms late, a frame on channel B (sent 1100 ms after A's) gets its
// answer only after A has given up waiting: silent frames fail on A, wrong ones on B.
const std::vector<TReply> kSilent4(4, TReply::Silent);
// Four failures in a row with the last on channel B, just within its limit of 4, so the two
// segments still get through: 4 + 2 = 6 frames.
const std::vector<TReply> kFourEndingOnB = {TReply::Silent, TReply::Wrong, TReply::Silent, TReply::Wrong};
// One failure more: the fifth in a row lands on channel B and ends the update after 5 frames,
// though channel A would have tolerated it.
const std::vector<TReply> kFiveEndingOnB = {TReply::Wrong, TReply::Silent, TReply::Wrong, TReply::Silent,
                                            TReply::Wrong};

INSTANTIATE_TEST_SUITE_P(Cases, SegmentFailureLimits,
                         testing::Values(TLimitCase{"EightOnChannelA", 0, kWrong8, true, 10},
                                         TLimitCase{"NineOnChannelA", 0, kWrong9, false, 9},
                                         TLimitCase{"FourEndingOnChannelB", 500, kFourEndingOnB, true, 6},
                                         TLimitCase{"FiveEndingOnChannelB", 500, kFiveEndingOnB, false, 5},
                                         // A reply that comes while both frames are out may be either's: an
                                         // acknowledgement then counts only when the other frame got one too.
                                         TLimitCase{"RepliesTakenByTheOtherChannel", 0, kSilent4, true, 7}),
                         [](const testing::TestParamInfo<TLimitCase>& row) {
                             return std::string(row.param.name);
                         });

// The third segment is refused once. It is not repeated at once but goes to the back, so the
// adapter stores it last. It is listed once although it was sent twice: the simulated adapter does
// not keep a segment it answered wrongly.
TEST_F(AdapterUpdateV4, AWrongAnswerSendsTheSegmentAgainBehindTheOthers) {
    sim.Adapter().ScriptSegmentReplies({TReply::Acknowledge, TReply::Acknowledge, TReply::Wrong});
    const TBytes image = Image(5);
    ASSERT_TRUE(LogicV4().StartAdapterUpdate(image));
    RunUpdate();
    EXPECT_TRUE(LogicV4().IsAdapterUpdateSucceeded());
    const std::vector<TBytes> s = SegmentsOf(image);
    EXPECT_EQ(sim.Adapter().Segments(), (std::vector<TBytes>{s[0], s[1], s[3], s[4], s[2]}));
}

TEST_F(AdapterUpdateV4, AnUpdateAbortedMidwayEndsAsFailedAndGivesTheQueuesBack) {
    ASSERT_TRUE(LogicV4().StartAdapterUpdate(Image(5)));
    // Stops with two of the five segments received, so the abort comes in the middle of the
    // transfer.
    ASSERT_TRUE(TickUntil([&] { return sim.Adapter().Segments().size() == 2; }, 10000));
    const double progress = LogicV4().GetAdapterUpdateProgress();
    EXPECT_GT(progress, 1.0);
    EXPECT_LT(progress, 100.0);
    LogicV4().AbortAdapterUpdate();
    // No tick has run since the abort: the result and both queues must be right as soon as the
    // call returns.
    EXPECT_TRUE(LogicV4().IsAdapterUpdateFinished());
    EXPECT_FALSE(LogicV4().IsAdapterUpdateSucceeded());
    EXPECT_FALSE(V4().GetMainQueue().IsBlocked());
    EXPECT_FALSE(V4().GetSecondQueue().IsBlocked());
    // The session close is still waiting to go out at this point and needs this run to reach the
    // adapter.
    RunUntilIdle();
    EXPECT_EQ(Heard().back(), 0xC0);
    // Three and not two, because one more segment may already have been on its way at the abort.
    EXPECT_LE(sim.Adapter().Segments().size(), 3U);
    EXPECT_TRUE(model->IsConnected());
    // The link carries the controller's own requests again.
    ASSERT_TRUE(model->RequestLiveData());
    // Clearing after the request loses nothing that counts: the check below needs frames written
    // during RunUntilIdle, which shows that the queue is moving again.
    port->ClearLog();
    RunUntilIdle();
    EXPECT_FALSE(port->WrittenFrames().empty());
}

} // namespace
