// A value set on a parameter travels to its bytes, to a queued combined packet, over the
// in-memory port, and its outcome confirms the bytes or returns the roll-back copy; the
// next cycle converts what changed and announces it once.

#include "FakeClock.h"
#include "InMemoryPort.h"
#include "ParamsTestDoubles.h"
#include "TVVCmd_templateSimple.h"
#include "TVirtVarkParamBucket.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class WritePathTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(port.Open());
        port.SetResponder(AnswerTestFrame);
        queue.SetSocket(channel.get());

        // One request writes both parameters: F0, command 0x21, the injection time, then a
        // bit byte of seven constant bits and the switch.
        packet->AddConstByte(0xF0);
        packet->AddConstByte(0x21);
        packet->AssignAllBytes(time.get());
        for (int i = 0; i < 7; ++i) {
            packet->AddConstBit(false);
        }
        packet->AssignBit(flag.get(), 0);
        packet->FinishRequest();

        bucket.RegisterParam(time.get(), 100, "Par_Test_Time");
        bucket.RegisterParam(flag.get(), 101, "Par_Test_Flag");
        time->OnValueChanged.Add(&timeChanged, &Counter::Hit);
        bucket.AttachAll(nullptr);
        Cycle();
        timeChanged.count = 0;
    }

    // One processing tick: the port moves bytes, the queue runs, the parameters cycle.
    void Cycle() {
        clock.Advance(20);
        port.OnTimer();
        queue.Process();
        bucket.BeginCycleAll();
        bucket.ConvertAll();
    }
    void RunUntilIdle() {
        for (int i = 0; i < 500 && queue.HasPendingPackets(); ++i) {
            Cycle();
        }
        ASSERT_FALSE(queue.HasPendingPackets());
        Cycle();
    }

    FakeClock clock;
    InMemoryPort port;
    std::unique_ptr<TVirtualVarkCommPortSocket> channel = port.CreateSocket();
    TVirtualVarkTransmissionQueue queue;
    TVirtVarkParamBucket bucket{TVirtVarkParamBucket::kModelCapacity};
    std::shared_ptr<TestFramePacket> packet = std::make_shared<TestFramePacket>(&queue, 10);
    std::shared_ptr<TestByteParam> time = std::make_shared<TestByteParam>(packet, 0, 25.5, 0.1);
    std::shared_ptr<TestHardParam> flag = std::make_shared<TestHardParam>(0, 1, packet);
    Counter timeChanged;
};

TEST_F(WritePathTest, ConfirmedWritesReachTheWireOnceAndAreAnnouncedOnce) {
    time->SetValue(4.26);
    flag->WriteBit(0, 1);
    EXPECT_TRUE(time->IsLocked());

    Cycle();
    EXPECT_TRUE(time->IsChanged());
    EXPECT_NEAR(time->GetValue(), 4.3, 1e-9) << "the value snaps to the converter's grid";
    EXPECT_EQ(timeChanged.count, 1);

    RunUntilIdle();
    ASSERT_EQ(port.WrittenFrames().size(), 1U) << "both writes went in one request";
    const TBytes expected{0xF0, 0x21, 43, 0x01, static_cast<std::uint8_t>(0xF0 + 0x21 + 43 + 0x01)};
    EXPECT_EQ(port.WrittenFrames()[0], expected);
    EXPECT_TRUE(packet->HasSucceeded());
    EXPECT_FALSE(time->IsWritePending());
    EXPECT_FALSE(time->IsLocked());
    EXPECT_FALSE(flag->IsTransferPending());
    EXPECT_EQ(time->GetByte(0), 43);
    EXPECT_EQ(flag->GetBit(0), 1);
    EXPECT_EQ(timeChanged.count, 1) << "confirmation announces nothing new";
    EXPECT_FALSE(time->IsChanged());

    // After the confirmation answers reach the bytes again.
    time->SetByte(0, 50);
    Cycle();
    EXPECT_DOUBLE_EQ(time->GetValue(), 5.0);
    EXPECT_EQ(timeChanged.count, 2);
}

TEST_F(WritePathTest, AFinalFailureReturnsTheStateBeforeTheFirstWrite) {
    // 2.0 is what the controller holds: confirmed without traffic.
    queue.BlockAndAcknowledge();
    time->SetValue(2.0);
    queue.Unblock();
    EXPECT_FALSE(time->IsWritePending());
    Cycle();
    timeChanged.count = 0;

    port.AnswerNothing();
    packet->maxTries = 3;
    time->SetValue(7.0);
    time->SetValue(9.0);
    flag->WriteBit(0, 1);
    Cycle();
    EXPECT_EQ(timeChanged.count, 1);
    time->SetByte(0, 77); // an answer meanwhile is kept out by the lock
    EXPECT_EQ(time->GetByte(0), 90);

    Counter failed;
    packet->OnFailed.Add(&failed, &Counter::Hit);
    RunUntilIdle();
    EXPECT_EQ(port.WrittenFrames().size(), 3U) << "three tries";
    EXPECT_EQ(failed.count, 1);
    EXPECT_FALSE(packet->HasSucceeded());
    EXPECT_EQ(time->GetByte(0), 20);
    EXPECT_DOUBLE_EQ(time->GetValue(), 2.0);
    EXPECT_EQ(flag->GetBit(0), 0);
    EXPECT_EQ(timeChanged.count, 2) << "the roll-back is announced once";
    EXPECT_FALSE(time->IsLocked());
}

TEST_F(WritePathTest, ACommandFollowsItsPacketOverTheWire) {
    auto commandPacket = std::make_shared<TestFramePacket>(&queue, 10);
    commandPacket->AddConstByte(0xF0);
    commandPacket->AddConstByte(0x30);
    commandPacket->FinishRequest();
    TVVCmd_templateSimple command(commandPacket);
    Counter done;
    command.OnDone.Add(&done, &Counter::Hit);

    command.Execute();
    EXPECT_TRUE(command.IsBusy());
    RunUntilIdle();
    EXPECT_FALSE(command.IsBusy());
    EXPECT_EQ(done.count, 1);
    ASSERT_EQ(port.WrittenFrames().size(), 1U);
    EXPECT_EQ(port.WrittenFrames()[0], (TBytes{0xF0, 0x30, 0x20}));
}

TEST_F(WritePathTest, ClearingTheQueueRollsBackTheWaitingWrites) {
    time->SetValue(1.5);
    queue.ClearAll();
    EXPECT_EQ(time->GetByte(0), 0);
    EXPECT_FALSE(time->IsTransferPending());
    EXPECT_TRUE(port.WrittenFrames().empty());
}

} // namespace
