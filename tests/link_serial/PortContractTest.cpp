// What every kind of port must do for the scheduler, run over each of them: the in-memory
// port, the serial port on a pseudo-terminal and the FTDI port on its fake driver.

#include "FakeClock.h"
#include "FakeFtdiDriver.h"
#include "InMemoryPort.h"
#include "PseudoTerminal.h"
#include "QuietPorts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

/// One port with the far end of its line.
class PortRig {
public:
    virtual ~PortRig() = default;
    virtual TVirtualVarkCommPort& Port() = 0;
    /// Opens the port on a device that is there.
    virtual bool Open() = 0;
    /// Tries to open the port on a device that is not there.
    virtual bool OpenMissing() = 0;
    /// Why the port says a missing device did not open (nothing for the in-memory port).
    [[nodiscard]] virtual std::string MissingDeviceReason() const = 0;
    virtual void FarEndSends(const TBytes& bytes) = 0;
    /// What reached the far end since the last call, waiting briefly for count bytes.
    virtual TBytes FarEndReceives(std::size_t count) = 0;
    virtual void PullCable() = 0;
};

class InMemoryRig final : public PortRig {
public:
    TVirtualVarkCommPort& Port() override { return port_; }
    bool Open() override { return port_.Open(); }
    bool OpenMissing() override {
        port_.SetDevicePresent(false);
        return port_.Open();
    }
    [[nodiscard]] std::string MissingDeviceReason() const override { return {}; }
    void FarEndSends(const TBytes& bytes) override { port_.Inject(bytes); }
    TBytes FarEndReceives(std::size_t /*count*/) override {
        TBytes all;
        for (const TBytes& frame : port_.WrittenFrames()) {
            all.insert(all.end(), frame.begin(), frame.end());
        }
        port_.ClearLog();
        return all;
    }
    void PullCable() override { port_.SetDevicePresent(false); }

private:
    InMemoryPort port_;
};

class SerialRig final : public PortRig {
public:
    TVirtualVarkCommPort& Port() override { return port_; }
    bool Open() override {
        port_.SetPortName(line_.SlavePath());
        return port_.Open();
    }
    bool OpenMissing() override {
        port_.SetPortName("/dev/zemo-test-no-such-port");
        return port_.Open();
    }
    [[nodiscard]] std::string MissingDeviceReason() const override { return "No such file or directory"; }
    void FarEndSends(const TBytes& bytes) override { line_.Send(bytes); }
    TBytes FarEndReceives(std::size_t count) override { return line_.Receive(count); }
    void PullCable() override { line_.Hangup(); }

private:
    PseudoTerminal line_;
    QuietRS232Port port_;
};

class FtdiRig final : public PortRig {
public:
    FtdiRig() {
        auto driver = std::make_unique<FakeFtdiDriver>();
        driver_ = driver.get();
        driver_->converters = {{"FT4XK2Q1", "FT232R USB UART"}};
        port_ = std::make_unique<QuietFtdiPort>(std::move(driver));
    }
    TVirtualVarkCommPort& Port() override { return *port_; }
    bool Open() override {
        port_->SetDeviceIdentifier("FT4XK2Q1");
        return port_->Open();
    }
    bool OpenMissing() override {
        port_->SetDeviceIdentifier("FTNOTHERE");
        return port_->Open();
    }
    [[nodiscard]] std::string MissingDeviceReason() const override { return "Device not found"; }
    void FarEndSends(const TBytes& bytes) override { driver_->FarEndSends(bytes); }
    TBytes FarEndReceives(std::size_t /*count*/) override { return driver_->FarEndReceives(); }
    void PullCable() override { driver_->Unplug(); }

private:
    FakeFtdiDriver* driver_ = nullptr;
    std::unique_ptr<QuietFtdiPort> port_;
};

struct RigKind {
    std::string name;
    std::function<std::unique_ptr<PortRig>()> make;
};

const TBytes kRequest{0xF0, 0x01, 0x01, 0xF2};
const TBytes kAnswer{0xF0, 0x00, 0x05, 0x01, 0xF6};
const TBytes kHeader{0xF0};

