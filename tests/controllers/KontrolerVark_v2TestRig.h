#pragma once

// Generation-2 models with the real controller logic, answered by the simulated controller on
// the in-memory port, and short ways to reach the logic and the model's objects.

#include "Clock.h"
#include "FakeClock.h"
#include "InMemoryPort.h"
#include "SimulatedVarkV2.h"
#include "TAVirtualVarkScalarParam.h"
#include "TKontrolerVark_v2.h"
#include "TSerializacjaDanych.h"
#include "TVVPar_template1ByteCustomParam.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v2.h"
#include "TVirtualVarkEvent.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkInternalParam.h"
#include "TVirtualVarkTransmissionQueue_v2.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// While alive, generation-2 models create the real controller logic.
class RealLogicCreator {
public:
    RealLogicCreator() { TKontrolerVark_v2::InstallCreator(); }
    ~RealLogicCreator() { SetKontrolerVark_v2Creator({}); }
    RealLogicCreator(const RealLogicCreator&) = delete;
    RealLogicCreator& operator=(const RealLogicCreator&) = delete;
};

// Counts the firings of an event.
struct EventCount {
    int count = 0;
    void Hit() { ++count; }
    void Attach(TVirtualVarkEvent& event) { event.Add(this, &EventCount::Hit); }
};

inline TKontrolerVark_v2& LogicOf(const TVark_v2& model) {
    auto* logic = dynamic_cast<TKontrolerVark_v2*>(model.GetControllerLogic());
    if (logic == nullptr) {
        throw std::runtime_error("the model has no generation-2 controller logic");
    }
    return *logic;
}

// The code table of a parameter as (code, value) pairs, in order.
inline std::vector<std::pair<int, double>> CodesOf(const TVark_v2& model, int number) {
    std::vector<std::int8_t> codes;
    std::vector<double> values;
    dynamic_cast<TVVPar_template1ByteCustomParam&>(*model.GetParamObject(number)).GetCodes(codes, values);
    std::vector<std::pair<int, double>> pairs;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        pairs.emplace_back(codes[i], values[i]);
    }
    return pairs;
}

// Every byte of a stream, which is left at its start.
inline TBytes StreamContent(TSerializacjaDanych& stream) {
    TBytes bytes(static_cast<std::size_t>(stream.GetSize()));
    stream.SetPosition(0);
    stream.ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
    stream.SetPosition(0);
    return bytes;
}

inline TAVirtualVarkScalarParam& ScalarOf(const TVark_v2& model, int number) {
    auto* object = dynamic_cast<TAVirtualVarkScalarParam*>(model.GetParamObject(number));
    if (object == nullptr) {
        throw std::runtime_error("no scalar parameter " + std::to_string(number));
    }
    return *object;
}

// Image offsets of the identity bytes the logic reads.
namespace image {
constexpr std::size_t kBootloaderModel = 21;
constexpr std::size_t kBootloaderType = 22;
constexpr std::size_t kBootloaderBoard = 23;
constexpr std::size_t kCylinderCapability = 24;
constexpr std::size_t kCylindersPerCoil = 339;
constexpr std::size_t kCylinders = 340;
constexpr std::size_t kSwitches = 352; // bit 0x80: petrol injectors switched on the plus side
constexpr std::size_t kLambdaType = 645;
constexpr std::size_t kControlType = 1019;
} // namespace image

// A model on the port, answered by the simulator and connected; none when the port fails.
template <class TModel = TVark_v2>
std::unique_ptr<TVark_v2> ConnectedModel(const std::shared_ptr<InMemoryPort>& port, SimulatedVarkV2& sim) {
    if (!port->Open()) {
        return nullptr;
    }
    port->SetResponder(sim.Responder());
    auto model = std::make_unique<TModel>(port, "");
    model->Initialize(nullptr);
    if (model->Connect()) {
        return nullptr;
    }
    return model;
}

// A model on the in-memory port, the simulator answering, the real logic attached, and the
// steps that move it. The clock (a kind with `Advance`) moves only when a test steps it, or
// also whenever it is read. A later generation of the same protocol gives its model and the
// simulator's generation.
template <class TTestClock, class TModel = TVark_v2, int kGeneration = 2>
class ConnectedV2On : public testing::Test {
protected:
    // Connects the model; the simulator may be prepared before.
    void Connect() {
        model = ConnectedModel<TModel>(port, sim);
        ASSERT_NE(model, nullptr);
    }

