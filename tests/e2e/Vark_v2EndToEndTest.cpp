// A generation-2 controller end to end: the model on the real serial port, whose device is a
// pseudo-terminal with the simulated controller at the far end. The settings image and the live
// block fill the parameters, a written setting reaches the controller and comes back in the
// next read, and a silent controller, a wrong sum and a pulled cable end as they must.
//
// Time runs for real here, because the controller answers from its own thread. Where a test
// has to get past a deadline that no answer can meet any more (a silent controller, a dead
// line) it moves the program's clock on instead of waiting. Every wait is bounded.

#include "FakeKontrolerVark_v2.h"
#include "PacketOutcomes.h"
#include "PtySimulator.h"
#include "SimulatedVarkV2.h"
#include "TAKontrolerVark_v2.h"
#include "TAVirtualVarkScalarParam.h"
#include "TCommPort_RS232.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v2.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkTransmissionQueue_v2.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Sim = SimulatedVarkV2;
using SteadyClock = std::chrono::steady_clock;

// No wait of these tests, nor any blocking call of the program, may take longer.
constexpr std::chrono::milliseconds kPatience{5000};

// The steady clock, which the test may move on.
class SkippingClock final : public TClock {
public:
    SkippingClock() { SetClock(this); }
    ~SkippingClock() override { SetClock(nullptr); }
    SkippingClock(const SkippingClock&) = delete;
    SkippingClock& operator=(const SkippingClock&) = delete;

    [[nodiscard]] TMillis NowMs() const override { return steady_.NowMs() + skipped_; }
    void Skip(TMillis ms) { skipped_ += ms; }

private:
    TSteadyClock steady_;
    TMillis skipped_ = 0;
};

// The serial port without its settling pauses, which a pseudo-terminal does not need.
class PtySerialPort final : public TCommPort_RS232 {
protected:
    void Pause(TMillis /*ms*/) override {}
};

// A logic whose tick raises once the test has run for far too long, so that a blocking call of
// the model that never ends (its wait runs the model's processing step) fails instead of hanging.
class WatchdogLogic final : public FakeKontrolerVark_v2 {
public:
    void Process() override {
        if (SteadyClock::now() > giveUp_) {
            throw std::runtime_error("a blocking call of the model does not end");
        }
    }

private:
    SteadyClock::time_point giveUp_ = SteadyClock::now() + 4 * kPatience;
};

TBytes RequestFrame(const TBytes& payload) {
    return Sim::RequestFrame(payload);
}

class V2EndToEnd : public testing::Test {
protected:
    void SetUp() override {
        SetKontrolerVark_v2Creator([] { return std::make_unique<WatchdogLogic>(); });
        port->SetPortName(pty.SlavePath());
        port->SetErrorHandler([this](const std::string& text) { reports.push_back(text); });
        ASSERT_TRUE(port->Open());
        model = std::make_unique<TVark_v2>(port, "");
        model->Initialize(nullptr);
        ASSERT_FALSE(model->Connect());
        ASSERT_TRUE(model->IsConnected());
    }
    void TearDown() override {
        model.reset();
        SetKontrolerVark_v2Creator({});
    }

    [[nodiscard]] TAVirtualVarkScalarParam& Scalar(int number) const {
        auto* parameter = dynamic_cast<TAVirtualVarkScalarParam*>(model->GetParamObject(number));
        if (parameter == nullptr) {
            throw std::runtime_error("no value parameter " + std::to_string(number));
        }
        return *parameter;
    }
    [[nodiscard]] TVirtualVarkHardParameter& Hard(int number) const {
        TVirtualVarkHardParameter* parameter = model->GetHardParam(number);
        if (parameter == nullptr) {
            throw std::runtime_error("no controller bytes for " + std::to_string(number));
        }
        return *parameter;
    }

    // Runs the program as the application does (the port's own timer in the event loop, the
    // model's processing step as the tick) until done; false when patience ran out. `step`
    // runs before every tick, so a test can act between the exchanges.
    bool RunUntil(const std::function<bool()>& done, const std::function<void()>& step = {}) {
        const SteadyClock::time_point giveUp = SteadyClock::now() + kPatience;
        while (!done()) {
            if (SteadyClock::now() > giveUp) {
                return false;
            }
            QEventLoop loop;
            QTimer::singleShot(1, &loop, &QEventLoop::quit);
            loop.exec();
            if (step) {
                step();
            }
            model->Process();
        }
        return true;
    }
    // Moves the clock past the answer deadline of every try that the silent controller heard.
    std::function<void()> SkipSilentTries() {
        return [this, heard = std::size_t{0}]() mutable {
            const std::size_t now = sim.Requests().size();
            if (now > heard) {
                heard = now;
                clock.Skip(1000);
            }
        };
    }
    // Runs a blocking call and tells whether it came back within patience.
    template <class Call> bool Bounded(Call call) {
        const SteadyClock::time_point start = SteadyClock::now();
        call();
        return SteadyClock::now() - start < kPatience;
    }

