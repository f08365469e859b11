// The OBD diagnostics of the generation-4 logic against the simulated adapter: trouble codes
// read and cleared with their source text, and the freeze frames, PID by PID.

#include "AdapterV4Rig.h"
#include "TOBD_PID.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Codes = std::vector<std::string>;

// Counts the ends of trouble-code runs through the logic's event, so that a test can wait for the
// end of a run it started, whether the run succeeded or failed.
class ObdCodesV4 : public AdapterV4Rig {
protected:
    void SetUp() override {
        // The rig is set up first, because the next line takes the event from the rig's logic.
        AdapterV4Rig::SetUp();
        ended.Attach(LogicV4().OnObdCodesRead);
    }
    // The caller passes the count from before its run: 0 for the first run of a test, 1 for the
    // second, as the counter is not reset between runs. The idle wait after the event lets the
    // closing command reach the log before a test looks at it. A failed ASSERT here leaves this
    // helper but not the calling test.
    void RunUntilEnded(int before) {
        ASSERT_TRUE(TickUntil([&] { return ended.count > before; }, 3000, 50));
        RunUntilIdle();
    }
    EventCount ended;
};

TEST_F(ObdCodesV4, StoredAndPendingCodesAreReadInOneSessionWithTheirSource) {
    // The first byte is the source, then come byte pairs. 01 33 reads P0133 and the pair 00 00 is
    // skipped. In C1 55 the top two bits, 11, give U and the next two give the digit 0, so it
    // reads U0155.
    sim.Adapter().SetStoredCodes({0x01, 0x01, 0x33, 0x00, 0x00, 0xC1, 0x55});
    // 41 23 has the top bits 01 and reads C0123, 81 00 has 10 and reads B0100. The lone 7F at the
    // end makes no pair and is dropped.
    sim.Adapter().SetPendingCodes({0x02, 0x41, 0x23, 0x81, 0x00, 0x7F});
    ASSERT_TRUE(LogicV4().ReadObdTroubleCodes());
    // A second run while one goes is refused.
    EXPECT_FALSE(LogicV4().ReadObdTroubleCodes());
    EXPECT_FALSE(LogicV4().ClearObdTroubleCodes());
    Codes codes;
    // While the run goes, the getter reports no result instead of a partial list.
    EXPECT_FALSE(LogicV4().GetStoredObdCodes(codes));
    RunUntilEnded(0);
    EXPECT_EQ(ended.count, 1);
    // Stored codes are asked for with 0x03 before pending ones with 0x07, and 0xC0 closes the
    // session after both.
    EXPECT_EQ(Heard(), (std::vector<int>{0x40, 0x7D, 0x7D, 0x03, 0x07, 0xC0}));
    ASSERT_TRUE(LogicV4().GetStoredObdCodes(codes));
    EXPECT_EQ(codes, (Codes{"P0133", "U0155"}));
    ASSERT_TRUE(LogicV4().GetPendingObdCodes(codes));
    EXPECT_EQ(codes, (Codes{"C0123", "B0100"}));
    // The two answers name different sources, 01 and 02. The stored answer's source is the one
    // shown.
    EXPECT_EQ(LogicV4().GetObdCodesSourceText(), "01");
    EXPECT_FALSE(sim.Adapter().IsSessionOpen());
}

TEST_F(ObdCodesV4, ClearingReadsTheCodesAgainThreeSecondsLater) {
    ASSERT_TRUE(LogicV4().ClearObdTroubleCodes());
    // The emptiness check is needed because back() on an empty log is undefined. The later waits
    // can leave it out, as 0x04 is in the log by then.
    ASSERT_TRUE(TickUntil([&] { return !Heard().empty() && Heard().back() == 0x04; }));
    const TMillis cleared = clock.NowMs();
    // This wait is meant to run out: 140 ticks of 20 ms end just short of the three seconds, so a
    // read that starts too early is caught here.
    EXPECT_FALSE(TickUntil([&] { return Heard().back() == 0x03; }, 140)); // 2.8 s
    EXPECT_EQ(Heard(), (std::vector<int>{0x40, 0x7D, 0x7D, 0x04}));
    ASSERT_TRUE(TickUntil([&] { return Heard().back() == 0x03; }));
    EXPECT_GE(clock.NowMs() - cleared, 3000);
    RunUntilEnded(0);
    EXPECT_EQ(Heard(), (std::vector<int>{0x40, 0x7D, 0x7D, 0x04, 0x03, 0x07, 0xC0}));
    // The old entry shows that the getter empties the list it is given. An answered read without
    // codes returns true with an empty list, unlike a failed read, which returns false.
    Codes codes{"old"};
    ASSERT_TRUE(LogicV4().GetStoredObdCodes(codes));
    EXPECT_TRUE(codes.empty());
    ASSERT_TRUE(LogicV4().GetPendingObdCodes(codes));
    EXPECT_TRUE(codes.empty());
    // Three question marks stand for a run that was answered but found no codes; a run without
    // answers gives two.
    EXPECT_EQ(LogicV4().GetObdCodesSourceText(), "???");
}