// At 9600 baud a 4-byte request must see its first answer byte within 503 ms.
constexpr TMillis kInTime = 400;
constexpr TMillis kTooLate = 600;

class PortContractTest : public testing::TestWithParam<RigKind> {
protected:
    void SetUp() override {
        rig = GetParam().make();
        rig->Port().SetErrorHandler([this](const std::string& text) { reports.push_back(text); });
        channel = rig->Port().CreateSocket();
    }

    TVirtualVarkCommPort& Port() { return rig->Port(); }

    void SendRequest(const TBytes& request = kRequest, std::uint32_t answerLength = 5,
                     const TBytes& header = kHeader) {
        channel->SetRequest(request);
        channel->SetExpectedAnswerLength(answerLength);
        channel->SetAnswerHeader(header);
        channel->Send();
    }

    /// Steps the scheduler until done, for at most the given real time: bytes through a
    /// pseudo-terminal take a moment; the fake clock stands still meanwhile.
    bool StepUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds within = std::chrono::milliseconds(2000)) {
        const auto limit = std::chrono::steady_clock::now() + within;
        for (;;) {
            Port().OnTimer();
            if (done()) {
                return true;
            }
            if (std::chrono::steady_clock::now() > limit) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    /// Sends the standard request and waits until the far end has it.
    void RequestReachesFarEnd() {
        SendRequest();
        Port().OnTimer();
        ASSERT_EQ(rig->FarEndReceives(kRequest.size()), kRequest);
        ASSERT_TRUE(channel->IsBusy());
    }

    FakeClock clock;
    std::unique_ptr<PortRig> rig;
    std::unique_ptr<TVirtualVarkCommPortSocket> channel;
    std::vector<std::string> reports;
};

TEST_P(PortContractTest, OpensClosesAndOpensAgain) {
    ASSERT_TRUE(rig->Open());
    EXPECT_TRUE(Port().IsOpen());
    EXPECT_TRUE(Port().Close());
    EXPECT_FALSE(Port().IsOpen());

    SendRequest();
    EXPECT_FALSE(channel->IsBusy());
    EXPECT_TRUE(channel->HasError());

    ASSERT_TRUE(rig->Open());
    EXPECT_TRUE(Port().IsOpen());
    EXPECT_TRUE(reports.empty());
}

TEST_P(PortContractTest, WritesARequestWholeInOneStep) {
    ASSERT_TRUE(rig->Open());
    TBytes request(300);
    for (std::size_t i = 0; i < request.size(); ++i) {
        request[i] = static_cast<std::uint8_t>(i * 7);
    }
    SendRequest(request, 0, {});
    Port().OnTimer();

    EXPECT_FALSE(channel->IsBusy());
    EXPECT_FALSE(channel->HasError());
    EXPECT_EQ(rig->FarEndReceives(request.size()), request);
}

TEST_P(PortContractTest, TakesAnAnswerWithinItsDeadline) {
    ASSERT_TRUE(rig->Open());
    RequestReachesFarEnd();
    clock.Advance(kInTime);
    rig->FarEndSends(kAnswer);

    ASSERT_TRUE(StepUntil([&] { return !channel->IsBusy(); }));
    EXPECT_FALSE(channel->HasError());
    EXPECT_EQ(channel->GetAnswer(), kAnswer);
}

// A blocking wait on the port returns as soon as the answer's bytes are there, long before
// the limit it was given (the fake clock stands still meanwhile).
TEST_P(PortContractTest, AWaitReturnsWhenTheAnswerArrives) {
    ASSERT_TRUE(rig->Open());
    RequestReachesFarEnd();
    rig->FarEndSends(kAnswer);
    const auto start = std::chrono::steady_clock::now();
    Port().WaitForActivity(clock.NowMs() + 60'000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    ASSERT_TRUE(StepUntil([&] { return !channel->IsBusy(); }));
    EXPECT_EQ(channel->GetAnswer(), kAnswer);
}

TEST_P(PortContractTest, RejectsAnAnswerAfterItsDeadline) {
    ASSERT_TRUE(rig->Open());
    RequestReachesFarEnd();
    clock.Advance(kTooLate);
    Port().OnTimer();
    ASSERT_FALSE(channel->IsBusy());
    ASSERT_TRUE(channel->HasError());

    rig->FarEndSends(kAnswer);
    EXPECT_FALSE(StepUntil([&] { return !channel->GetAnswer().empty(); }, std::chrono::milliseconds(200)));
    EXPECT_TRUE(channel->HasError());
}

TEST_P(PortContractTest, DropsBytesThatWaitedBeforeOpen) {
    // Stale bytes that would pass for an answer if they were kept.
    rig->FarEndSends({0xF0, 0x00, 0x05, 0x01, 0x00});
    ASSERT_TRUE(rig->Open());
    RequestReachesFarEnd();
    rig->FarEndSends(kAnswer);

    ASSERT_TRUE(StepUntil([&] { return !channel->IsBusy(); }));
    EXPECT_FALSE(channel->HasError());
    EXPECT_EQ(channel->GetAnswer(), kAnswer);
}

// A late answer still waiting in the device when the next request goes out is no answer
// to that request.
TEST_P(PortContractTest, DropsALateAnswerThatWaitsInTheDeviceWhenTheNextRequestGoesOut) {
    ASSERT_TRUE(rig->Open());
    RequestReachesFarEnd();
    clock.Advance(kTooLate);
    Port().OnTimer();
    ASSERT_TRUE(channel->HasError());

    rig->FarEndSends(kAnswer);                                  // the late answer
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // through the pseudo-terminal
    clock.Advance(100);
    RequestReachesFarEnd();
    EXPECT_FALSE(StepUntil([&] { return !channel->IsBusy(); }, std::chrono::milliseconds(100)))
        << "the late answer was taken";
    rig->FarEndSends(kAnswer);
    ASSERT_TRUE(StepUntil([&] { return !channel->IsBusy(); }));
    EXPECT_FALSE(channel->HasError());
}

// Recognition opens a port twice and the port search tries every port: a failed open
// shows nothing itself and keeps its reason for the one who asked.
TEST_P(PortContractTest, AMissingDeviceDoesNotOpenAndKeepsWhyWithoutABox) {
    EXPECT_FALSE(rig->OpenMissing());
    EXPECT_FALSE(Port().IsOpen());
    EXPECT_EQ(Port().GetLastErrorText(), rig->MissingDeviceReason());

    SendRequest();
    EXPECT_FALSE(channel->IsBusy());
    EXPECT_TRUE(channel->HasError());
    EXPECT_TRUE(reports.empty());
}

TEST_P(PortContractTest, APulledCableFailsTheExchangeCleanly) {
    ASSERT_TRUE(rig->Open());
    RequestReachesFarEnd();
    rig->FarEndSends({kAnswer.begin(), kAnswer.begin() + 2});
    ASSERT_TRUE(StepUntil([&] { return channel->GetAnswer().size() == 2; }));

    rig->PullCable();
    // The half answer never completes; the exchange ends by its deadline.
    for (int i = 0; i < 40 && channel->IsBusy(); ++i) {
        clock.Advance(100);
        Port().OnTimer();
    }
    EXPECT_FALSE(channel->IsBusy());
    EXPECT_TRUE(channel->HasError());
    EXPECT_FALSE(Port().IsOpen());

    // Nothing more goes out on the dead line, and closing it is clean.
    SendRequest();
    EXPECT_FALSE(channel->IsBusy());
    EXPECT_TRUE(channel->HasError());
    EXPECT_TRUE(Port().Close());
    EXPECT_TRUE(reports.empty());
}

INSTANTIATE_TEST_SUITE_P(
    EveryPortKind, PortContractTest,
    testing::Values(RigKind{"InMemory", [] { return std::make_unique<InMemoryRig>(); }},
                    RigKind{"SerialOnPseudoTerminal", [] { return std::make_unique<SerialRig>(); }},
                    RigKind{"FtdiOnFakeDriver", [] { return std::make_unique<FtdiRig>(); }}),
    [](const testing::TestParamInfo<RigKind>& kind) { return kind.param.name; });

} // namespace
