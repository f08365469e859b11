// A generation-2 controller whose memory holds values the program would never write: what the
// program reads goes back byte for byte, one changed setting moves nothing else, unknown codes
// stay, and every blocking wait ends.

#include "FakeClock.h"
#include "FakeKontrolerVark_v2.h"
#include "InMemoryPort.h"
#include "PacketOutcomes.h"
#include "SimulatedVarkV2.h"
#include "TAVirtualVarkParamWithString.h"
#include "TSerializacjaDanych.h"
#include "TVVInstrukcjaIOS.h"
#include "TVVPar_template1ByteCustomParam.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v2.h"
#include "TVirtualVarkTransmissionQueue_v2.h"
#include "Vark_v2TestRig.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using Sim = SimulatedVarkV2;
using Wait = TVark_v2::TWaitOutcome;

struct GateCounter {
    void Hit() { ++count; }
    int count = 0;
};

// A settings image that the PC would never write: a running byte pattern, and on top of it
// unknown codes and values outside the PC's limits.
TBytes ForeignImage() {
    TBytes image(Sim::kImageSize);
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>(i * 73 + 29);
    }
    const auto put = [&image](std::size_t at, std::uint8_t value) { image[at] = value; };
    put(339, 0x77); // 101: unknown code
    put(340, 7);    // 102: unknown cylinder-count code
    put(341, 0xFA); // 103: BCD group beyond 99
    put(347, 0xFF); // 160: all bits set
    for (std::size_t at = 348; at <= 351; ++at) {
        put(at, 0xC8); // 161 to 164: unknown sensor codes
    }
    put(352, 0x41);  // 176 set although forced to 0; 222 set
    put(353, 5);     // 105 below its limit of 15
    put(358, 1);     // 107 below its limit of 0.3
    put(363, 0xEE);  // 112: unknown injector code
    put(630, 0xFF);  // 224 with no codes, and the bits nobody reads
    put(634, 0x00);  // 300: a correction the PC never sends
    put(645, 0x99);  // 120: unknown lambda code
    put(1019, 0x55); // 223: unknown control code
    return image;
}

// A connected model whose main queue's gate events are counted.
class V2Untouched : public V2SimulatedLink {
protected:
    void SetUp() override {
        V2SimulatedLink::SetUp();
        model->GetMainQueue().OnRefused.Add(&gate, &GateCounter::Hit);
    }
    [[nodiscard]] int FramesOf(std::uint8_t command) const {
        int n = 0;
        for (const TBytes& frame : Wire()) {
            n += frame.size() > 1 && frame[1] == command ? 1 : 0;
        }
        return n;
    }
    void RunUntilIdle() {
        for (int i = 0; i < 1000 && model->GetMainQueue().HasPendingPackets(); ++i) {
            port->OnTimer();
            model->Process();
        }
    }
    // The data bytes of a request built now from the parameters' bytes: the frame without its
    // start byte, command byte and sum.
    static TBytes DataOf(TVVTransmissionCombinedPacket_v2& packet) {
        packet.BuildFrame();
        const TBytes& frame = packet.GetRequest();
        return TBytes(frame.begin() + 2, frame.end() - 1);
    }

    GateCounter gate;
};

// The write-all request and the information-area request built after a read carry the image's
// bytes, those that no parameter reads too (the top bits of 630 and 183, the end of the
// information area), except the few that the program changes on purpose.
TEST_F(V2Untouched, ReadImageGoesBackByteForByteInTheWriteAllAndInformationAreaRequests) {
    const TBytes image = ForeignImage();
    sim.SetImageBytes(0, image);
    ASSERT_TRUE(model->ReadSettings());
    for (int i = 0; i < 3; ++i) {
        model->Process();
    }

    struct Deliberate {
        std::size_t imageByte;
        std::uint8_t keptBits;
        const char* reason;
    };
    struct Request {
        const char* name;
        TVVTransmissionCombinedPacket_v2* packet;
        std::size_t imageStart;
        std::size_t length;
        std::vector<Deliberate> deliberate;
    };
    const Request requests[] = {
        {"write all settings",
         model->GetAllSettingsWritePacket().get(),
         Sim::kSettingsStart,
         Sim::kSettingsSize,
         {{347, 0x03, "160 keeps only the two bits the image gives it"},
          {352, 0xBF, "176 is forced to 0 and sends its forced state again"}}},
        {"information area",
         model->GetInfoAreaInstruction().get(),
         Sim::kInfoAreaStart,
         Sim::kInfoAreaSize,
         {}},
    };
    for (const Request& request : requests) {
        SCOPED_TRACE(request.name);
        const TBytes data = DataOf(*request.packet);
        ASSERT_EQ(data.size(), request.length);
        for (std::size_t k = 0; k < request.length; ++k) {
            const std::size_t at = request.imageStart + k;
            std::uint8_t expected = image[at];
            std::string reason = "from the controller";
            for (const Deliberate& change : request.deliberate) {
                if (change.imageByte == at) {
                    expected = static_cast<std::uint8_t>(expected & change.keptBits);
                    reason = change.reason;
                }
            }
            EXPECT_EQ(int{data[k]}, int{expected}) << "image byte " << at << ": " << reason;
        }
    }
    EXPECT_EQ(gate.count, 0) << "reading wrote nothing";
}

