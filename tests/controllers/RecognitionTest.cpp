// Recognition on a port in memory with the fake clock: every outcome with its flags, result
// code, model and port state; which answer wins; the abort points; a nested call; every wait
// bounded; and a settings answer that fails its check never reaching the controller.

#include "Exception.h"
#include "RecognitionRig.h"
#include "TAVirtualVarkScalarParam.h"
#include "TInicjalizatorWersji.h"
#include "TVark_v2.h"
#include "TVirtualVarkHardParameter.h"
#include "TrackedKontrolerVark_v2.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace recognition;

enum class TModelKind {
    Offline,    // the offline model: no port, factory defaults
    Connected,  // the generation's model on the port, connected, holding the settings image
    Bootloader, // a generation-2 model without a port whose logic holds the port
    TooNew,     // a bare generation-2 model without a port, not connected
};

enum class TPortEnd { Closed, Open9600, Open57600 };

struct TFlags {
    bool offline = false;
    bool recognised = false;
    bool bootloader = false;
    bool tooNew = false;
    bool otherProtocol = false;
    bool secondProbe = false;
};

struct TOutcomeCase {
    const char* name;
    Device device;
    bool devicePresent;
    TFlags flags;
    std::int32_t resultCode; // after a recognition that left 2
    TModelKind model;
    TPortEnd port;
    int probesWritten; // writes of the first probe, then of the second
};

class Recognition : public testing::Test {
protected:
    void UseDevice(const Device& device) { Connect(*port, device); }
    int Written(const TBytes& probe) const {
        return static_cast<int>(
            std::count(port->WrittenFrames().begin(), port->WrittenFrames().end(), probe));
    }
    /// Only probes went out: nothing else reached the far end.
    bool OnlyProbesWritten() const {
        return std::all_of(port->WrittenFrames().begin(), port->WrittenFrames().end(),
                           [](const TBytes& frame) { return frame == kFirstProbe || frame == kSecondProbe; });
    }
    void ExpectPortEnd(TPortEnd end) {
        switch (end) {
        case TPortEnd::Closed:
            EXPECT_FALSE(port->IsOpen());
            break;
        case TPortEnd::Open9600:
            EXPECT_TRUE(port->IsOpen());
            EXPECT_EQ(port->baud, 9600u);
            break;
        case TPortEnd::Open57600:
            EXPECT_TRUE(port->IsOpen());
            EXPECT_EQ(port->baud, 57600u);
            break;
        }
    }
    FakeClock clock;
    TrackedLogicCreator logics;
    std::shared_ptr<FakePump> pump = std::make_shared<FakePump>(clock);
    std::shared_ptr<ProbePort> port = std::make_shared<ProbePort>();
    TInicjalizatorWersji initialiser{pump};
};

class RecognitionOutcome : public Recognition, public testing::WithParamInterface<TOutcomeCase> {};

