// Recognition end to end: the real serial port on a pseudo-terminal, the simulated
// controller (or another thing on the line) at the far end, and the program's own pump, which
// sleeps and runs the Qt events. A controller of generation 2 to 10 is recognised at 9600 baud
// and then served by the model of its generation; every other outcome ends with its flags,
// model and port.
//
// Time runs for real: each recognition takes at most a few seconds of listening.

#include "PacketOutcomes.h"
#include "PtySimulator.h"
#include "RealLogicCreatorV10.h"
#include "RealLogicCreatorV3.h"
#include "RealLogicCreatorV4.h"
#include "RealLogicCreatorV5.h"
#include "RealLogicCreatorV6.h"
#include "RealLogicCreatorV7.h"
#include "RealLogicCreatorV8.h"
#include "RealLogicCreatorV9.h"
#include "RunEventsUntil.h"
#include "SimulatedVarkV2.h"
#include "TAVirtualVarkScalarParam.h"
#include "TCommPort_RS232.h"
#include "TInicjalizatorWersji.h"
#include "TKontrolerVark_v10.h"
#include "TKontrolerVark_v2.h"
#include "TKontrolerVark_v3.h"
#include "TKontrolerVark_v4.h"
#include "TKontrolerVark_v5.h"
#include "TKontrolerVark_v6.h"
#include "TKontrolerVark_v7.h"
#include "TKontrolerVark_v8.h"
#include "TKontrolerVark_v9.h"
#include "TModelFactoryTable.h"
#include "TVVPar_template1ByteCustomParam.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v10.h"
#include "TVark_v2.h"
#include "TVark_v3.h"
#include "TVark_v4.h"
#include "TVark_v5.h"
#include "TVark_v6.h"
#include "TVark_v7.h"
#include "TVark_v8.h"
#include "TVark_v9.h"
#include "TVirtualVarkInternalParam.h"
#include "TVirtualVarkTransmissionQueue_v2.h"
#include "TrackedKontrolerVark_v2.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Sim = SimulatedVarkV2;
using SteadyClock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kPatience{6000};
const TBytes kSettingsRead = {0xF0, 0x0C, 0x00, 0xFC};
const TBytes kOtherProtocolRead = {0xAA, 0x0C, 0x00, 0xB6};
const TBytes kSecondProbe = {0xAC, 0x00, 0x00, 0x04, 0x00, 0x00, 0xAB, 0x5B};

// The serial port without its settling pauses, which a pseudo-terminal does not need.
class PtySerialPort final : public TCommPort_RS232 {
protected:
    void Pause(TMillis /*ms*/) override {}
};

class RecognitionEndToEnd : public testing::Test {
protected:
    // The simulated controller answers as a controller of this generation.
    explicit RecognitionEndToEnd(int generation = 2) : sim(generation) {}

    void SetUp() override {
        port->SetPortName(pty.SlavePath());
        port->SetErrorHandler([this](const std::string& text) { reports.push_back(text); });
    }

    // A controller that hears only at 9600 baud, with distinctive settings, whose long image
    // reaches us in pieces as on a real line.
    void PrepareController() {
        pty.SetLineSpeed(9600);
        sim.SetImageByte(354, 112);
        sim.SetImageBytes(9, {3, 0, 1});
        pty.SplitAnswer(200);
    }
    // Recognises on the port and tells whether that came back within patience.
    bool RecogniseBounded() {
        const SteadyClock::time_point start = SteadyClock::now();
        model = initialiser.Recognise(port);
        return SteadyClock::now() - start < kPatience;
    }
    // Runs a blocking call and tells whether it came back within patience.
    template <class Call> bool Bounded(Call call) {
        const SteadyClock::time_point start = SteadyClock::now();
        call();
        return SteadyClock::now() - start < kPatience;
    }
    // Runs the model as the application does (the port's own timer in the event loop, the
    // model's step as the tick) until done; false when patience ran out.
    bool RunUntil(const std::function<bool()>& done) {
        return RunEventsUntil(
            done, [this] { model->Process(); }, kPatience);
    }
    [[nodiscard]] TAVirtualVarkScalarParam& Scalar(int number) const {
        auto* parameter = dynamic_cast<TAVirtualVarkScalarParam*>(model->GetParamObject(number));
        if (parameter == nullptr) {
            throw std::runtime_error("no value parameter " + std::to_string(number));
        }
        return *parameter;
    }

