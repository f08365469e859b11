// The instruction packet: live data first, then itself with priority 25, sent only within
// 200 ms of the live-data answer; a late dispatch is one failed try and restarts the cycle.

#include "LinkV2TestRig.h"
#include "TVVInstrukcjaIOS.h"

#include <limits>

namespace {

// Joins a live-data packet and an instruction packet through the model, on one queue and a
// hand-driven clock. A write to param starts the live read, its answer queues the instruction, and
// the tests choose how much time passes before the dispatch.
class InstructionTest : public LinkV2Test {
protected:
    void SetUp() override {
        LinkV2Test::SetUp();
        liveData->AddConstByte(0xF0);
        liveData->AddConstByte(0x01);
        // Two payload bytes plus the five frame bytes make the seven bytes of liveAnswer.
        liveData->SetAnswerPayloadLength(2);
        // A single try, so an unanswered live read fails at once and each live request on the wire
        // belongs to one instruction cycle.
        liveData->SetMaxRetries(1);
        liveData->FinishRequest();
        model.liveData = liveData;

        instruction->SetModel(&model);
        instruction->AddConstByte(0xF0);
        instruction->AddConstByte(0x3B);
        instruction->AssignByte(param.get(), 0);
        instruction->FinishRequest();
        outcomes.Attach(*instruction);
        // The instruction raises this event when the live-data answer puts it into the queue, not
        // just on a retry; RunUntilInstructionQueued relies on that to know when to stop.
        instruction->OnRequeued.Add(this, &InstructionTest::StopAfterQueuing);

        answers[0x01] = liveAnswer;
        answers[0x3B] = instructionAnswer;
    }

    // Runs until the live-data answer has put the instruction into the queue; the clock
    // stands at the moment of that answer.
    void RunUntilInstructionQueued() {
        queued = false;
        // The limit of 100 ticks ends the loop if the instruction is never queued, and the
        // assertion below then reports it.
        for (int i = 0; i < 100 && !queued; ++i) {
            Tick();
        }
        ASSERT_TRUE(queued);
        ASSERT_TRUE(queue.Contains(instruction.get()));
    }
    // The next dispatch, this long after the live-data answer.
    void DispatchAfter(TMillis ms) {
        // The clock moves before the queue is processed, so the instruction is dispatched with
        // exactly this age of the live-data answer.
        clock.Advance(ms);
        port.OnTimer();
        queue.Process();
    }
    [[nodiscard]] int InstructionFrames() const {
        int count = 0;
        for (const TBytes& frame : Wire()) {
            // Byte 1 is the command byte: 0x3B marks an instruction frame, 0x01 a live read.
            count += frame.at(1) == 0x3B ? 1 : 0;
        }
        return count;
    }
    void StopAfterQueuing() { queued = true; }

    std::shared_ptr<TVVTransmissionCombinedPacket_v2> liveData =
        std::make_shared<TVVTransmissionCombinedPacket_v2>(&queue, 10, false);
    std::shared_ptr<TVVInstrukcjaIOS> instruction = std::make_shared<TVVInstrukcjaIOS>(&queue);
    // Has one byte and no bits, and takes the instruction as its write request, so instruction
    // must be declared before it.
    std::shared_ptr<RigParam> param = std::make_shared<RigParam>(1, 0, instruction);
    Outcomes outcomes;
    bool queued = false;