TEST_P(RecognitionOutcome, EndsWithItsFlagsResultCodeModelAndPort) {
    const TOutcomeCase& c = GetParam();
    // A first recognition leaves result code 2, which some outcomes keep.
    UseDevice({SettingsAnswer(2, 5), std::nullopt});
    ASSERT_TRUE(initialiser.Recognise(port)->IsConnected());
    ASSERT_EQ(initialiser.GetResultCode(), 2);
    port->ClearLog();
    pump->pauses.clear();

    UseDevice(c.device);
    port->SetDevicePresent(c.devicePresent);
    const std::shared_ptr<TVark_v2> model = initialiser.Recognise(port);

    EXPECT_EQ(initialiser.GetModel(), model);
    EXPECT_FALSE(initialiser.IsRecognising());
    EXPECT_FALSE(initialiser.IsAbortRequested());
    EXPECT_EQ(initialiser.IsOffline(), c.flags.offline);
    EXPECT_EQ(initialiser.IsRecognised(), c.flags.recognised);
    EXPECT_EQ(initialiser.IsBootloaderFound(), c.flags.bootloader);
    EXPECT_EQ(initialiser.IsVersionTooNew(), c.flags.tooNew);
    EXPECT_EQ(initialiser.IsUnsupportedProtocol(), c.flags.otherProtocol);
    EXPECT_EQ(initialiser.IsUnknownAnswer(), c.flags.secondProbe);
    EXPECT_EQ(initialiser.GetResultCode(), c.resultCode);
    ExpectPortEnd(c.port);
    EXPECT_EQ(Written(kFirstProbe) + Written(kSecondProbe), c.probesWritten);
    EXPECT_EQ(Written(kSecondProbe), c.probesWritten > 3 ? 3 : 0);
    EXPECT_TRUE(OnlyProbesWritten());
    // Each probe goes out three times, 50 ms apart; after an answer to the first one the line
    // must stay quiet for 20 ms, so that its answers to the later writes are over.
    std::vector<TMillis> pauses;
    for (int probe = 0; probe < c.probesWritten / 3; ++probe) {
        pauses.insert(pauses.end(), {50, 50});
        if (probe == 0 && c.device.atFirstProbe) {
            pauses.push_back(TInicjalizatorWersji::kQuietLineMs);
        }
    }
    EXPECT_EQ(pump->pauses, pauses);

    ASSERT_NE(model, nullptr);
    TrackedKontrolerVark_v2* logic = TrackedLogicOf(*model);
    ASSERT_NE(logic, nullptr);
    switch (c.model) {
    case TModelKind::Offline:
        ASSERT_NE(model, nullptr);
        ExpectOfflineModel(*model);
        break;
    case TModelKind::Connected:
        EXPECT_EQ(model->GetPort(), port);
        EXPECT_TRUE(model->IsConnected());
        EXPECT_EQ(logic->Count("ApplyFactoryDefaults"), 1);
        EXPECT_EQ(logic->firmwarePort, port);
        EXPECT_FALSE(logic->bootloaderMode);
        EXPECT_EQ(logic->Count("AfterConnect"), 1);
        EXPECT_EQ(logic->Count("EnterUpdateOnlyMode"), 0);
        // The settings image is in the parameters: model 3, type 0, board 1 and 1.00 bar.
        EXPECT_EQ(logic->lastIdentity.controllerModel, 3);
        EXPECT_EQ(logic->lastIdentity.boardVersion, 1);
        EXPECT_DOUBLE_EQ(Value(*model, 42), 5.0);
        EXPECT_DOUBLE_EQ(Value(*model, 106), 1.0);
        break;
    case TModelKind::Bootloader:
        EXPECT_EQ(model->GetPort(), nullptr);
        EXPECT_TRUE(logic->bootloaderMode);
        EXPECT_EQ(logic->firmwarePort, port);
        EXPECT_EQ(logic->Count("ApplyFactoryDefaults"), 1);
        EXPECT_EQ(logic->Count("AfterConnect"), 1);
        // The bootloader's information is in the parameters.
        EXPECT_DOUBLE_EQ(Value(*model, 48), 6.0);
        break;
    case TModelKind::TooNew:
        EXPECT_EQ(model->GetPort(), nullptr);
        EXPECT_FALSE(model->IsConnected());
        EXPECT_EQ(logic->Count("ApplyFactoryDefaults"), 1);
        EXPECT_EQ(logic->firmwarePort, nullptr);
        break;
    }
    // Only the returned model may still be built for the port.
    EXPECT_EQ(logics.AliveWithPort(), c.model == TModelKind::Connected ? 1 : 0);
}

const TFlags kNone{};

TBytes WithWrongSum(TBytes frame) {
    ++frame.back();
    return frame;
}

using M = TModelKind;
using P = TPortEnd;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, RecognitionOutcome, testing::Values(
    //           name                              first probe / second probe                              device flags                   code model          port          probes
    TOutcomeCase{"PortCannotOpen",                 {},                                                     false, {.offline = true},       2, M::Offline,    P::Closed,    0},
    TOutcomeCase{"Bootloader",                     {BootloaderAnswer(), {}},                               true, {.bootloader = true},     2, M::Bootloader, P::Open9600,  3},
    TOutcomeCase{"Generation2",                    {SettingsAnswer(2, 5), {}},                             true, {.recognised = true},     2, M::Connected,  P::Open9600,  3},
    TOutcomeCase{"FirmwareTooNew",                 {SettingsAnswer(11, 0), {}},                            true, {.tooNew = true},        11, M::TooNew,     P::Open9600,  3},
    TOutcomeCase{"MajorVersionOne",                {SettingsAnswer(1, 0), {}},                             true, kNone,                    1, M::Offline,    P::Closed,    3},
    TOutcomeCase{"OtherProtocol",                  {OtherProtocolAnswer(20), {}},                          true, {.otherProtocol = true}, 17, M::Offline,    P::Closed,    3},
    TOutcomeCase{"OtherProtocolBootloaderCommand", {OtherProtocolAnswer(20, 0x08), {}},                    true, {.otherProtocol = true}, 17, M::Offline,    P::Closed,    3},
    TOutcomeCase{"OtherProtocolTooShort",          {OtherProtocolAnswer(19), {}},                          true, kNone,                    0, M::Offline,    P::Closed,    6},
    TOutcomeCase{"SecondProbeAnswer",              {{}, kSecondProbeAnswer},                               true, {.secondProbe = true},    0, M::Offline,    P::Open57600, 6},
    TOutcomeCase{"Silence",                        {},                                                     true, kNone,                    0, M::Offline,    P::Closed,    6},
    // Which answer wins when several came in the same listening period.
    TOutcomeCase{"BootloaderBeforeSettings",       {Joined(SettingsAnswer(2, 5), BootloaderAnswer()), {}}, true, {.bootloader = true},     2, M::Bootloader, P::Open9600,  3},
    TOutcomeCase{"SettingsBeforeOtherProtocol",    {Joined(OtherProtocolAnswer(20), SettingsAnswer(2, 5)), {}}, true, {.recognised = true}, 2, M::Connected, P::Open9600,  3},
    // A spoilt bootloader answer is passed over like no answer.
    TOutcomeCase{"BootloaderWithWrongSum",         {WithWrongSum(BootloaderAnswer()), {}},                 true, kNone,                    0, M::Offline,    P::Closed,    6}),
    [](const testing::TestParamInfo<TOutcomeCase>& row) { return std::string(row.param.name); });