    TrackedLogicCreator logics;
    Sim sim;
    PtySimulator pty{sim};
    std::shared_ptr<PtySerialPort> port = std::make_shared<PtySerialPort>();
    TInicjalizatorWersji initialiser;
    std::shared_ptr<TVark_v2> model;
    std::vector<std::string> reports;
};

// Every generation the model factory builds that speaks the generation-2 protocol.
class ControllerOfAGeneration : public RecognitionEndToEnd, public testing::WithParamInterface<int> {
protected:
    ControllerOfAGeneration() : RecognitionEndToEnd(GetParam()) {}
};

TEST_P(ControllerOfAGeneration, IsRecognisedAt9600BaudAndThenServed) {
    const int generation = GetParam();
    // The controller hears only at 9600 baud, and catches one of the three writes of the
    // probe (one that answered all three would leave two more images on the line for the
    // model's first exchanges to meet).
    TKontrolerVark_v2::InstallCreator();
    const RealLogicCreatorV3 generationThree;
    const RealLogicCreatorV4 generationFour;
    const RealLogicCreatorV5 generationFive;
    const RealLogicCreatorV6 generationSix;
    const RealLogicCreatorV7 generationSeven;
    const RealLogicCreatorV8 generationEight;
    const RealLogicCreatorV9 generationNine;
    const RealLogicCreatorV10 generationTen;
    PrepareController();
    sim.AnswerOnlyOnTry(3);
    if (generation >= 9) {
        sim.SetMaxInjectorIndex(30);
    }
    // Firmware 10.2 and above can only be updated: a generation-10 controller served as
    // the others runs 10.1.
    const int minor = generation == 10 ? 1 : 5;
    sim.SetImageByte(1, static_cast<std::uint8_t>(minor));

    ASSERT_TRUE(RecogniseBounded());
    ASSERT_TRUE(initialiser.IsRecognised());
    EXPECT_FALSE(initialiser.IsBootloaderFound());
    EXPECT_EQ(initialiser.GetResultCode(), generation);
    EXPECT_EQ(initialiser.GetIdentityRecord(), (TVersionIdentityRecord{generation, minor, 3, 0, 1}));
    ASSERT_EQ(model->GetPort(), port);
    EXPECT_TRUE(model->IsConnected());
    EXPECT_TRUE(port->IsOpen());
    // Only the probe's request to our address reached the controller, once per write.
    EXPECT_EQ(sim.Requests(), std::vector<TBytes>(3, kSettingsRead));
    sim.AnswerNormally();
    // Generations 9 and 10 have queued the read of the highest injector-type index; the
    // model's own steps send it.
    Outcomes indexRead;
    if (auto* nine = dynamic_cast<TVark_v9*>(model.get())) {
        EXPECT_TRUE(model->GetMainQueue().HasPendingPackets());
        indexRead.Attach(*nine->GetMaxInjectorIndexRequest());
    }

    // The settings image fills the model.
    model->Process();
    EXPECT_DOUBLE_EQ(Scalar(1).GetValue(), generation);
    EXPECT_DOUBLE_EQ(Scalar(41).GetValue(), generation);
    EXPECT_DOUBLE_EQ(Scalar(42).GetValue(), minor);
    EXPECT_DOUBLE_EQ(Scalar(106).GetValue(), 1.12);

    // With writing allowed, a changed setting reaches the controller and comes back.
    auto* logic = dynamic_cast<TKontrolerVark_v2*>(model->GetControllerLogic());
    ASSERT_NE(logic, nullptr);
    EXPECT_EQ(dynamic_cast<TVark_v3*>(model.get()) != nullptr, generation >= 3);
    EXPECT_EQ(dynamic_cast<TVark_v4*>(model.get()) != nullptr, generation >= 4);
    EXPECT_EQ(dynamic_cast<TVark_v5*>(model.get()) != nullptr, generation >= 5);
    EXPECT_EQ(dynamic_cast<TVark_v6*>(model.get()) != nullptr, generation >= 6);
    EXPECT_EQ(dynamic_cast<TVark_v7*>(model.get()) != nullptr, generation >= 7);
    EXPECT_EQ(dynamic_cast<TVark_v8*>(model.get()) != nullptr, generation >= 8);
    EXPECT_EQ(dynamic_cast<TVark_v9*>(model.get()) != nullptr, generation >= 9);
    EXPECT_EQ(dynamic_cast<TVark_v10*>(model.get()) != nullptr, generation == 10);
    EXPECT_EQ(dynamic_cast<TKontrolerVark_v3*>(logic) != nullptr, generation >= 3);
    EXPECT_EQ(dynamic_cast<TKontrolerVark_v4*>(logic) != nullptr, generation >= 4);
    EXPECT_EQ(dynamic_cast<TKontrolerVark_v5*>(logic) != nullptr, generation >= 5);
    EXPECT_EQ(dynamic_cast<TKontrolerVark_v6*>(logic) != nullptr, generation >= 6);
    EXPECT_EQ(dynamic_cast<TKontrolerVark_v7*>(logic) != nullptr, generation >= 7);
    EXPECT_EQ(dynamic_cast<TKontrolerVark_v8*>(logic) != nullptr, generation >= 8);
    EXPECT_EQ(dynamic_cast<TKontrolerVark_v9*>(logic) != nullptr, generation >= 9);
    EXPECT_EQ(dynamic_cast<TKontrolerVark_v10*>(logic) != nullptr, generation == 10);
    logic->AllowWriting();
    Outcomes write;
    write.Attach(*model->GetRequest({0x2B, std::nullopt}));
    sim.ClearRequests();
    Scalar(106).SetValue(1.37);
    ASSERT_TRUE(RunUntil([&] { return write.succeeded + write.failed > 0; }));
    EXPECT_EQ(write.succeeded, 1);
    EXPECT_EQ(write.sent, 1);
    EXPECT_EQ(sim.ImageByte(354), 137);
    EXPECT_EQ(sim.Requests().back(), Sim::RequestFrame({0xF0, 0x2B, 137}));
    sim.SetImageByte(354, 99);
    ASSERT_TRUE(model->ReadSettings());
    model->Process();
    EXPECT_DOUBLE_EQ(Scalar(106).GetValue(), 0.99);

    // The live block updates. Generation 7 reads its learned maps after every settings read,
    // generation 8 also the LED thresholds once the ignition is seen on: the live read waits
    // for an idle main queue.
    sim.SetLiveBytes(38, {25, 50});
    ASSERT_TRUE(RunUntil([&] { return !model->GetMainQueue().HasPendingPackets(); }));
    ASSERT_TRUE(model->RequestLiveData());
    ASSERT_TRUE(RunUntil([&] { return !model->GetSecondQueue().HasPendingPackets(); }));
    model->Process();
    EXPECT_DOUBLE_EQ(Scalar(1030).GetValue(), 2550.0);
    EXPECT_TRUE(reports.empty());
    if (generation >= 9) {
        // The highest injector-type index was read once, after connecting, and the injector
        // types above it are no longer offered; the settings read since asked nothing more.
        EXPECT_DOUBLE_EQ(Scalar(2301).GetValue(), 30.0);
        const auto& injector = dynamic_cast<TVVPar_template1ByteCustomParam&>(*model->GetParamObject(112));
        std::vector<std::int8_t> codes;
        std::vector<double> values;
        injector.GetCodes(codes, values);
        EXPECT_EQ(std::count(values.begin(), values.end(), 31.0), 0);
        EXPECT_EQ(std::count(values.begin(), values.end(), 30.0), 1);
        EXPECT_EQ(indexRead.sent, 1);
        EXPECT_EQ(indexRead.succeeded, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Generations, ControllerOfAGeneration, testing::Values(2, 3, 4, 5, 6, 7, 8, 9, 10),
                         [](const testing::TestParamInfo<int>& row) {
                             return "Generation" + std::to_string(row.param);
                         });

// Firmware 8.0 and 8.1 can only be updated: the generation-8 model keeps the port for the
// update, in update-only mode.
class UpdateOnlyGenerationEight : public RecognitionEndToEnd, public testing::WithParamInterface<int> {
protected:
    UpdateOnlyGenerationEight() : RecognitionEndToEnd(8) {}
};

TEST_P(UpdateOnlyGenerationEight, GetsTheGenerationEightModelInUpdateOnlyMode) {
    sim.SetImageBytes(0, {8, static_cast<std::uint8_t>(GetParam())});
    ASSERT_TRUE(RecogniseBounded());
    EXPECT_TRUE(initialiser.IsBootloaderFound());
    EXPECT_FALSE(initialiser.IsRecognised());
    EXPECT_EQ(initialiser.GetResultCode(), 8);
    EXPECT_TRUE(port->IsOpen());
    ASSERT_NE(model, nullptr);
    EXPECT_NE(dynamic_cast<TVark_v8*>(model.get()), nullptr);
    EXPECT_EQ(model->GetPort(), port);
    const TrackedKontrolerVark_v2& logic = *TrackedLogicOf(*model);
    EXPECT_TRUE(logic.bootloaderMode);
    EXPECT_EQ(logic.firmwarePort, port);
    EXPECT_EQ(logic.Count("EnterUpdateOnlyMode"), 1);
}

INSTANTIATE_TEST_SUITE_P(Minor, UpdateOnlyGenerationEight, testing::Values(0, 1));

// Firmware 10.2 and above can only be updated: the generation-10 model keeps the port for the
// update, in update-only mode.
class UpdateOnlyGenerationTen : public RecognitionEndToEnd, public testing::WithParamInterface<int> {
protected:
    UpdateOnlyGenerationTen() : RecognitionEndToEnd(10) {}
};

TEST_P(UpdateOnlyGenerationTen, GetsTheGenerationTenModelInUpdateOnlyMode) {
    sim.SetImageBytes(0, {10, static_cast<std::uint8_t>(GetParam())});
    ASSERT_TRUE(RecogniseBounded());
    EXPECT_TRUE(initialiser.IsBootloaderFound());
    EXPECT_FALSE(initialiser.IsRecognised());
    EXPECT_EQ(initialiser.GetResultCode(), 10);
    EXPECT_TRUE(port->IsOpen());
    ASSERT_NE(model, nullptr);
    EXPECT_NE(dynamic_cast<TVark_v10*>(model.get()), nullptr);
    EXPECT_EQ(model->GetPort(), port);
    const TrackedKontrolerVark_v2& logic = *TrackedLogicOf(*model);
    EXPECT_TRUE(logic.bootloaderMode);
    EXPECT_EQ(logic.firmwarePort, port);
    EXPECT_EQ(logic.Count("EnterUpdateOnlyMode"), 1);
}

INSTANTIATE_TEST_SUITE_P(Minor, UpdateOnlyGenerationTen, testing::Values(2, 255));

// With the real generation-10 logic, a controller that can only be updated is not asked for
// its highest injector-type index.
class UpdateOnlyGenerationTenServed : public RecognitionEndToEnd {
protected:
    UpdateOnlyGenerationTenServed() : RecognitionEndToEnd(10) {}
};

TEST_F(UpdateOnlyGenerationTenServed, IsNotAskedForItsHighestInjectorIndex) {
    TKontrolerVark_v2::InstallCreator();
    const RealLogicCreatorV10 generationTen;
    sim.SetImageBytes(0, {10, 2});
    ASSERT_TRUE(RecogniseBounded());
    ASSERT_TRUE(initialiser.IsBootloaderFound());
    ASSERT_NE(dynamic_cast<TKontrolerVark_v10*>(model->GetControllerLogic()), nullptr);
    EXPECT_TRUE(model->GetControllerLogic()->IsUpdateOnlyMode());
    for (int i = 0; i < 10; ++i) {
        model->Process();
    }
    const std::vector<TBytes> heard = sim.Requests();
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(),
                            [](const TBytes& frame) { return frame.size() > 1 && frame[1] == 125; }),
              0);
    EXPECT_FALSE(dynamic_cast<TKontrolerVark_v9&>(*model->GetControllerLogic()).IsMaxInjectorIndexAsked());
}