TEST_F(ObdCodesV4, AFailedReadGivesNoCodesAndTheOtherStaysUsable) {
    sim.Adapter().SetPendingCodes({0x5A, 0x01, 0x71});
    sim.Adapter().Refuse(0x03);
    ASSERT_TRUE(LogicV4().ReadObdTroubleCodes());
    RunUntilEnded(0);
    Codes codes{"old"};
    // The refused read returns false and still empties the caller's list, so no stale code is left
    // in it.
    EXPECT_FALSE(LogicV4().GetStoredObdCodes(codes));
    EXPECT_TRUE(codes.empty());
    ASSERT_TRUE(LogicV4().GetPendingObdCodes(codes));
    EXPECT_EQ(codes, Codes{"P0171"});
    // With no stored answer to take it from, the source comes from the first byte of the pending
    // answer, 0x5A.
    EXPECT_EQ(LogicV4().GetObdCodesSourceText(), "5A");
}

TEST_F(ObdCodesV4, ASilentAdapterTimesOutAndTheRunEndsWithoutCodes) {
    // A run that read codes before: its answers must not come back as this run's.
    ASSERT_TRUE(LogicV4().ReadObdTroubleCodes());
    RunUntilEnded(0);
    sim.Adapter().SetPresent(false);
    ASSERT_TRUE(LogicV4().ReadObdTroubleCodes());
    // The first run already raised the count to 1, so waiting from 0 would return at once without
    // the second run having ended.
    RunUntilEnded(1);
    EXPECT_EQ(ended.count, 2);
    Codes codes;
    EXPECT_FALSE(LogicV4().GetStoredObdCodes(codes));
    EXPECT_FALSE(LogicV4().GetPendingObdCodes(codes));
    EXPECT_EQ(LogicV4().GetObdCodesSourceText(), "??");
    // The adapter's silence ends the run but does not count as a lost connection of the model.
    EXPECT_TRUE(model->IsConnected());
}

TEST(ObdOfflineV4, WithoutALinkNothingStartsAndNothingIsReported) {
    // Both creators are declared before the model, so they are destroyed after it.
    RealLogicCreator creator;
    RealLogicCreatorV4 creatorV4;
    TVark_v4 model(nullptr, "");
    model.Initialize(nullptr);
    auto& logic = dynamic_cast<TKontrolerVark_v4&>(*model.GetControllerLogic());
    EXPECT_FALSE(logic.ReadObdTroubleCodes());
    EXPECT_FALSE(logic.ClearObdTroubleCodes());
    EXPECT_FALSE(logic.ReadObdFreezeFrames());
    EXPECT_FALSE(logic.SearchAdapter(true));
    EXPECT_FALSE(logic.StartAdapterUpdate(TBytes(272, 0)));
    Codes codes{"old"};
    EXPECT_FALSE(logic.GetStoredObdCodes(codes));
    EXPECT_TRUE(codes.empty());
    EXPECT_FALSE(logic.GetPendingObdCodes(codes));
    EXPECT_EQ(logic.GetObdCodesSourceText(), "??");
    EXPECT_FALSE(logic.IsObdFreezeFrameRead());
    // Finished is also the state before any update has started, so it does not by itself mean that
    // an update took place; the progress is still 0 then.
    EXPECT_TRUE(logic.IsAdapterUpdateFinished());
    EXPECT_DOUBLE_EQ(logic.GetAdapterUpdateProgress(), 0.0);
}

