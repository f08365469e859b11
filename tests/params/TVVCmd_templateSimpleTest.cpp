/*
 * Checks that a command turns the fate of its packet into exactly one event of its own. Execute
 * offers the packet to the queue and the command stays busy until the packet reports success or
 * failure, or until the queue settles the offer at once. The tests fire the packet's events by
 * hand or run the queue without a channel, so each outcome comes at a chosen moment.
 */
#include "TVVCmd_templateSimple.h"
#include "ParamsTestDoubles.h"
#include "TSerializacjaDanych.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class CommandTest : public testing::Test {
protected:
    void SetUp() override {
        command.OnDone.Add(&done, &Counter::Hit);
        command.OnFailed.Add(&failed, &Counter::Hit);
    }

    TVirtualVarkTransmissionQueue queue;
    std::shared_ptr<TestFramePacket> packet = std::make_shared<TestFramePacket>(&queue, 10);
    // The order of these members matters: the packet takes the queue's address and the command
    // takes the packet, so each must exist before the next.
    TVVCmd_templateSimple command{packet};
    Counter done;
    Counter failed;
};

TEST_F(CommandTest, BusyFromExecuteUntilTheOutcomeAndOneEventPerOutcome) {
    EXPECT_FALSE(command.IsBusy());
    command.Execute();
    EXPECT_TRUE(command.IsBusy());
    EXPECT_TRUE(queue.Contains(packet.get()));
    packet->OnSucceeded.Fire();
    EXPECT_FALSE(command.IsBusy());
    EXPECT_EQ(done.count, 1);
    EXPECT_EQ(failed.count, 0);

    command.Execute();
    packet->OnFailed.Fire();
    EXPECT_FALSE(command.IsBusy());
    EXPECT_EQ(done.count, 1);
    EXPECT_EQ(failed.count, 1);
}

TEST_F(CommandTest, ARefusedCommandEndsInOneFailureWithinExecute) {
    queue.BlockAndReject();
    command.Execute();
    EXPECT_FALSE(command.IsBusy());
    EXPECT_EQ(failed.count, 1) << "a rejecting queue tells the refusal once";

    queue.Unblock();
    // Less urgent packets are added until Enqueue returns true; from then on the queue refuses the
    // command's packet although it is no longer blocked.
    while (!queue.Enqueue(std::make_shared<TestFramePacket>(&queue, 1), 1)) {
    }
    command.Execute();
    EXPECT_FALSE(command.IsBusy());
    EXPECT_EQ(failed.count, 2);
    EXPECT_EQ(done.count, 0);
}

TEST_F(CommandTest, AcknowledgedAtOnceByABlockedQueue) {
    queue.BlockAndAcknowledge();
    command.Execute();
    EXPECT_FALSE(command.IsBusy());
    EXPECT_EQ(done.count, 1);
}

TEST_F(CommandTest, ExecuteWhileBusyOffersThePacketAgain) {
    queue.SetSocket(nullptr);
    auto other = std::make_shared<TestFramePacket>(&queue, 10);
    command.Execute();
    other->Enqueue();
    command.Execute();
    EXPECT_TRUE(command.IsBusy());
    int entries = 0;
    while (!queue.IsListEmpty()) {
        queue.Process(); // no channel: each taken packet is reported done
        ++entries;
    }
    // The command's packet waits twice, with the other one offered in between. Only its own two
    // entries count as done, as the command does not listen to the other packet.
    EXPECT_EQ(entries, 3);
    EXPECT_EQ(done.count, 2);
}

TEST(CommandRecord, NamesItselfAndHasAnEmptyBody) {
    TVVCmd_templateSimple command(nullptr);
    EXPECT_EQ(command.GetClassName(), "TVVCmd_templateSimple");
    TSerializacjaDanych stream;
    command.SaveToStream(stream);
    EXPECT_EQ(stream.GetSize(), 0);
    stream.WriteInt32(5);
    // Loading starts in front of the four bytes just written and must leave them unread.
    stream.SetPosition(0);
    command.LoadFromStream(stream);
    EXPECT_EQ(stream.GetPosition(), 0);

    Counter failed;
    command.OnFailed.Add(&failed, &Counter::Hit);
    command.Execute();
    EXPECT_FALSE(command.IsBusy());
    EXPECT_EQ(failed.count, 1) << "a command without a packet cannot be delivered";
}

TEST(CommandLifetime, NoEventReachesADestroyedCommand) {
    TVirtualVarkTransmissionQueue queue;
    auto packet = std::make_shared<TestFramePacket>(&queue, 10);
    // Taken before the command exists, so that its handlers can be told from those the packet
    // already had.
    const int own = packet->OnFailed.GetCount();
    {
        TVVCmd_templateSimple command(packet);
        command.Execute();
    }
    EXPECT_EQ(packet->OnFailed.GetCount(), own);
    EXPECT_EQ(packet->OnSucceeded.GetCount(), own);
    queue.ClearAll(); // fails the waiting packet; nobody is left to hear it
}

} // namespace