enum class TEnd { Offline, Bootloader, TooNew };

struct TLineCase {
    const char* name;
    std::function<void(Sim&, PtySimulator&, PtySerialPort&, TInicjalizatorWersji&)> arrange;
    bool bootloader, tooNew, otherProtocol, secondProbe, aborted;
    std::int32_t resultCode;
    TEnd model;
    bool portOpen;
};

class RecognitionOnTheLine : public RecognitionEndToEnd, public testing::WithParamInterface<TLineCase> {};

TEST_P(RecognitionOnTheLine, EndsWithItsFlagsModelAndPort) {
    const TLineCase& c = GetParam();
    c.arrange(sim, pty, *port, initialiser);
    ASSERT_TRUE(RecogniseBounded());

    EXPECT_FALSE(initialiser.IsRecognised());
    EXPECT_FALSE(initialiser.IsRecognising());
    EXPECT_FALSE(initialiser.IsOffline());
    EXPECT_EQ(initialiser.IsBootloaderFound(), c.bootloader);
    EXPECT_EQ(initialiser.IsVersionTooNew(), c.tooNew);
    EXPECT_EQ(initialiser.IsUnsupportedProtocol(), c.otherProtocol);
    EXPECT_EQ(initialiser.IsUnknownAnswer(), c.secondProbe);
    EXPECT_EQ(initialiser.IsAbortRequested(), c.aborted);
    EXPECT_EQ(initialiser.GetResultCode(), c.resultCode);
    EXPECT_EQ(port->IsOpen(), c.portOpen);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(initialiser.GetModel(), model);
    // Whatever answered, no model but the returned one was built for the port, and only a
    // controller that can be updated gets the port for it.
    EXPECT_EQ(model->GetPort(), nullptr);
    EXPECT_FALSE(model->IsConnected());
    EXPECT_EQ(logics.AliveWithPort(), 0);
    const TrackedKontrolerVark_v2& logic = *TrackedLogicOf(*model);
    EXPECT_EQ(logic.firmwarePort, c.model == TEnd::Bootloader ? port : nullptr);
    EXPECT_EQ(logic.bootloaderMode, c.model == TEnd::Bootloader);
    if (c.model == TEnd::Offline) {
        TAVirtualVarkScalarParam* major = nullptr;
        ASSERT_TRUE(model->GetScalarParam(41, major));
        model->Process();
        // The offline model is of the newest generation built.
        EXPECT_DOUBLE_EQ(major->GetValue(), ModelFactoryTable().back().majorVersion);
    }
}

