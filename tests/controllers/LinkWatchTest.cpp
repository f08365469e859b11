// The controller logic's link watch and live-data flags on a connected model: the time-out,
// a write that fails for good, a port closed behind the model's back, a blocking read that
// never gets its answer. Each loss is declared exactly once and ends every wait on the link.

#include "../models/Vark_v2TestRig.h"
#include "KontrolerVark_v2TestRig.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkTransmissionQueue_v2.h"

#include <gtest/gtest.h>

namespace {

class LinkWatch : public ConnectedV2 {
protected:
    void SetUp() override {
        ConnectedV2::SetUp();
        // The watch starts from here, with the record's live answer taken.
        Logic().AcknowledgeLiveDataUpdate();
        Logic().ResetLinkWatchdog();
        lost.Attach(Logic().OnLinkLost);
    }
    EventCount lost;
};

TEST_F(LinkWatch, AQuietLinkIsLostOnceAfterTheTimeOutAndEnoughSteps) {
    // Three seconds pass in 30 steps: the time-out is over, but too few steps have run.
    Ticks(30, 101);
    EXPECT_EQ(lost.count, 0);
    EXPECT_TRUE(model->IsConnected());
    Ticks(10);
    EXPECT_EQ(lost.count, 0);
    Tick(); // the 41st step without traffic
    EXPECT_EQ(lost.count, 1);
    EXPECT_FALSE(model->IsConnected());
    Ticks(100, 100);
    EXPECT_EQ(lost.count, 1);
}

TEST_F(LinkWatch, TrafficKeepsTheLinkAlive) {
    Ticks(50, 58); // 2.9 s
    model->GetMainQueue().SetRefuseResult();
    (void)model->RequestLiveData();
    RunUntilIdle();
    Ticks(50, 58);
    EXPECT_EQ(lost.count, 0);
    Ticks(5, 100);
    EXPECT_EQ(lost.count, 1);
}

TEST_F(LinkWatch, ABusyQueuePostponesTheDecision) {
    Tick(3100); // the time-out is over
    port->SetAnswerDelay(60);
    model->GetSettingsReadPacket()->Enqueue();
    Ticks(50, 1); // 50 steps, the read still waiting for its answer
    EXPECT_EQ(lost.count, 0);
    RunUntilIdle(); // the answer restarts the watch
    EXPECT_EQ(lost.count, 0);
    Ticks(41, 100);
    EXPECT_EQ(lost.count, 1);
}

TEST_F(LinkWatch, TheTimeOutIsSharedWithEveryLogicAttachedLater) {
    Logic().SetLinkTimeout(5);
    auto secondPort = std::make_shared<InMemoryPort>();
    ASSERT_TRUE(secondPort->Open());
    TVark_v2 second(secondPort, "");
    second.Initialize(nullptr);
    secondPort->SetResponder(sim.Responder());
    ASSERT_FALSE(second.Connect());
    EventCount secondLost;
    secondLost.Attach(LogicOf(second).OnLinkLost);
    // The second logic records its connection first; its watch starts afresh after that.
    for (int i = 0; i < 40; ++i) {
        clock.Advance(100);
        secondPort->OnTimer();
        second.Process();
    }
    ASSERT_EQ(secondLost.count, 0);
    secondPort->SetResponder({});
    LogicOf(second).ResetLinkWatchdog();
    for (int i = 0; i < 45; ++i) {
        clock.Advance(100); // 4.5 s
        second.Process();
    }
    EXPECT_EQ(secondLost.count, 0);
    for (int i = 0; i < 6; ++i) {
        clock.Advance(100);
        second.Process();
    }
    EXPECT_EQ(secondLost.count, 1);
    Logic().SetLinkTimeout(TKontrolerVark_v2::kDefaultLinkTimeoutSeconds);
}

TEST_F(LinkWatch, AWriteThatFailsForGoodEndsTheLinkAndEveryWaitingWriteOnce) {
    Logic().AllowWriting();
    Tick();
    const double before105 = Par(105).GetValue();
    const double before110 = Par(110).GetValue();
    sim.SetSilent(true);
    Par(105).SetValue(50);
    Par(110).SetValue(100); // waits behind the first
    RunUntilIdle();
    EXPECT_EQ(lost.count, 1);
    EXPECT_FALSE(model->IsConnected());
    EXPECT_FALSE(model->GetMainQueue().HasPendingPackets());
    Ticks(100, 100);
    EXPECT_EQ(lost.count, 1);
    EXPECT_EQ(Par(105).GetValue(), before105);
    EXPECT_EQ(Par(110).GetValue(), before110);
}

TEST_F(LinkWatch, APacketTheWriteGateRefusesIsNoLostLinkButALaterFailureIs) {
    const auto& liveInOrder = model->GetQueuedLiveDataPacket();
    liveInOrder->Enqueue();
    RunUntilIdle();
    // The packet has been on the line once; now the gate (still closed) takes it.
    model->GetMainQueue().RefuseNext();
    liveInOrder->Enqueue();
    RunUntilIdle();
    EXPECT_EQ(lost.count, 0);
    EXPECT_TRUE(model->IsConnected());

    sim.SetSilent(true);
    liveInOrder->Enqueue();
    RunUntilIdle();
    EXPECT_EQ(lost.count, 1);
    EXPECT_FALSE(model->IsConnected());
}

TEST_F(LinkWatch, APortClosedBehindTheModelsBackIsLostOnce) {
    (void)port->Close();
    Tick();
    EXPECT_EQ(lost.count, 1);
    EXPECT_TRUE(model->IsConnectionConsistent());
    Ticks(100, 100);
    EXPECT_EQ(lost.count, 1);
}

TEST_F(LinkWatch, APortClosedUnderAPendingWriteIsStillReportedAndTheWriteRollsBack) {
    Logic().AllowWriting();
    Tick();
    const double before = Par(105).GetValue();
    sim.SetSilent(true);
    Par(105).SetValue(50);
    Tick(); // the write is on the line
    port->SetDevicePresent(false);
    Ticks(200);
    EXPECT_EQ(lost.count, 1);
    EXPECT_FALSE(model->IsConnected());
    EXPECT_FALSE(dynamic_cast<TVirtualVarkHardParameter&>(Par(105)).IsWritePending());
    EXPECT_EQ(Par(105).GetValue(), before);
}

TEST_F(LinkWatch, AWriteThatFindsThePortClosedStillReportsTheLoss) {
    Logic().AllowWriting();
    Par(105).SetValue(40);
    RunUntilIdle();
    ASSERT_EQ(Wire().size(), 1u);
    const double before = Par(105).GetValue();
    port->SetDevicePresent(false);
    Par(105).SetValue(50); // fails on the closed port before any step notices it
    Ticks(200);
    EXPECT_EQ(lost.count, 1);
    EXPECT_FALSE(model->IsConnected());
    EXPECT_EQ(Par(105).GetValue(), before);
}

TEST(LinkWatchBlockingRead, AReadThatNeverGetsItsAnswerEndsWithAFailureAndOneLoss) {
    // The blocking read runs the model itself; this clock moves whenever it is read.
    SteppingClock clock;
    RealLogicCreator creator;
    SimulatedVarkV2 sim;
    auto port = std::make_shared<InMemoryPort>();
    std::unique_ptr<TVark_v2> connected = ConnectedModel(port, sim);
    ASSERT_NE(connected, nullptr);
    TVark_v2& model = *connected;
    EventCount lost;
    lost.Attach(LogicOf(model).OnLinkLost);
    LogicOf(model).AllowWriting();
    const double before = ScalarOf(model, 105).GetValue();
    ScalarOf(model, 105).SetValue(50); // a write waits behind the read

    sim.SetSilent(true);
    EXPECT_FALSE(model.ReadSettings());
    EXPECT_EQ(lost.count, 1);
    EXPECT_FALSE(model.IsConnected());
    model.Process();
    EXPECT_EQ(ScalarOf(model, 105).GetValue(), before);
}

TEST_F(LinkWatch, LiveDataFlagsFollowOnlyLiveAnswers) {
    EventCount updated;
    updated.Attach(Logic().OnLiveDataUpdated);
    ReadImage();
    EXPECT_FALSE(Logic().IsLiveDataUpdated());
    EXPECT_EQ(updated.count, 0);

    // Acknowledging with only one flag set changes nothing.
    Logic().MarkLiveDataReceived();
    Logic().AcknowledgeLiveDataUpdate();
    EXPECT_FALSE(Logic().IsLiveDataUpdated());
    Tick();
    EXPECT_TRUE(Logic().IsLiveDataUpdated());
    Logic().AcknowledgeLiveDataUpdate();
    EXPECT_FALSE(Logic().IsLiveDataUpdated());

    ASSERT_TRUE(model->RequestLiveData());
    RunUntilIdle();
    EXPECT_TRUE(Logic().IsLiveDataUpdated());
    EXPECT_GE(updated.count, 1);
    // Fired on every cycle until acknowledged.
    const int before = updated.count;
    Tick();
    EXPECT_EQ(updated.count, before + 1);
    Logic().AcknowledgeLiveDataUpdate();
    Tick();
    EXPECT_EQ(updated.count, before + 1);
    EXPECT_FALSE(Logic().IsLiveDataUpdated());
}

// The refusal that follows the foreign-PC warning takes the link down once; the refused
// packet's failure is not a second loss.
TEST_F(LinkWatch, AWriteRefusedAtTheGateIsOfferedAndLosesTheLinkOnce) {
    EventCount offered;
    offered.Attach(Logic().OnWriteRequested);
    // The newest modification came from another PC and nobody allows writing.
    TVirtualVarkHardParameter& newest = *model->GetHardParam(620);
    const TBytes foreign = {0xEA, 0x07, 1, 1, 0, 0, 0, 0xEF, 0xBE, 0xAD, 0xDE};
    for (unsigned i = 0; i < foreign.size(); ++i) {
        newest.SetByte(i, foreign[i]);
    }
    Par(105).SetValue(50);
    Tick();
    EXPECT_EQ(offered.count, 1);
    EXPECT_EQ(lost.count, 1);
    EXPECT_FALSE(model->IsConnected());
    Ticks(60, 100);
    EXPECT_EQ(lost.count, 1);
}

} // namespace