// clang-format on

// Every generation up to the highest supported one has its row now; a table without one
// stands in for a generation not built: it gets no model of another generation.
TEST_F(Recognition, AGenerationWithoutARowGetsNoModelOfAnotherOne) {
    std::vector<TModelFactoryRow> rows;
    for (const TModelFactoryRow& row : ModelFactoryTable()) {
        if (row.majorVersion != 9) {
            rows.push_back(row);
        }
    }
    TInicjalizatorWersji withoutNine{pump, rows};
    for (const std::uint8_t minor : {0, 1}) {
        SCOPED_TRACE(int{minor});
        port->ClearLog();
        UseDevice({SettingsAnswer(9, minor), std::nullopt});
        const std::shared_ptr<TVark_v2> model = withoutNine.Recognise(port);
        EXPECT_FALSE(withoutNine.IsRecognised());
        EXPECT_FALSE(withoutNine.IsBootloaderFound());
        EXPECT_FALSE(withoutNine.IsVersionTooNew());
        EXPECT_EQ(withoutNine.GetResultCode(), 9);
        ExpectPortEnd(TPortEnd::Closed);
        EXPECT_EQ(Written(kFirstProbe), 3);
        EXPECT_TRUE(OnlyProbesWritten());
        ASSERT_NE(model, nullptr);
        ExpectOfflineModel(*model);
    }
}

TEST_F(Recognition, AControllerOfAnUpdateOnlyVersionGetsItsGenerationsModelInUpdateOnlyMode) {
    // A stand-in for generation 8, so that its update-only firmware has a model to get.
    TInicjalizatorWersji withGeneration8{
        pump,
        {ModelFactoryTable().front(),
         {8, [](std::shared_ptr<TVirtualVarkCommPort> p, const std::string& file) {
              return std::make_unique<TVark_v2>(std::move(p), file);
          }}}};
    for (const std::uint8_t minor : {0, 1}) {
        UseDevice({SettingsAnswer(8, minor), std::nullopt});
        const std::shared_ptr<TVark_v2> model = withGeneration8.Recognise(port);
        EXPECT_TRUE(withGeneration8.IsBootloaderFound());
        EXPECT_FALSE(withGeneration8.IsRecognised());
        EXPECT_EQ(withGeneration8.GetResultCode(), 8);
        ExpectPortEnd(TPortEnd::Open9600);
        EXPECT_EQ(model->GetPort(), port);
        const TrackedKontrolerVark_v2& logic = *TrackedLogicOf(*model);
        EXPECT_EQ(logic.Count("EnterUpdateOnlyMode"), 1);
        EXPECT_TRUE(logic.bootloaderMode);
        EXPECT_EQ(logic.firmwarePort, port);
        EXPECT_EQ(logic.Count("AfterConnect"), 1);
        // The image was laid into the model.
        EXPECT_DOUBLE_EQ(Value(*model, 42), minor);
        EXPECT_DOUBLE_EQ(Value(*model, 106), 1.0);
    }
    // 8.2 is served normally.
    UseDevice({SettingsAnswer(8, 2), std::nullopt});
    (void)withGeneration8.Recognise(port);
    EXPECT_TRUE(withGeneration8.IsRecognised());
    EXPECT_FALSE(withGeneration8.IsBootloaderFound());
}