void Silent(Sim& sim, PtySimulator& /*pty*/, PtySerialPort& /*port*/, TInicjalizatorWersji& /*init*/) {
    sim.SetSilent(true);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, RecognitionOnTheLine,
    testing::Values(TLineCase{"Bootloader",
                              [](Sim& sim, PtySimulator& pty, PtySerialPort&, TInicjalizatorWersji&) {
                                  sim.SetSilent(true);
                                  TBytes payload =
                                      sim.ImageBytes(Sim::kBootloaderInfoStart, Sim::kBootloaderInfoSize);
                                  payload.push_back(0);
                                  pty.AnswerOnTheLine(kSettingsRead,
                                                      Sim::AnswerFrame(Sim::kStartByte, 0x08, payload), 9600);
                              },
                              true, false, false, false, false, 0, TEnd::Bootloader, true},
                    TLineCase{"MajorVersion11",
                              [](Sim& sim, PtySimulator&, PtySerialPort&, TInicjalizatorWersji&) {
                                  sim.SetImageBytes(0, {11, 0});
                              },
                              false, true, false, false, false, 11, TEnd::TooNew, true},
                    TLineCase{"DeviceAtAddressAA",
                              [](Sim& sim, PtySimulator& pty, PtySerialPort&, TInicjalizatorWersji&) {
                                  sim.SetSilent(true);
                                  pty.AnswerOnTheLine(kOtherProtocolRead,
                                                      Sim::AnswerFrame(0xAA, 0x0C, TBytes(15, 0x21)), 9600);
                              },
                              false, false, true, false, false, 17, TEnd::Offline, false},
                    TLineCase{"AnswerAt57600Only",
                              [](Sim& sim, PtySimulator& pty, PtySerialPort&, TInicjalizatorWersji&) {
                                  sim.SetSilent(true);
                                  pty.AnswerOnTheLine(kSecondProbe, {0xAB, 0x00, 0x00}, 57600);
                              },
                              false, false, false, true, false, 0, TEnd::Offline, true},
                    TLineCase{"Silence", Silent, false, false, false, false, false, 0, TEnd::Offline, false},
                    TLineCase{"Abort",
                              [](Sim& sim, PtySimulator&, PtySerialPort&, TInicjalizatorWersji& initialiser) {
                                  sim.SetSilent(true);
                                  // The user's abort arrives through the events the recognition runs.
                                  QTimer::singleShot(0, [&initialiser] { initialiser.RequestAbort(); });
                              },
                              false, false, false, false, true, 0, TEnd::Offline, false}),
    [](const testing::TestParamInfo<TLineCase>& row) { return std::string(row.param.name); });

