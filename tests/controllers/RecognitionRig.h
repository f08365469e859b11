#pragma once

// What the recognition tests share: a pump that moves the fake clock instead of sleeping, a
// port in memory that remembers its line rate and lets a test act inside its operations, a
// device at the far end that answers each probe by the rate it was written at, and the
// answers of the things that may sit on the line, framed by the simulated controller.

#include "FakeClock.h"
#include "InMemoryPort.h"
#include "SimulatedVarkV2.h"
#include "TAVirtualVarkScalarParam.h"
#include "TModelFactoryTable.h"
#include "TRecognitionPump.h"
#include "TVark_v10.h"
#include "TVark_v2.h"
#include "TVark_v3.h"
#include "TVark_v4.h"
#include "TVark_v5.h"
#include "TVark_v6.h"
#include "TVark_v7.h"
#include "TVark_v8.h"
#include "TVark_v9.h"
#include "TrackedKontrolerVark_v2.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

/// Takes away the logic creators of every generation that `InstallLogicCreators` installed.
inline void UninstallLogicCreators() {
    SetKontrolerVark_v2Creator({});
    SetKontrolerVark_v3Creator({});
    SetKontrolerVark_v4Creator({});
    SetKontrolerVark_v5Creator({});
    SetKontrolerVark_v6Creator({});
    SetKontrolerVark_v7Creator({});
    SetKontrolerVark_v8Creator({});
    SetKontrolerVark_v9Creator({});
    SetKontrolerVark_v10Creator({});
}

namespace recognition {

using Sim = SimulatedVarkV2;

inline const TBytes kFirstProbe = {0xF0, 0x0C, 0x00, 0xFC, 0xAA, 0x0C, 0x00, 0xB6};
inline const TBytes kSecondProbe = {0xAC, 0x00, 0x00, 0x04, 0x00, 0x00, 0xAB, 0x5B};

class FakePump final : public TRecognitionPump {
public:
    explicit FakePump(FakeClock& clock) : clock_(clock) {}
    void Pause(TMillis ms) override {
        pauses.push_back(ms);
        clock_.Advance(ms);
    }
    void ProcessEvents() override {
        ++events;
        clock_.Advance(1);
        if (onEvents) {
            onEvents();
        }
    }

    std::vector<TMillis> pauses;
    int events = 0;
    std::function<void()> onEvents;

private:
    FakeClock& clock_;
};

class ProbePort final : public InMemoryPort {
public:
    bool Open() override {
        ++opens;
        if (onOpen) {
            onOpen();
        }
        return InMemoryPort::Open();
    }
    void SetBaudRate(std::uint32_t rate) override {
        baud = rate;
        InMemoryPort::SetBaudRate(rate);
        if (onBaudRate) {
            onBaudRate(rate);
        }
    }
    std::unique_ptr<TVirtualVarkCommPortSocket> CreateSocket() override {
        ++socketsCreated;
        if (onCreateSocket) {
            onCreateSocket();
        }
        return InMemoryPort::CreateSocket();
    }
    /// With `frozen` set the scheduler never runs: no exchange ever ends.
    void OnTimer() override {
        if (!frozen) {
            InMemoryPort::OnTimer();
        }
    }

    std::uint32_t baud = 0;
    int opens = 0;
    int socketsCreated = 0;
    bool frozen = false;
    std::function<void()> onOpen;
    std::function<void(std::uint32_t)> onBaudRate;
    std::function<void()> onCreateSocket;
};

/// What answers each probe, at the rate the probe is meant for; nothing answers at another.
struct Device {
    std::optional<TBytes> atFirstProbe;
    std::optional<TBytes> atSecondProbe;
};

inline void Connect(ProbePort& port, const Device& device) {
    port.SetAnswerDelay(5);
    port.SetResponder([&port, device](const TBytes& written) -> std::optional<TBytes> {
        if (written == kFirstProbe && port.baud == 9600) {
            return device.atFirstProbe;
        }
        if (written == kSecondProbe && port.baud == 57600) {
            return device.atSecondProbe;
        }
        return std::nullopt;
    });
}

/// A generation-2 controller's settings image reporting this firmware version.
inline TBytes SettingsAnswer(std::uint8_t major, std::uint8_t minor) {
    Sim sim;
    sim.SetImageBytes(0, {major, minor});
    return Sim::AnswerFrame(Sim::kStartByte, 0x0C, sim.Image());
}

/// The bootloader's information: fifteen bytes, the twelfth the number of cylinders.
inline TBytes BootloaderAnswer(std::uint8_t cylinders = 6) {
    TBytes payload = Sim().ImageBytes(Sim::kBootloaderInfoStart, Sim::kBootloaderInfoSize);
    payload.push_back(0);
    payload.at(12) = cylinders;
    return Sim::AnswerFrame(Sim::kStartByte, 0x08, payload);
}

/// A frame of the given total length from a device at address 0xAA.
inline TBytes OtherProtocolAnswer(std::size_t length, std::uint8_t command = 0x0C) {
    return Sim::AnswerFrame(0xAA, command, TBytes(length - 5, 0x33));
}

inline const TBytes kSecondProbeAnswer = {0xAB, 0x00, 0x00};

/// The value of a parameter once the model's cycle has converted what arrived.
inline double Value(TVark_v2& model, int number) {
    model.Process();
    TAVirtualVarkScalarParam* parameter = nullptr;
    if (!model.GetScalarParam(number, parameter) || parameter == nullptr) {
        throw std::runtime_error("no value parameter " + std::to_string(number));
    }
    return parameter->GetValue();
}

/// The offline model: the newest generation built (2), without a port, with factory defaults.
inline void ExpectOfflineModel(TVark_v2& model) {
    EXPECT_EQ(model.GetPort(), nullptr);
    EXPECT_FALSE(model.IsConnected());
    ASSERT_NE(TrackedLogicOf(model), nullptr);
    EXPECT_EQ(TrackedLogicOf(model)->Count("ApplyFactoryDefaults"), 1);
    // The newest generation the factory builds.
    EXPECT_DOUBLE_EQ(Value(model, 41), ModelFactoryTable().back().majorVersion);
    EXPECT_DOUBLE_EQ(Value(model, 1), ModelFactoryTable().back().majorVersion);
    EXPECT_DOUBLE_EQ(Value(model, 42), 0.0);
}

inline TBytes Joined(TBytes first, const TBytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

} // namespace recognition