TEST_F(Recognition, AModelThatIsNotConnectedAfterTheSettingsAnswerEndsOffline) {
    UseDevice({SettingsAnswer(2, 5), std::nullopt});
    logics.alive.clear();
    SetKontrolerVark_v2Creator([this] {
        auto logic = std::make_unique<TrackedKontrolerVark_v2>(logics.alive);
        logic->onAfterConnect = [this] { port->SetDevicePresent(false); };
        return std::unique_ptr<TAKontrolerVark_v2>(std::move(logic));
    });
    const std::shared_ptr<TVark_v2> model = initialiser.Recognise(port);
    EXPECT_FALSE(initialiser.IsRecognised());
    EXPECT_FALSE(initialiser.IsBootloaderFound());
    EXPECT_EQ(initialiser.GetResultCode(), 2);
    EXPECT_EQ(model->GetPort(), nullptr);
    EXPECT_FALSE(port->IsOpen());
}

// The settings answer is taken apart before the model's own check runs; an answer that does
// not pass that check must leave nothing behind that could talk to the controller.
TEST_F(Recognition, ASettingsAnswerFailingItsCheckDropsTheHalfBuiltModelWithoutAWrite) {
    struct Spoilt {
        const char* name;
        TBytes answer;
        bool identified; // the identification ran and a model was built for the port
    };
    const std::vector<Spoilt> cases = {
        // A whole frame, but not of the length the model's settings read expects.
        {"ShortImage", Sim::AnswerFrame(0xF0, 0x0C, Sim().ImageBytes(0, 1000)), true},
        {"WrongSum", WithWrongSum(SettingsAnswer(2, 5)), false},
    };
    for (const Spoilt& spoilt : cases) {
        SCOPED_TRACE(spoilt.name);
        port->ClearLog();
        const int builtBefore = logics.created;
        UseDevice({spoilt.answer, std::nullopt});
        int aliveForPortAtSecondProbe = -1;
        bool currentModelForPortAtSecondProbe = true;
        port->onBaudRate = [&](std::uint32_t rate) {
            if (rate == 57600) {
                aliveForPortAtSecondProbe = logics.AliveWithPort();
                const std::shared_ptr<TVark_v2> current = initialiser.GetModel();
                currentModelForPortAtSecondProbe = current != nullptr && current->GetPort() != nullptr;
            }
        };
        const std::shared_ptr<TVark_v2> model = initialiser.Recognise(port);
        port->onBaudRate = nullptr;

        // The recognition went on to the second probe with nothing left of the model.
        EXPECT_EQ(aliveForPortAtSecondProbe, 0);
        EXPECT_FALSE(currentModelForPortAtSecondProbe);
        EXPECT_TRUE(OnlyProbesWritten());
        EXPECT_EQ(Written(kSecondProbe), 3);
        EXPECT_FALSE(initialiser.IsRecognised());
        EXPECT_FALSE(initialiser.IsBootloaderFound());
        EXPECT_EQ(initialiser.GetResultCode(), 0);
        ASSERT_NE(model, nullptr);
        ExpectOfflineModel(*model);
        ExpectPortEnd(TPortEnd::Closed);
        // The identification builds a decoding model and then one for the port; a spoilt frame
        // builds neither (offline model only).
        EXPECT_EQ(logics.created - builtBefore, spoilt.identified ? 3 : 1);
    }
}

enum class TAbortAt { Sockets, Open, FirstListening, SecondProbeRate, SecondListening };

struct TAbortCase {
    const char* name;
    TAbortAt at;
    TPortEnd port;
    int probesWritten;
};

class RecognitionAbort : public Recognition, public testing::WithParamInterface<TAbortCase> {};