    SkippingClock clock;
    Sim sim;
    PtySimulator pty{sim};
    std::shared_ptr<PtySerialPort> port = std::make_shared<PtySerialPort>();
    std::unique_ptr<TVark_v2> model;
    std::vector<std::string> reports;
};

int Signed(std::uint8_t byte) {
    return byte < 128 ? byte : byte - 256;
}

TEST_F(V2EndToEnd, TheSettingsImageAndTheLiveBlockFillTheParameters) {
    // Values worth recognising, in the controller's memory.
    sim.SetImageBytes(4, {0x07, 0xE8});
    sim.SetImageBytes(297, {0x5A, 3});
    sim.SetImageBytes(299, {2, 101, 7});
    sim.SetImageByte(341, 23);
    sim.SetImageByte(1016, 45);
    sim.SetImageBytes(353, {0xF6, 130});
    sim.SetImageByte(360, 0x2C);
    sim.SetImageByte(633, 0x01);
    sim.SetImageByte(352, 0x88);
    sim.SetImageByte(374 + 17, 142);
    sim.SetImageByte(647 + 300, 200);
    sim.SetLiveBytes(6, {0x2C, 0x01});
    sim.SetLiveBytes(38, {25, 50, 0x00, 0x78});
    sim.SetLiveByte(44, 0xF6);
    // A real line delivers the long image in pieces.
    pty.SplitAnswer(100);

    ASSERT_TRUE(Bounded([&] { EXPECT_TRUE(model->ReadSettings()); }));
    ASSERT_TRUE(model->RequestLiveData());
    ASSERT_TRUE(RunUntil([&] { return !model->GetSecondQueue().HasPendingPackets(); }));
    ASSERT_EQ(model->GetLiveDataPacket()->GetAnswerPayload(), sim.LiveBlock());
    model->Process();

    struct Case {
        int number;
        unsigned index;
        std::function<double(const Sim&)> expected;
    };
    const std::vector<Case> cases = {
        {41, 0, [](const Sim& s) { return s.ImageByte(0); }},
        {35, 0, [](const Sim& s) { return s.ImageByte(4) * 256.0 + s.ImageByte(5); }},
        {50, 0, [](const Sim& s) { return s.ImageByte(16) * 256.0 + s.ImageByte(17); }},
        {13, 15, [](const Sim& s) { return s.ImageByte(41); }},
        {21, 0, [](const Sim& s) { return s.ImageByte(297); }},
        {15, 0, [](const Sim& s) { return s.ImageByte(298); }},
        {640, 0, [](const Sim& s) { return s.ImageByte(184); }},
        {103, 0, [](const Sim& s) { return s.ImageByte(341) * 100.0 + s.ImageByte(1016); }},
        {105, 0, [](const Sim& s) { return Signed(s.ImageByte(353)); }},
        {106, 0, [](const Sim& s) { return s.ImageByte(354) * 0.01; }},
        {109, 0, [](const Sim& s) { return (s.ImageByte(633) * 256.0 + s.ImageByte(360)) * 0.5; }},
        {173, 0, [](const Sim& s) { return (s.ImageByte(352) & 0x08) != 0 ? 1.0 : 0.0; }},
        {177, 0, [](const Sim& s) { return (s.ImageByte(352) & 0x80) != 0 ? 1.0 : 0.0; }},
        {220, 0, [](const Sim& s) { return (s.ImageByte(630) & 0x01) != 0 ? 1.0 : 0.0; }},
        {405, 17, [](const Sim& s) { return s.ImageByte(374 + 17) * 0.01; }},
        {1210, 300, [](const Sim& s) { return s.ImageByte(647 + 300) * 0.78125 - 99.955; }},
        {20, 0, [](const Sim& s) { return s.LiveByte(0); }},
        {1001, 0, [](const Sim& s) { return (s.LiveByte(7) * 256.0 + s.LiveByte(6)) * 0.1; }},
        {1030, 0, [](const Sim& s) { return s.LiveByte(38) * 100.0 + s.LiveByte(39); }},
        {1050, 0, [](const Sim& s) { return (s.LiveByte(40) * 256.0 + s.LiveByte(41)) * 0.01; }},
        {1110, 0, [](const Sim& s) { return Signed(s.LiveByte(44)); }},
        {1500, 0, [](const Sim& s) { return (s.LiveByte(46) & 0x01) != 0 ? 0.0 : 1.0; }},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Scalar(c.number).GetValueAt(c.index), c.expected(sim), 1e-9)
            << c.number << " value " << c.index;
    }
    // The error list, the information area and the serial number arrive byte for byte.
    for (std::size_t i = 0; i < Sim::kErrorListSize; ++i) {
        EXPECT_EQ(Hard(80).GetByte(static_cast<unsigned>(i)), sim.ErrorList()[i]) << i;
    }
    for (std::size_t i = 0; i < 11; ++i) {
        EXPECT_EQ(Hard(610).GetByte(static_cast<unsigned>(i)), sim.ImageByte(62 + i)) << i;
        EXPECT_EQ(Hard(624).GetByte(static_cast<unsigned>(i)), sim.ImageByte(172 + i)) << i;
    }
    EXPECT_TRUE(reports.empty());
}