// The live switching request built after a read carries the injectors and the valve as the
// controller reports them: an injector the controller switched off stays off.
TEST_F(V2Untouched, LiveSwitchingRequestCarriesTheStateTheControllerReports) {
    sim.SetImageByte(352, 0x04);
    sim.SetLiveByte(2, 0x01);
    sim.SetLiveByte(4, 0xB5);
    ASSERT_TRUE(model->ReadSettings());
    ASSERT_TRUE(model->RequestLiveData());
    for (int i = 0; i < 100 && model->GetSecondQueue().HasPendingPackets(); ++i) {
        port->OnTimer();
        model->Process();
    }
    model->Process();
    model->Process();
    EXPECT_EQ(DataOf(*model->GetRequest({0x03, std::nullopt})), (TBytes{0x03, 0xB5}));
}

// Changing one injector correction sends its neighbours exactly as the controller has them,
// a -100 % among them.
TEST_F(V2Untouched, OneChangedSettingSendsItsNeighboursAsTheControllerHasThem) {
    const TBytes corrections{0x00, 0x10, 0xFF, 0x80, 0x7F, 0x01, 0xC8, 0x37};
    sim.SetImageBytes(634, corrections);
    ASSERT_TRUE(model->ReadSettings());
    model->GetMainQueue().SetRefuseResult();
    Scalar(*model, 302).SetValue(Scalar(*model, 302).GetValue() + 5);
    RunUntilIdle();
    ASSERT_EQ(FramesOf(0x35), 1);
    const TBytes& frame = Wire().back();
    ASSERT_EQ(frame.size(), 11u);
    for (std::size_t k = 0; k < corrections.size(); ++k) {
        if (k != 2) {
            EXPECT_EQ(int{frame[2 + k]}, int{corrections[k]}) << "correction " << 300 + k;
        }
    }
    EXPECT_NE(frame[4], corrections[2]);
}

// An unknown cylinder count is kept and never written, not even by a rule that writes its
// default: the gate refuses that write once, and it is not issued again on every tick.
TEST_F(V2Untouched, AnUnknownCylinderCountWithTheGateClosedIsNeverRetried) {
    sim.SetImageByte(340, 7);
    for (const bool ruleWritesDefault : {false, true}) {
        SCOPED_TRACE(ruleWritesDefault);
        auto& cylinders = dynamic_cast<TVVPar_template1ByteCustomParam&>(*model->GetParamObject(102));
        cylinders.SetKeepValueOnUnknownCode(!ruleWritesDefault);
        gate.count = 0;
        Hard(*model, 102).SetByte(0, 1);
        model->Process();
        EXPECT_TRUE(model->ReadSettings());
        for (int i = 0; i < 20; ++i) {
            port->OnTimer();
            model->Process();
        }
        EXPECT_LE(gate.count, ruleWritesDefault ? 1 : 0);
        EXPECT_EQ(FramesOf(0x1B), 0);
        EXPECT_EQ(Hard(*model, 102).GetByte(0), 7);
        EXPECT_FALSE(model->GetMainQueue().HasPendingPackets());
    }
}

// The logic queues a write on every tick: the read still ends, with its own answer.
TEST_F(V2Untouched, ABlockingReadEndsWhileAnotherPacketIsQueuedEveryTick) {
    model->GetMainQueue().SetRefuseResult();
    const auto write = model->GetRequest({0x0F, std::nullopt});
    Logic().onProcess = [&write] { write->Enqueue(); };
    EXPECT_TRUE(model->ReadSettings());
    EXPECT_EQ(model->GetLastWaitOutcome(), Wait::Answered);
    Logic().onProcess = nullptr;
}