    const TBytes liveRequest{0xF0, 0x01, 0xF1};                        // F0+01 = F1
    const TBytes liveAnswer{0xF0, 0x00, 0x07, 0x01, 0xAA, 0xBB, 0x5D}; // F0+07+01+AA+BB = 0x25D
    const TBytes instructionAnswer{0xF0, 0x00, 0x05, 0x3B, 0x30};      // F0+05+3B = 0x130
};

TEST_F(InstructionTest, DispatchedWithinTheWindowGoesOutWithItsNewestByte) {
    param->WriteByte(0, 0x11);
    param->WriteByte(0, 0x5A); // changed while the live read waits
    RunUntilInstructionQueued();
    // 150 ms is inside the 200 ms window.
    DispatchAfter(150);
    RunUntilIdle();

    // F0+3B+5A = 0x185 -> 85.
    EXPECT_EQ(Wire(), (std::vector<TBytes>{liveRequest, {0xF0, 0x3B, 0x5A, 0x85}}));
    // A single live read shows that the second write joined the running cycle instead of starting
    // another.
    EXPECT_EQ(queue.PrioritiesOf(liveData.get()), (std::vector<std::uint32_t>{10}));
    EXPECT_EQ(queue.PrioritiesOf(instruction.get()), (std::vector<std::uint32_t>{25}));
    EXPECT_EQ(outcomes.succeeded, 1);
    EXPECT_EQ(outcomes.failed, 0);
    EXPECT_EQ(logic.Count("CheckConnectionCode"), 1);
    EXPECT_FALSE(param->IsWritePending());
    EXPECT_EQ(param->GetByte(0), 0x5A);
}

TEST_F(InstructionTest, LateDispatchCountsOneTryWithoutSendingAndStartsOver) {
    param->WriteByte(0, 0x5A);
    RunUntilInstructionQueued();
    // 250 ms is past the window, so the dispatch reaches the instruction but puts no frame on the
    // wire.
    DispatchAfter(250);

    EXPECT_EQ(InstructionFrames(), 0);
    // The late dispatch uses up a try although nothing was sent. That bounds the number of
    // restarts when the queue is always too slow.
    EXPECT_EQ(instruction->GetTries(), 1);
    EXPECT_EQ(outcomes.sent, 0);
    EXPECT_EQ(outcomes.failed, 0);
    EXPECT_TRUE(queue.Contains(liveData.get())) << "the cycle starts over with the live read";
    EXPECT_EQ(instruction->GetAnswer(), TBytes(5, 0)) << "the channel's old answer is not taken";

    RunUntilIdle();
    EXPECT_EQ(Wire(), (std::vector<TBytes>{liveRequest, liveRequest, {0xF0, 0x3B, 0x5A, 0x85}}));
    EXPECT_EQ(outcomes.succeeded, 1);
    EXPECT_EQ(outcomes.failed, 0);
    EXPECT_EQ(instruction->GetTries(), 0);
}

// With one try allowed, the late dispatch is also the last. It must end in a single failed event,
// a reset try counter and the parameter back at its old byte, with no new live read.
TEST_F(InstructionTest, LateDispatchOnTheLastTryFailsExactlyOnce) {
    instruction->SetMaxRetries(1);
    param->WriteByte(0, 0x5A);
    RunUntilInstructionQueued();
    DispatchAfter(250);
    RunUntilIdle();

    EXPECT_EQ(outcomes.failed, 1);
    EXPECT_EQ(InstructionFrames(), 0);
    EXPECT_EQ(Wire().size(), 1U) << "no second completion restarts the cycle";
    EXPECT_EQ(instruction->GetTries(), 0);
    EXPECT_EQ(param->GetByte(0), 0x00);
}

TEST_F(InstructionTest, NoLiveDataAnswerYetMeansLate) {
    clock.Set(100); // a young clock: 100 ms since no answer at all must not look fresh
    // Queued directly, past the instruction's own Enqueue, which would start with a live read and
    // so provide an answer time. If a missing answer counted as time 0, the age would be 100 - 0 =
    // 100 ms and the frame would go out.
    ASSERT_FALSE(queue.Enqueue(instruction, 25));
    Tick();
    EXPECT_EQ(InstructionFrames(), 0);
    EXPECT_EQ(instruction->GetTries(), 1);
    EXPECT_TRUE(queue.Contains(liveData.get()));
}

// The window is measured by unsigned difference of the 64-bit clock, so it holds across a
// wrap of the counter; a stamp ahead of the clock counts as long past.
TEST_F(InstructionTest, WindowIsMeasuredAcrossTheCounterWrap) {
    constexpr TMillis kMax = std::numeric_limits<TMillis>::max();
    constexpr TMillis kMin = std::numeric_limits<TMillis>::min();
    clock.Set(kMax - 49);
    // The handler is called directly to set the stamp at a chosen clock value, without running a
    // live read.
    instruction->OnLiveDataSucceeded(); // stamp 2^63 - 50

    // The signed clock has jumped from its maximum to its minimum. Taken as unsigned, (2^63 + 100)
    // - (2^63 - 50) = 150, while a signed subtraction would overflow.
    clock.Set(kMin + 100); // 2^63 + 100: 150 ms later
    instruction->Send(nullptr);
    EXPECT_EQ(outcomes.sent, 1);

    clock.Set(kMin + 200); // 250 ms later
    instruction->Send(nullptr);
    EXPECT_EQ(outcomes.sent, 1);

    // The stamp is now 51 ms ahead, and the unsigned difference wraps to 2^64 - 51, far beyond
    // 200, so nothing is sent.
    clock.Set(kMax - 100); // before the stamp
    instruction->Send(nullptr);
    EXPECT_EQ(outcomes.sent, 1);
}

// Each retry needs fresh live data, so a bad answer repeats the whole pair of frames. The
// instruction keeps priority 25 on every try, unlike the plain packet, whose retries are raised
// from 10 to 20.
TEST_F(InstructionTest, BadAnswersRestartWithLiveDataFourTimesThenFailOnce) {
    answers[0x3B] = {0xF0, 0x00, 0x05, 0x3B, 0x31}; // 30 expected
    param->WriteByte(0, 0x5A);
    RunUntilIdle();

    const TBytes frame{0xF0, 0x3B, 0x5A, 0x85};
    EXPECT_EQ(Wire(), (std::vector<TBytes>{liveRequest, frame, liveRequest, frame, liveRequest, frame,
                                           liveRequest, frame}));
    EXPECT_EQ(queue.PrioritiesOf(instruction.get()), (std::vector<std::uint32_t>{25, 25, 25, 25}));
    EXPECT_EQ(queue.PrioritiesOf(liveData.get()), (std::vector<std::uint32_t>{10, 10, 10, 10}));
    EXPECT_EQ(outcomes.failed, 1);
    EXPECT_EQ(outcomes.succeeded, 0);
    EXPECT_EQ(instruction->GetTries(), 0);
    EXPECT_EQ(param->GetByte(0), 0x00);
}

TEST_F(InstructionTest, ConnectionCodeCheckThatEndsTheLinkFailsTheInstruction) {
    // The hook drops the connection while the live-data answer is being handled. The instruction
    // must look at the connection after the check and fail instead of queuing itself.
    logic.onCheckConnectionCode = [this] { model.connected = false; };
    param->WriteByte(0, 0x5A);
    RunUntilIdle();

    EXPECT_EQ(Wire(), (std::vector<TBytes>{liveRequest}));
    EXPECT_EQ(outcomes.failed, 1);
    EXPECT_FALSE(queue.Contains(instruction.get()));
    EXPECT_EQ(logic.Count("CheckConnectionCode"), 1);
    EXPECT_EQ(param->GetByte(0), 0x00);
}

TEST_F(InstructionTest, LiveDataFailureFailsTheInstruction) {
    // Without an entry the live read gets no answer. Its failure has to be passed on, or the write
    // would stay pending forever.
    answers.erase(0x01);
    param->WriteByte(0, 0x5A);
    RunUntilIdle();

    EXPECT_EQ(InstructionFrames(), 0);
    EXPECT_EQ(outcomes.failed, 1);
    EXPECT_EQ(instruction->GetTries(), 0);
    // The connection code is checked only after a live-data answer has arrived.
    EXPECT_EQ(logic.Count("CheckConnectionCode"), 0);
}

TEST_F(InstructionTest, LiveDataRejectedByABlockedQueueFailsTheInstructionOnce) {
    queue.BlockAndReject();
    // No tick follows: the rejection is reported inside this call, and the instruction must turn
    // it into one failed event, not two.
    param->WriteByte(0, 0x5A);

    EXPECT_EQ(outcomes.failed, 1);
    EXPECT_TRUE(Wire().empty());
    EXPECT_FALSE(queue.Contains(instruction.get()));
}

TEST_F(InstructionTest, PassiveInstructionIsAPlainFramePacket) {
    // Passive mode skips the live read and the time window. The frame goes out alone, with
    // priority 15 instead of 25.
    instruction->SetPassive();
    param->WriteByte(0, 0x5A);
    RunUntilIdle();

    EXPECT_EQ(Wire(), (std::vector<TBytes>{{0xF0, 0x3B, 0x5A, 0x85}}));
    EXPECT_EQ(queue.PrioritiesOf(instruction.get()), (std::vector<std::uint32_t>{15}));
    EXPECT_EQ(outcomes.succeeded, 1);
}

TEST_F(InstructionTest, WithoutAModelTheInstructionFailsAtOnce) {
    // The live-data packet is reached through the model, so without one the cycle cannot start.
    // Enqueue then fails immediately and leaves the queue empty.
    instruction->SetModel(nullptr);
    instruction->Enqueue();
    EXPECT_EQ(outcomes.failed, 1);
    EXPECT_TRUE(queue.IsListEmpty());
}

} // namespace