TEST_F(RecognitionEndToEnd, APortThatCannotOpenEndsOfflineAndSaysWhy) {
    port->SetPortName("/dev/zemo-no-such-line");
    ASSERT_TRUE(RecogniseBounded());
    EXPECT_TRUE(initialiser.IsOffline());
    EXPECT_FALSE(initialiser.IsRecognised());
    EXPECT_FALSE(port->IsOpen());
    EXPECT_EQ(model->GetPort(), nullptr);
    EXPECT_TRUE(sim.Requests().empty());
    // The port shows nothing itself: it keeps the reason for the application to show once.
    EXPECT_TRUE(reports.empty());
    EXPECT_NE(port->GetLastErrorText().find("No such file or directory"), std::string::npos)
        << port->GetLastErrorText();
}

// A controller that hears all three writes of the probe leaves two more images on the line;
// the model's first exchanges meet them, and the model must still be served after that.
TEST_F(RecognitionEndToEnd, AControllerThatAnswersEveryProbeWriteIsServedAfterwards) {
    TKontrolerVark_v2::InstallCreator();
    PrepareController();

    ASSERT_TRUE(RecogniseBounded());
    ASSERT_TRUE(initialiser.IsRecognised());
    model->Process();
    EXPECT_DOUBLE_EQ(Scalar(106).GetValue(), 1.12);

    auto* logic = dynamic_cast<TKontrolerVark_v2*>(model->GetControllerLogic());
    ASSERT_NE(logic, nullptr);
    logic->AllowWriting();
    Outcomes write;
    write.Attach(*model->GetRequest({0x2B, std::nullopt}));
    sim.ClearRequests();
    Scalar(106).SetValue(1.37);
    ASSERT_TRUE(RunUntil([&] { return write.succeeded + write.failed > 0; }));
    EXPECT_EQ(write.succeeded, 1);
    EXPECT_EQ(sim.ImageByte(354), 137);
    sim.SetImageByte(354, 99);
    ASSERT_TRUE(model->ReadSettings());
    model->Process();
    EXPECT_DOUBLE_EQ(Scalar(106).GetValue(), 0.99);
}