// Freeze frames.
class FreezeFramesV4 : public AdapterV4Rig {
protected:
    void SetUp() override {
        AdapterV4Rig::SetUp();
        ended.Attach(LogicV4().OnObdFreezeFramesRead);
    }
    // The supported-PID answer of a frame.
    void Bitmap(std::uint8_t frame, TBytes bits) {
        // The answer repeats the frame number before the four bitmap bytes, so bits 18 10 00 01
        // for frame 0 become 00 18 10 00 01.
        bits.insert(bits.begin(), frame);
        sim.Adapter().SetFreezeFrameAnswer(0x00, frame, bits);
    }
    // Unlike Bitmap, this adds nothing: the data must already begin with the frame byte. No value
    // makes the adapter stay silent on this request.
    void Value(std::uint8_t pid, std::uint8_t frame, std::optional<TBytes> data) {
        sim.Adapter().SetFreezeFrameAnswer(pid, frame, std::move(data));
    }
    void ReadAll() {
        // Taking the count first lets a test call this again after an earlier run. The check below
        // then demands exactly one more event.
        const int before = ended.count;
        ASSERT_TRUE(LogicV4().ReadObdFreezeFrames());
        ASSERT_TRUE(TickUntil([&] { return ended.count > before; }, 3000, 50));
        RunUntilIdle();
        EXPECT_EQ(ended.count, before + 1);
        EXPECT_FALSE(LogicV4().IsObdRequestRunning());
    }
    // Per frame, the PIDs with their frame bytes and data.
    struct TRead {
        int pid;
        int frame;
        TBytes data;
        bool operator==(const TRead&) const = default;
    };
    // Empty slots are left out, so a position in the result is not a frame number; the frame
    // member tells which frame a value came from.
    [[nodiscard]] std::vector<std::vector<TRead>> Frames() const {
        std::vector<std::vector<TRead>> frames;
        for (const auto& list : LogicV4().GetObdFreezeFrames()) {
            if (list.empty()) {
                continue;
            }
            frames.emplace_back();
            for (const auto& pid : list) {
                frames.back().push_back({pid->GetPid(), pid->GetFrameNumber(), pid->GetData()});
            }
        }
        return frames;
    }
    // The PID and frame bytes of each freeze-frame request heard.
    [[nodiscard]] std::vector<std::pair<int, int>> Asked() const {
        std::vector<std::pair<int, int>> asked;
        for (const auto& heard : sim.Adapter().Heard()) {
            // A freeze-frame request is command 0x31 with two data bytes, the PID and then the
            // frame.
            if (heard.command == 0x31 && heard.data.size() == 2) {
                asked.emplace_back(heard.data[0], heard.data[1]);
            }
        }
        return asked;
    }
    EventCount ended;
};

TEST_F(FreezeFramesV4, EveryAnnouncedPidOfEveryFrameIsRead) {
    // The highest bit of the first byte is PID 0x01. So 0x18 gives 0x04 and 0x05, 0x10 in the
    // second byte gives 0x0C, and the last bit of all is the marker, PID 0x20, which is not asked
    // for as a value.
    Bitmap(0, {0x18, 0x10, 0x00, 0x01}); // PIDs 0x04, 0x05, 0x0C and the next-range marker
    Bitmap(1, {0x00, 0x08, 0x00, 0x00}); // PID 0x0D
    Bitmap(2, {0x00, 0x00, 0x00, 0x00});
    Value(0x04, 0, TBytes{0x00, 0x7B});
    Value(0x05, 0, TBytes{0x00, 0x50});
    Value(0x0C, 0, TBytes{0x00, 0x1A, 0xF8});
    Value(0x0D, 1, TBytes{0x01, 0x3C});
    ReadAll();
    EXPECT_TRUE(LogicV4().IsObdFreezeFrameRead());
    // The bitmaps of the three frames are asked for first, and the values follow frame by frame.
    EXPECT_EQ(Asked(), (std::vector<std::pair<int, int>>{
                           {0x00, 0}, {0x00, 1}, {0x00, 2}, {0x04, 0}, {0x05, 0}, {0x0C, 0}, {0x0D, 1}}));
    EXPECT_EQ(Frames(),
              (std::vector<std::vector<TRead>>{
                  {{0x04, 0, {0x7B}}, {0x05, 0, {0x50}}, {0x0C, 0, {0x1A, 0xF8}}}, {{0x0D, 1, {0x3C}}}}));
    // The list has a fixed number of slots, however many frames hold data.
    EXPECT_EQ(LogicV4().GetObdFreezeFrames().size(), TKontrolerVark_v4::kFreezeFrameSlots);
    const std::vector<int> heard = Heard();
    EXPECT_EQ(heard.front(), 0x40);
    EXPECT_EQ(heard.back(), 0xC0);
    EXPECT_FALSE(sim.Adapter().IsSessionOpen());
}

struct TFreezeCase {
    const char* name;
    std::optional<TBytes> frame0Bitmap; // no value: silence
    std::optional<TBytes> frame1Bitmap;
    std::optional<TBytes> pid5Answer; // the answer to PID 0x05 in frame 0 (or 1)
    bool read;
    // Also checked after a failed read: a PID that was announced stays listed even when its value
    // could not be read.
    std::vector<int> pidsOfFrame0;
    // Compared, like the frame below, just when the read succeeds and frame 0 lists a PID.
    TBytes pid5Data;
    int pid5Frame;
};

class FreezeFrameCases : public FreezeFramesV4, public testing::WithParamInterface<TFreezeCase> {};