TEST_F(V2Untouched, ReadsAfterDisconnectSendNothingAndReportNoSuccess) {
    ASSERT_TRUE(model->ReadSettings());
    model->GetMainQueue().SetRefuseResult();
    ASSERT_FALSE(model->Disconnect());
    port->ClearLog();
    EXPECT_FALSE(model->ReadSettings());
    EXPECT_EQ(model->GetLastWaitOutcome(), Wait::NoLink);
    EXPECT_FALSE(model->RestoreFactorySettings());
    Logic().firmwareUpdateRunning = true;
    EXPECT_FALSE(model->PollLiveDataSync());
    EXPECT_TRUE(Wire().empty());

    // Edits stay local, as on the offline model.
    Scalar(*model, 105).SetValue(40);
    model->Process();
    EXPECT_EQ(Scalar(*model, 105).GetValue(), 40);
    EXPECT_TRUE(Wire().empty());
}

TEST_F(V2Untouched, ACorruptSettingsLoadWithTheLinkUpSendsNothing) {
    TSerializacjaDanych corrupt;
    corrupt.WriteInt32(105);
    corrupt.WriteInt32(-4);
    corrupt.SetPosition(0);
    EXPECT_FALSE(model->LoadParams(corrupt));

    TSerializacjaDanych demo;
    demo.WriteShortString(TVark_v2::kDemoHeader, TVark_v2::kDemoHeaderWidth);
    demo.WriteInt32(105);
    demo.WriteInt32(-1);
    demo.SetPosition(0);
    EXPECT_FALSE(model->LoadDemoData(demo));
    EXPECT_EQ(Logic().Count("SendSettings"), 0);
}

TEST_F(V2Untouched, ABlockingWaitRefusesToStartOnABlockedQueue) {
    model->GetMainQueue().SetRefuseResult();
    Scalar(*model, 105).SetValue(40);
    model->GetMainQueue().BlockAndAcknowledge();
    EXPECT_FALSE(model->ReadSettings());
    EXPECT_EQ(model->GetLastWaitOutcome(), Wait::QueueBlocked);
    EXPECT_EQ(FramesOf(0x0C), 0);
    model->GetMainQueue().Unblock();
}

// A live read already in flight when the synchronous read starts: the wait moves bytes and
// ends with the answer.
TEST_F(V2Untouched, TheSynchronousLiveReadMovesBytesAndEnds) {
    Logic().firmwareUpdateRunning = false;
    ASSERT_TRUE(model->RequestLiveData());
    model->ProcessQueues();
    ASSERT_TRUE(model->GetSecondQueue().HasPendingPackets());
    Logic().firmwareUpdateRunning = true;
    Logic().liveDataUpdated = true;
    EXPECT_TRUE(model->PollLiveDataSync());
    EXPECT_EQ(model->GetLiveDataPacket()->GetAnswerPayload(), sim.LiveBlock());
}

// The controller-model texts follow their own code, not only the board version.
TEST_F(V2Untouched, ControllerModelTextsFollowTheirOwnCode) {
    Logic().variantName = "Zemo";
    for (const std::uint8_t code : {3, 9}) {
        sim.SetImageByte(9, code);
        sim.SetImageByte(21, code);
        ASSERT_TRUE(model->ReadSettings());
        for (const int number : {30, 45}) {
            auto& texts = dynamic_cast<TAVirtualVarkParamWithString&>(*model->GetParamObject(number));
            EXPECT_EQ(Scalar(*model, number).GetValue(), code);
            EXPECT_EQ(texts.GetValueText(), "Zemo") << number << " with code " << int{code};
        }
    }
}

TEST(V2LanguageEvent, FiresAfterTheModelsOwnOptionTextsAreSet) {
    FakeLogicCreator creator;
    TVark_v2 model(nullptr, "");
    model.Initialize(nullptr);
    auto& reducer = dynamic_cast<TAVirtualVarkParamWithString&>(*model.GetParamObject(161));
    std::string seen;
    struct Listener {
        void Changed() { *seen = texts->GetTextForValue(1); }
        std::string* seen;
        TAVirtualVarkParamWithString* texts;
    } listener{&seen, &reducer};
    model.OnLanguageChanged.Add(&listener, &Listener::Changed);
    model.SetLanguageFile("");
    EXPECT_EQ(seen.rfind("KUV-F ", 0), 0u) << seen;
    model.OnLanguageChanged.Remove(&listener, &Listener::Changed);
}