TEST_P(RecognitionAbort, StopsWithTheOfflineModelAndThePortAsThatPointLeavesIt) {
    const TAbortCase& c = GetParam();
    UseDevice({});
    // The caller left the port open at 19200 baud.
    port->SetBaudRate(19200);
    ASSERT_TRUE(port->Open());
    port->ClearLog();
    switch (c.at) {
    case TAbortAt::Sockets:
        port->onCreateSocket = [this] { initialiser.RequestAbort(); };
        break;
    case TAbortAt::Open:
        port->onOpen = [this] { initialiser.RequestAbort(); };
        break;
    case TAbortAt::FirstListening:
        pump->onEvents = [this] { initialiser.RequestAbort(); };
        break;
    case TAbortAt::SecondProbeRate:
        port->onBaudRate = [this](std::uint32_t rate) {
            if (rate == 57600) {
                initialiser.RequestAbort();
            }
        };
        break;
    case TAbortAt::SecondListening:
        pump->onEvents = [this] {
            if (port->baud == 57600) {
                initialiser.RequestAbort();
            }
        };
        break;
    }
    const std::shared_ptr<TVark_v2> model = initialiser.Recognise(port);

    EXPECT_TRUE(initialiser.IsAbortRequested());
    EXPECT_FALSE(initialiser.IsRecognising());
    EXPECT_FALSE(initialiser.IsRecognised());
    EXPECT_EQ(initialiser.GetModel(), model);
    ASSERT_NE(model, nullptr);
    ExpectOfflineModel(*model);
    EXPECT_EQ(static_cast<int>(port->WrittenFrames().size()), c.probesWritten);
    if (c.at == TAbortAt::Sockets) {
        // Before the port is touched: as the caller left it.
        EXPECT_TRUE(port->IsOpen());
        EXPECT_EQ(port->baud, 19200u);
    } else {
        ExpectPortEnd(c.port);
    }

    // The flag stays for the caller and clears with the next recognition.
    port->onCreateSocket = nullptr;
    port->onOpen = nullptr;
    port->onBaudRate = nullptr;
    pump->onEvents = nullptr;
    (void)initialiser.Recognise(port);
    EXPECT_FALSE(initialiser.IsAbortRequested());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Points, RecognitionAbort, testing::Values(
    TAbortCase{"WhileCreatingTheSockets", TAbortAt::Sockets,         P::Open9600,  0},
    TAbortCase{"WhileOpening",            TAbortAt::Open,            P::Closed,    0},
    TAbortCase{"WhileListeningAt9600",    TAbortAt::FirstListening,  P::Closed,    3},
    TAbortCase{"WhenSwitchingTo57600",    TAbortAt::SecondProbeRate, P::Open57600, 3},
    TAbortCase{"WhileListeningAt57600",   TAbortAt::SecondListening, P::Closed,    6}),
    [](const testing::TestParamInfo<TAbortCase>& row) { return std::string(row.param.name); });
// clang-format on

TEST_F(Recognition, ASecondCallWhileOneRunsIsRefusedAndChangesNothing) {
    UseDevice({SettingsAnswer(2, 5), std::nullopt});
    int refusals = 0;
    std::string message;
    pump->onEvents = [&] {
        if (refusals > 0) {
            return;
        }
        try {
            (void)initialiser.Recognise(port);
        } catch (const Exception& refused) {
            ++refusals;
            message = refused.what();
            EXPECT_TRUE(initialiser.IsRecognising());
            EXPECT_FALSE(initialiser.IsAbortRequested());
        }
    };
    const std::shared_ptr<TVark_v2> model = initialiser.Recognise(port);
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(message, "Abort last recognise first.");
    // The running call went on as if nothing had happened.
    EXPECT_TRUE(initialiser.IsRecognised());
    EXPECT_TRUE(model->IsConnected());
    EXPECT_EQ(Written(kFirstProbe), 3);
    EXPECT_FALSE(initialiser.IsRecognising());
}

TEST_F(Recognition, AFailureInsideEndsTheRecognitionSoThatTheNextOneRuns) {
    UseDevice({SettingsAnswer(2, 5), std::nullopt});
    pump->onEvents = [] { throw Exception("a handler failed"); };
    EXPECT_THROW((void)initialiser.Recognise(port), Exception);
    EXPECT_FALSE(initialiser.IsRecognising());
    pump->onEvents = nullptr;
    EXPECT_TRUE(initialiser.Recognise(port)->IsConnected());
    EXPECT_TRUE(initialiser.IsRecognised());
}

TEST_F(Recognition, EveryListeningPeriodEndsEvenWhenThePortNeverEndsAnExchange) {
    UseDevice({SettingsAnswer(2, 5), kSecondProbeAnswer});
    port->frozen = true;
    const TMillis start = clock.NowMs();
    const std::shared_ptr<TVark_v2> model = initialiser.Recognise(port);
    EXPECT_LE(clock.NowMs() - start, 2 * TInicjalizatorWersji::kListenLimitMs + 1000);
    EXPECT_FALSE(initialiser.IsRecognised());
    EXPECT_FALSE(initialiser.IsUnknownAnswer());
    ASSERT_NE(model, nullptr);
    ExpectOfflineModel(*model);
    ExpectPortEnd(TPortEnd::Closed);
}

TEST_F(Recognition, WithoutAPortTheRecognitionEndsOffline) {
    const std::shared_ptr<TVark_v2> model = initialiser.Recognise(nullptr);
    EXPECT_TRUE(initialiser.IsOffline());
    ASSERT_NE(model, nullptr);
    ExpectOfflineModel(*model);
}

} // namespace