TEST_P(FreezeFrameCases, DiscoveryAndValuesEndAsThePartsSay) {
    const TFreezeCase& c = GetParam();
    // Value is used instead of Bitmap because the rows carry their own frame byte and may stand
    // for silence.
    Value(0x00, 0, c.frame0Bitmap);
    Value(0x00, 1, c.frame1Bitmap);
    Bitmap(2, {0, 0, 0, 0});
    Value(0x05, 0, c.pid5Answer);
    Value(0x05, 1, c.pid5Answer);
    ReadAll();
    EXPECT_EQ(LogicV4().IsObdFreezeFrameRead(), c.read);
    std::vector<int> pids;
    for (const auto& frame : LogicV4().GetObdFreezeFrames()) {
        for (const auto& pid : frame) {
            pids.push_back(pid->GetPid());
        }
        // Leaving after the first slot keeps the PIDs of later frames out of the comparison.
        break;
    }
    EXPECT_EQ(pids, c.pidsOfFrame0);
    // A filled list also proves that the element [0][0] read below exists.
    if (!pids.empty() && c.read) {
        EXPECT_EQ(LogicV4().GetObdFreezeFrames()[0][0]->GetData(), c.pid5Data);
        EXPECT_EQ(LogicV4().GetObdFreezeFrames()[0][0]->GetFrameNumber(), c.pid5Frame);
    }
    EXPECT_EQ(Heard().back(), 0xC0);
}

// Frame byte 0, then 0x08 in the first bitmap byte, which is the fifth bit from the top and so PID
// 0x05.
const TBytes kPid5 = {0x00, 0x08, 0x00, 0x00, 0x00};
const TBytes kEmpty = {0x00, 0x00, 0x00, 0x00, 0x00};

// The answer 0x81 fails the read, while 0x82 leaves the value at zero and the read good. PID 0x05
// holds one byte, so the two data bytes of 03 50 01 are not taken, yet the frame number 3 is.
// Silence on the first bitmap fails the read; on a later one it does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, FreezeFrameCases,
    testing::Values(
        TFreezeCase{"EmptyFirstFrame", kEmpty, std::nullopt, TBytes{0x00, 0x50}, true, {}, {}, 0},
        TFreezeCase{
            "NoAnswerToTheFirstBitmapIsAFailedRead", std::nullopt, std::nullopt, TBytes{0x00, 0x50}, false, {}, {}, 0},
        TFreezeCase{"APidThatFails", kPid5, kEmpty, std::nullopt, false, {0x05}, {}, 0},
        TFreezeCase{"APidRefused", kPid5, kEmpty, TBytes{0x81}, false, {0x05}, {}, 0},
        TFreezeCase{"ANoValueAnswerKeepsZeros", kPid5, kEmpty, TBytes{0x82}, true, {0x05}, {0x00}, 0},
        TFreezeCase{
            "AValueTooLongKeepsZeros", kPid5, kEmpty, TBytes{0x03, 0x50, 0x01}, true, {0x05}, {0x00}, 3},
        TFreezeCase{"OnlyTheMarkerInFrameZero",
                    TBytes{0x00, 0x00, 0x00, 0x00, 0x01},
                    kPid5,
                    TBytes{0x01, 0x50},
                    true,
                    {},
                    {},
                    0},
        TFreezeCase{"AFailedLaterBitmapKeepsTheFramesFound",
                    kPid5,
                    std::nullopt,
                    TBytes{0x00, 0x50},
                    true,
                    {0x05},
                    {0x50},
                    0}),
    [](const testing::TestParamInfo<TFreezeCase>& row) { return std::string(row.param.name); });

TEST_F(FreezeFramesV4, ASecondReadIsRefusedAndACancelledReadEndsAsFailed) {
    Bitmap(0, {0x08, 0x00, 0x00, 0x00});
    Bitmap(1, {0, 0, 0, 0});
    Value(0x05, 0, TBytes{0x00, 0x50});
    ASSERT_TRUE(LogicV4().ReadObdFreezeFrames());
    EXPECT_TRUE(LogicV4().IsObdRequestRunning());
    EXPECT_FALSE(LogicV4().ReadObdFreezeFrames());
    // Cancelled before any tick, so the run is stopped at its first bitmap request. It still
    // raises its event once, and callers waiting for the end are not left hanging.
    LogicV4().CancelObdRequest();
    ASSERT_TRUE(TickUntil([&] { return ended.count > 0; }, 3000, 50));
    RunUntilIdle();
    EXPECT_EQ(ended.count, 1);
    EXPECT_FALSE(LogicV4().IsObdFreezeFrameRead());
    EXPECT_FALSE(LogicV4().IsObdRequestRunning());
    // Only the request that was on its way went out; nothing followed it but the close.
    EXPECT_EQ(Asked(), (std::vector<std::pair<int, int>>{{0x00, 0}}));
    EXPECT_EQ(Heard().back(), 0xC0);

    // A new read starts afresh and succeeds.
    ReadAll();
    EXPECT_EQ(ended.count, 2);
    EXPECT_TRUE(LogicV4().IsObdFreezeFrameRead());
    EXPECT_EQ(Frames(), (std::vector<std::vector<TRead>>{{{0x05, 0, {0x50}}}}));
}

} // namespace