TEST_F(V2EndToEnd, AWrittenSettingReachesTheControllerAndComesBackInTheNextRead) {
    ASSERT_TRUE(model->ReadSettings());
    model->GetMainQueue().SetRefuseResult(); // the logic has allowed writing
    sim.ClearRequests();
    Outcomes working;
    working.Attach(*model->GetRequest({0x2B, std::nullopt}));

    Scalar(106).SetValue(1.37);
    Scalar(103).SetValue(2300);
    // The read waits behind both writes; its blocking wait carries them over the line first.
    ASSERT_TRUE(Bounded([&] { EXPECT_TRUE(model->ReadSettings()); }));

    const std::vector<TBytes> expected = {
        RequestFrame({0xF0, 0x2B, 137}),
        RequestFrame({0xF0, 0x40, 23, 0}),
        {0xF0, 0x0C, 0x00, 0xFC},
    };
    EXPECT_EQ(sim.Requests(), expected);
    EXPECT_EQ(expected[0], (TBytes{0xF0, 0x2B, 0x89, 0xA4}));
    EXPECT_EQ(working.succeeded, 1);
    EXPECT_EQ(sim.ImageByte(354), 137);
    EXPECT_EQ(sim.ImageByte(341), 23);
    EXPECT_EQ(sim.ImageByte(1016), 0);
    // The image that came back carries the written bytes, and the parameters show them.
    const TBytes image = model->GetSettingsReadPacket()->GetAnswerPayload();
    ASSERT_EQ(image.size(), Sim::kImageSize);
    EXPECT_EQ(image[354], 137);
    EXPECT_DOUBLE_EQ(Scalar(106).GetValue(), 1.37);
    EXPECT_DOUBLE_EQ(Scalar(103).GetValue(), 2300);

    // A change made on the controller's side shows in the next read.
    sim.SetImageByte(354, 99);
    ASSERT_TRUE(model->ReadSettings());
    EXPECT_DOUBLE_EQ(Scalar(106).GetValue(), 0.99);
}

TEST_F(V2EndToEnd, ASilentControllerGetsAWriteFourTimesAndTheWriteRollsBack) {
    ASSERT_TRUE(model->ReadSettings());
    model->GetMainQueue().SetRefuseResult();
    const double before = Scalar(106).GetValue();
    const std::uint8_t controllerByte = sim.ImageByte(354);
    Outcomes outcome;
    outcome.Attach(*model->GetRequest({0x2B, std::nullopt}));
    sim.ClearRequests();
    sim.SetSilent(true);

    Scalar(106).SetValue(1.5);
    ASSERT_TRUE(RunUntil([&] { return outcome.failed > 0; }, SkipSilentTries()));
    model->Process();

    const TBytes frame = RequestFrame({0xF0, 0x2B, 150});
    EXPECT_EQ(sim.Requests(), std::vector<TBytes>(4, frame));
    EXPECT_EQ(outcome.sent, 4);
    EXPECT_EQ(outcome.requeued, 3);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(outcome.succeeded, 0);
    EXPECT_DOUBLE_EQ(Scalar(106).GetValue(), before);
    EXPECT_FALSE(Hard(106).IsWritePending());
    EXPECT_FALSE(Hard(106).IsLocked());
    EXPECT_EQ(sim.ImageByte(354), controllerByte);
}

