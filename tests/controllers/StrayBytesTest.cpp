// A line with stray bytes before every answer, on the in-memory port with the fake clock: the
// recognition's probe answered at each of its three writes, then the model served by the real
// logic. The port's allowance of stray bytes starts again for every exchange, so neither the
// probe's repeated answers nor a give-up now and then ends a good link.

#include "KontrolerVark_v2TestRig.h"
#include "PacketOutcomes.h"
#include "RecognitionRig.h"
#include "TInicjalizatorWersji.h"

#include <gtest/gtest.h>

namespace {

using namespace recognition;

const TBytes kStrayBytes = {0x00, 0x55, 0xAA};

class StrayBytes : public testing::Test {
protected:
    void SetUp() override {
        port->SetAnswerDelay(5);
        port->PutGarbageBefore(kStrayBytes);
        // The probe carries the settings read to our address; the controller answers each of
        // its writes.
        port->SetResponder([this](const TBytes& written) -> std::optional<TBytes> {
            if (written == kFirstProbe) {
                return port->baud == 9600 ? sim.Answer({0xF0, 0x0C, 0x00, 0xFC}) : std::nullopt;
            }
            return sim.Answer(written);
        });
        model = initialiser.Recognise(port);
        ASSERT_TRUE(initialiser.IsRecognised());
        ASSERT_TRUE(model->IsConnected());
        lost.Attach(LogicOf(*model).OnLinkLost);
        port->ClearLog();
    }
    void Tick(TMillis ms = 20) {
        clock.Advance(ms);
        port->OnTimer();
        model->Process();
    }

    FakeClock clock;
    RealLogicCreator creator;
    SimulatedVarkV2 sim;
    std::shared_ptr<FakePump> pump = std::make_shared<FakePump>(clock);
    std::shared_ptr<ProbePort> port = std::make_shared<ProbePort>();
    TInicjalizatorWersji initialiser{pump};
    std::shared_ptr<TVark_v2> model;
    EventCount lost;
};

TEST_F(StrayBytes, TheFirstRequestAfterAProbeAnsweredThreeTimesSucceedsAtItsFirstTry) {
    Outcomes read;
    read.Attach(*model->GetSettingsReadPacket());
    const TMillis start = NowMs();
    (void)model->GetSettingsReadPacket()->Enqueue();
    for (int i = 0; i < 100 && read.succeeded + read.failed == 0; ++i) {
        Tick(5);
    }
    EXPECT_EQ(read.succeeded, 1);
    EXPECT_EQ(read.sent, 1) << "no try lost";
    EXPECT_EQ(port->WrittenFrames().front(), SimulatedVarkV2::RequestFrame({0xF0, 0x0C, 0x00}))
        << "it went first";
    // The image takes most of a second at 9600 baud; no pause of the port on top of it.
    EXPECT_LT(NowMs() - start, 1000);
}

TEST_F(StrayBytes, AMinuteOfLivePollingKeepsTheLinkUp) {
    Outcomes live;
    live.Attach(*model->GetLiveDataPacket());
    for (int tick = 0; tick < 3000; ++tick) {
        if (tick % 5 == 0) {
            (void)model->RequestLiveData();
        }
        Tick();
    }
    EXPECT_EQ(lost.count, 0);
    EXPECT_TRUE(model->IsConnected());
    EXPECT_EQ(live.failed, 0);
    EXPECT_GT(live.succeeded, 500) << "a live read every 100 ms while the main queue is idle";
}

// A lost link is connected again on a port that knows nothing of the stray bytes that ended it.
TEST_F(StrayBytes, AReconnectAfterALossIsServedAtOnce) {
    // A line that brought nothing but stray bytes for a while.
    port->AnswerNothing();
    for (int i = 0; i < 300 && lost.count == 0; ++i) {
        port->Inject(TBytes(20, 0x55));
        (void)model->RequestLiveData();
        Tick(100);
    }
    ASSERT_EQ(lost.count, 1);
    port->AnswerNormally();

    const std::shared_ptr<TVark_v2> again = initialiser.Recognise(port);
    ASSERT_TRUE(initialiser.IsRecognised());
    Outcomes read;
    read.Attach(*again->GetSettingsReadPacket());
    (void)again->GetSettingsReadPacket()->Enqueue();
    for (int i = 0; i < 100 && read.succeeded + read.failed == 0; ++i) {
        clock.Advance(5);
        port->OnTimer();
        again->Process();
    }
    EXPECT_EQ(read.succeeded, 1);
    EXPECT_EQ(read.sent, 1);
}

} // namespace