// A settings read at 9600 baud under a fake clock: the wait sleeps on the port until the
// answer's bytes are there instead of spinning, and ends with the answer.
TEST(V2BlockingWait, SleepsOnThePortUntilThePacedAnswerArrives) {
    FakeClock clock;
    FakeLogicCreator creator;
    Sim sim;
    auto port = std::make_shared<InMemoryPort>();
    ASSERT_TRUE(port->Open());
    port->SetWaitClock(&clock);
    port->SetResponder(sim.PacedResponder(
        [&port](const TBytes& piece, std::int64_t afterMs) { port->InjectLater(piece, afterMs); }, 64));
    TVark_v2 model(port, "");
    model.Initialize(nullptr);
    ASSERT_FALSE(model.Connect());

    const TMillis start = clock.NowMs();
    EXPECT_TRUE(model.ReadSettings());
    const TMillis took = clock.NowMs() - start;
    EXPECT_GE(took, sim.LineTime(Sim::kImageSize + 5));
    EXPECT_LT(took, sim.LineTime(Sim::kImageSize + 5) + 500);
    // One wait for each piece of the answer on its way, not one per step.
    EXPECT_GE(port->WaitCount(), 16);
    EXPECT_LT(port->WaitCount(), 40);

    // A silent controller: four tries, then failure, well within the wait's bound.
    sim.SetSilent(true);
    EXPECT_FALSE(model.ReadSettings());
    EXPECT_EQ(model.GetLastWaitOutcome(), Wait::Failed);
}

// Stray bytes before every answer, each answer whole in one burst: the blocking requests take
// one try each, and the factory settings reach the controller once. Past the port's allowance
// of stray bytes every try is given up, and the request ends as a failure, not a timeout.
TEST(V2BlockingWait, StrayBytesBeforeEveryAnswerCostNoTryAndAGiveUpIsAFailure) {
    FakeClock clock;
    FakeLogicCreator creator;
    Sim sim;
    auto port = std::make_shared<InMemoryPort>();
    ASSERT_TRUE(port->Open());
    port->SetWaitClock(&clock);
    port->SetResponder(sim.Responder());
    port->PutGarbageBefore({0x55, 0x00, 0xFF});
    TVark_v2 model(port, "");
    model.Initialize(nullptr);
    ASSERT_FALSE(model.Connect());
    model.GetMainQueue().SetRefuseResult(); // the logic has allowed writing
    const TBytes factoryRequest = {0xF0, 0x26, 0x16};

    TMillis start = clock.NowMs();
    EXPECT_TRUE(model.ReadSettings());
    EXPECT_EQ(model.GetLastWaitOutcome(), Wait::Answered);
    EXPECT_EQ(port->WrittenFrames(), (std::vector<TBytes>{{0xF0, 0x0C, 0x00, 0xFC}}));
    EXPECT_LT(clock.NowMs() - start, 500) << "no sleep to the answer's start deadline";

    port->ClearLog();
    start = clock.NowMs();
    EXPECT_TRUE(model.RestoreFactorySettings());
    EXPECT_EQ(port->WrittenFrames(), std::vector<TBytes>{factoryRequest});
    EXPECT_LT(clock.NowMs() - start, 500);

    // Eleven stray bytes: more than the port drops before it gives up.
    port->PutGarbageBefore(TBytes(11, 0x55));
    port->ClearLog();
    EXPECT_FALSE(model.RestoreFactorySettings());
    EXPECT_EQ(model.GetLastWaitOutcome(), Wait::Failed);
    EXPECT_EQ(port->WrittenFrames(), std::vector<TBytes>(4, factoryRequest));
}

// A request that never ends (its channel is on a port nobody steps): the wait gives up at its
// bound and says so.
TEST(V2BlockingWait, EndsAtItsBoundWhenTheRequestNeverEnds) {
    FakeClock clock;
    FakeLogicCreator creator;
    InMemoryPort elsewhere;
    ASSERT_TRUE(elsewhere.Open());
    const std::unique_ptr<TVirtualVarkCommPortSocket> stuck = elsewhere.CreateSocket();
    auto port = std::make_shared<InMemoryPort>();
    ASSERT_TRUE(port->Open());
    port->SetWaitClock(&clock);
    TVark_v2 model(port, "");
    model.Initialize(nullptr);
    ASSERT_FALSE(model.Connect());
    model.GetMainQueue().SetSocket(stuck.get());

    const TMillis bound = model.GetSettingsReadPacket()->GetLongestDuration(*port) + TVark_v2::kWaitMargin;
    const TMillis start = clock.NowMs();
    EXPECT_FALSE(model.ReadSettings());
    EXPECT_EQ(model.GetLastWaitOutcome(), Wait::TimedOut);
    EXPECT_GT(clock.NowMs() - start, bound);
    EXPECT_LE(clock.NowMs() - start, bound + 10);
    model.GetMainQueue().SetSocket(nullptr);
}

} // namespace