// Stray bytes before every answer on a real line: the probe answered at each of its writes
// costs the first request no try, and live polling keeps the link up, as it would for a minute
// (the loss this guards against came 6 to 12 s after connecting).
TEST_F(RecognitionEndToEnd, StrayBytesBeforeEveryAnswerKeepTheLinkUp) {
    TKontrolerVark_v2::InstallCreator();
    PrepareController();
    pty.GarbageFirst({0x00, 0x55, 0xAA});

    ASSERT_TRUE(RecogniseBounded());
    ASSERT_TRUE(initialiser.IsRecognised());
    auto* logic = dynamic_cast<TKontrolerVark_v2*>(model->GetControllerLogic());
    ASSERT_NE(logic, nullptr);
    int lost = 0;
    struct Lost {
        int& count;
        void On() { ++count; }
    } lostCounter{lost};
    logic->OnLinkLost.Add(&lostCounter, &Lost::On);

    Outcomes read;
    read.Attach(*model->GetSettingsReadPacket());
    sim.ClearRequests();
    ASSERT_TRUE(model->ReadSettings());
    EXPECT_EQ(read.sent, 1) << "no try lost";
    const std::vector<TBytes> heard = sim.Requests();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), kSettingsRead), 1);

    Outcomes live;
    live.Attach(*model->GetLiveDataPacket());
    const SteadyClock::time_point end = SteadyClock::now() + std::chrono::seconds(20);
    SteadyClock::time_point nextRead = SteadyClock::now();
    EXPECT_FALSE(
        RunEventsUntil([&] { return lost > 0; },
                       [&] {
                           if (SteadyClock::now() >= nextRead) {
                               (void)model->RequestLiveData();
                               nextRead += std::chrono::milliseconds(100);
                           }
                           model->Process();
                       },
                       std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now()), 5));
    EXPECT_EQ(lost, 0);
    EXPECT_TRUE(model->IsConnected());
    EXPECT_GT(live.succeeded, 50);
    EXPECT_TRUE(reports.empty());
    logic->OnLinkLost.RemoveObject(&lostCounter);
}
// Stray bytes before every answer, each answer coming whole in one burst as a controller on a
// fast converter sends it: the blocking settings read (as before saving a file) and the factory
// settings take one try each, the controller restores its factory settings once, and the link
// stays up.
class StrayBytesInBlockingRequests : public RecognitionEndToEnd, public testing::WithParamInterface<int> {
protected:
    StrayBytesInBlockingRequests() : RecognitionEndToEnd(GetParam()) {}
};