TEST_F(V2EndToEnd, AnAnswerWithAWrongSumIsTriedAgain) {
    model->GetMainQueue().SetRefuseResult();
    Outcomes outcome;
    outcome.Attach(*model->GetRequest({0x2B, std::nullopt}));
    sim.SetWrongSum(true);

    Scalar(106).SetValue(1.5);
    // Only the first answer is spoilt: the controller answers well once it has heard a try.
    ASSERT_TRUE(RunUntil([&] { return outcome.succeeded + outcome.failed > 0; },
                         [&] {
                             if (!sim.Requests().empty()) {
                                 sim.AnswerNormally();
                             }
                         }));
    model->Process();

    EXPECT_EQ(outcome.succeeded, 1);
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_GE(outcome.requeued, 1);
    // The port holds a retry back for 20 ms after an answer, so the controller answers well
    // from the second try on; a very slow machine may spoil one more.
    const std::vector<TBytes> requests = sim.Requests();
    ASSERT_GE(requests.size(), 2u);
    ASSERT_LE(requests.size(), 4u);
    EXPECT_EQ(requests, std::vector<TBytes>(requests.size(), RequestFrame({0xF0, 0x2B, 150})));
    const std::vector<TBytes> answers = pty.Writes();
    ASSERT_EQ(answers.size(), requests.size());
    const TBytes& spoilt = answers.front();
    EXPECT_NE(spoilt.back(), Sim::Sum(TBytes(spoilt.begin(), spoilt.end() - 1)));
    EXPECT_EQ(answers.back(), (TBytes{0xF0, 0x00, 0x05, 0x2B, 0x20}));
    EXPECT_DOUBLE_EQ(Scalar(106).GetValue(), 1.5);
    EXPECT_FALSE(Hard(106).IsWritePending());
}

// How the cable comes out while a write is in flight.
enum class TPull { WhileTheControllerAnswers, WhileTheProgramWaitsForTheAnswer };

class V2PulledCable : public V2EndToEnd, public testing::WithParamInterface<TPull> {};

TEST_P(V2PulledCable, RollsTheWriteBackReportsItAndLeavesTheProgramResponsive) {
    ASSERT_TRUE(model->ReadSettings());
    model->GetMainQueue().SetRefuseResult();
    const double before = Scalar(106).GetValue();
    Outcomes outcome;
    outcome.Attach(*model->GetRequest({0x2B, std::nullopt}));
    sim.ClearRequests();

    if (GetParam() == TPull::WhileTheControllerAnswers) {
        pty.DropLineMidAnswer();
        Scalar(106).SetValue(1.5);
    } else {
        sim.SetSilent(true);
        Scalar(106).SetValue(1.5);
        ASSERT_TRUE(RunUntil([&] { return !sim.Requests().empty(); }));
        pty.PullCable();
    }
    // Once the line is dead no answer can come: the deadlines need not be waited for.
    ASSERT_TRUE(RunUntil([&] { return outcome.failed > 0; },
                         [&] {
                             if (!pty.IsLineUp()) {
                                 clock.Skip(100);
                             }
                         }));
    model->Process();

    EXPECT_EQ(sim.Requests().size(), 1u) << "nothing more reaches a pulled cable";
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(outcome.succeeded, 0);
    EXPECT_DOUBLE_EQ(Scalar(106).GetValue(), before);
    EXPECT_FALSE(Hard(106).IsWritePending());
    EXPECT_FALSE(Hard(106).IsLocked());
    EXPECT_FALSE(port->IsOpen());
    EXPECT_FALSE(model->IsConnected());

    // The program goes on: nothing blocks, nothing is sent, nothing is taken for an answer.
    EXPECT_FALSE(model->RequestLiveData());
    ASSERT_TRUE(Bounded([&] { EXPECT_FALSE(model->ReadSettings()); }));
    Scalar(105).SetValue(40);
    ASSERT_TRUE(RunUntil([&] { return !model->GetMainQueue().HasPendingPackets(); }));
    EXPECT_FALSE(Hard(105).IsWritePending());
    EXPECT_TRUE(Bounded([&] { (void)model->Disconnect(); }));
}

INSTANTIATE_TEST_SUITE_P(Ways, V2PulledCable,
                         testing::Values(TPull::WhileTheControllerAnswers,
                                         TPull::WhileTheProgramWaitsForTheAnswer),
                         [](const testing::TestParamInfo<TPull>& way) {
                             return way.param == TPull::WhileTheControllerAnswers
                                        ? "WhileTheControllerAnswers"
                                        : "WhileTheProgramWaitsForTheAnswer";
                         });

} // namespace