    [[nodiscard]] TKontrolerVark_v2& Logic() const { return LogicOf(*model); }
    [[nodiscard]] TAVirtualVarkScalarParam& Par(int number) const { return ScalarOf(*model, number); }
    // Every frame written, without the logic's own register traffic: each write that passes
    // the gate may stamp the information area (a live read, then command 0x3B).
    [[nodiscard]] std::vector<TBytes> Wire() const {
        const std::vector<TBytes>& all = port->WrittenFrames();
        std::vector<TBytes> frames;
        for (std::size_t i = 0; i < all.size(); ++i) {
            const bool registerWrite = all[i].size() > 1 && all[i][1] == 0x3B;
            const bool itsLiveRead = i + 1 < all.size() && all[i + 1].size() > 1 && all[i + 1][1] == 0x3B;
            if (!registerWrite && !itsLiveRead) {
                frames.push_back(all[i]);
            }
        }
        return frames;
    }
    // Every frame written of one command, register traffic included.
    [[nodiscard]] int FramesOfCommand(std::uint8_t command) const {
        int count = 0;
        for (const TBytes& frame : port->WrittenFrames()) {
            count += frame.size() > 1 && frame[1] == command ? 1 : 0;
        }
        return count;
    }

    // One processing tick of the given length.
    void Tick(TMillis ms = 20) {
        clock.Advance(ms);
        port->OnTimer();
        model->Process();
    }
    void Ticks(int n, TMillis ms = 20) {
        for (int i = 0; i < n; ++i) {
            Tick(ms);
        }
    }
    // Ticks until both queues have nothing left to do.
    void RunUntilIdle() {
        for (int i = 0; i < 2000 && (model->GetMainQueue().HasPendingPackets() ||
                                     model->GetSecondQueue().HasPendingPackets());
             ++i) {
            Tick();
        }
        Tick();
    }
    // The settings image read and converted, the queue left idle.
    void ReadImage() {
        (void)model->GetSettingsReadPacket()->Enqueue();
        RunUntilIdle();
    }
    // With writing allowed, sets the values: the last frame on the wire must be `frame` (its
    // sum left out), and the values must come back as they were sent in a new image.
    void ExpectWrittenAs(const std::vector<std::pair<int, double>>& values, const TBytes& frame) {
        Logic().AllowWriting();
        for (const auto& [number, value] : values) {
            Par(number).SetValue(value);
        }
        RunUntilIdle();
        const std::vector<TBytes> wire = Wire();
        ASSERT_FALSE(wire.empty());
        EXPECT_EQ(wire.back(), SimulatedVarkV2::RequestFrame(frame));
        ReadImage();
        for (const auto& [number, value] : values) {
            EXPECT_NEAR(Par(number).GetValue(), value, 1e-9) << number;
        }
    }
    // With writing allowed, sends all settings: the data of every settings-write request the
    // controller heard (between command byte and sum).
    std::vector<TBytes> SendAllSettings() {
        Logic().AllowWriting();
        sim.ClearRequests();
        model->GetControllerLogic()->SendSettings();
        RunUntilIdle();
        std::vector<TBytes> writes;
        for (const TBytes& frame : sim.Requests()) {
            if (frame.size() > 3 && frame[1] == 0x1A) {
                writes.emplace_back(frame.begin() + 2, frame.end() - 1);
            }
        }
        return writes;
    }
    // The record of this connection written (it follows the first image read by about two
    // seconds), the queues idle.
    void RecordConnection() {
        Ticks(12);
        Tick(2100);
        RunUntilIdle();
    }
    // Connected, the image read and the connection recorded.
    void ConnectAndRecord() {
        Connect();
        if (this->HasFatalFailure()) {
            return;
        }
        ReadImage();
        RecordConnection();
    }

    TTestClock clock;
    RealLogicCreator creator;
    SimulatedVarkV2 sim{kGeneration};
    std::shared_ptr<InMemoryPort> port = std::make_shared<InMemoryPort>();
    std::unique_ptr<TVark_v2> model;
};

// Connected, the settings image read and the connection recorded before a test starts; the
// fake clock moves only when a test steps it.
template <class TModel = TVark_v2, int kGeneration = 2>
class ConnectedAndRecorded : public ConnectedV2On<FakeClock, TModel, kGeneration> {
protected:
    void SetUp() override {
        this->Connect();
        if (this->HasFatalFailure()) {
            return;
        }
        this->ReadImage();
        this->RecordConnection();
        this->port->ClearLog();
        this->sim.ClearRequests();
    }
};

class ConnectedV2 : public ConnectedAndRecorded<> {};