TEST_P(StrayBytesInBlockingRequests, TakeOneTryEachAndKeepTheLinkUp) {
    TKontrolerVark_v2::InstallCreator();
    const RealLogicCreatorV3 generationThree;
    const RealLogicCreatorV4 generationFour;
    const RealLogicCreatorV5 generationFive;
    const RealLogicCreatorV6 generationSix;
    const RealLogicCreatorV7 generationSeven;
    PrepareController();
    pty.GarbageFirst({0x55, 0x00, 0xFF});
    ASSERT_TRUE(RecogniseBounded());
    ASSERT_TRUE(initialiser.IsRecognised());
    ASSERT_EQ(initialiser.GetResultCode(), GetParam());
    auto* logic = dynamic_cast<TKontrolerVark_v2*>(model->GetControllerLogic());
    ASSERT_NE(logic, nullptr);
    int lost = 0;
    struct Lost {
        int& count;
        void On() { ++count; }
    } lostCounter{lost};
    logic->OnLinkLost.Add(&lostCounter, &Lost::On);
    logic->AllowWriting();
    // What the model queued on connecting goes first.
    ASSERT_TRUE(RunUntil([&] { return !model->GetMainQueue().HasPendingPackets(); }));
    pty.SplitAnswer(0);

    Outcomes read;
    read.Attach(*model->GetSettingsReadPacket());
    sim.SetImageByte(354, 99);
    sim.ClearRequests();
    ASSERT_TRUE(Bounded([&] { EXPECT_TRUE(model->ReadSettings()); }));
    model->Process();
    EXPECT_EQ(read.sent, 1) << "no try lost";
    EXPECT_EQ(read.succeeded, 1);
    const std::vector<TBytes> heard = sim.Requests();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), kSettingsRead), 1);
    EXPECT_DOUBLE_EQ(Scalar(106).GetValue(), 0.99);

    Outcomes factory;
    factory.Attach(*model->GetFactorySettingsPacket());
    sim.ClearRequests();
    ASSERT_TRUE(Bounded([&] { EXPECT_TRUE(model->RestoreFactorySettings()); }));
    model->Process();
    EXPECT_EQ(factory.sent, 1);
    const std::vector<TBytes> restores = sim.Requests();
    EXPECT_EQ(std::count_if(restores.begin(), restores.end(),
                            [](const TBytes& frame) { return frame.size() > 1 && frame[1] == 0x26; }),
              1)
        << "the controller restored its factory settings once";
    const double factoryValue = sim.FactorySettings().at(354 - Sim::kSettingsStart) * 0.01;
    ASSERT_NE(factoryValue, 0.99);
    EXPECT_DOUBLE_EQ(Scalar(106).GetValue(), factoryValue);

    ASSERT_TRUE(RunUntil([&] { return !model->GetMainQueue().HasPendingPackets(); }));
    EXPECT_EQ(lost, 0);
    EXPECT_TRUE(model->IsConnected());
    EXPECT_TRUE(reports.empty());
    logic->OnLinkLost.RemoveObject(&lostCounter);
}

INSTANTIATE_TEST_SUITE_P(Generations, StrayBytesInBlockingRequests, testing::Values(2, 4, 7),
                         [](const testing::TestParamInfo<int>& row) {
                             return "Generation" + std::to_string(row.param);
                         });
} // namespace
