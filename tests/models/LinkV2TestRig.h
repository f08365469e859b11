#pragma once

// The generation-2 link over the in-memory port: a recording queue with its model and a
// scripted controller logic, a far end that answers by command byte, and small helpers to
// count a packet's outcomes. Expected frames in the tests are written out by hand.

#include "FakeClock.h"
#include "FakeKontrolerVark_v2.h"
#include "PacketOutcomes.h"
#include "InMemoryPort.h"
#include "TAVark_v2.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkTransmissionQueue_v2.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// A hard parameter of given row sizes, written the way a converter writes.
class RigParam : public TVirtualVarkHardParameter {
public:
    RigParam(unsigned byteCount, unsigned bitCount, std::shared_ptr<TVVTransmissionCombinedPacket> packet)
        : TVirtualVarkHardParameter(std::move(packet)) {
        SetRowSizes(byteCount, bitCount);
        SetAvailable(true);
    }
    void DecodeBytes() override {}
    void EncodeValues() override {}

    void WriteByte(unsigned index, std::uint8_t value) {
        BeginWrite();
        Bytes().at(index) = value;
        RequestTransfer();
    }
    void WriteBit(unsigned index, std::uint8_t value) {
        BeginWrite();
        Bits().at(index) = value;
        RequestTransfer();
    }
};

class RigModel : public TAVark_v2 {
public:
    [[nodiscard]] TAKontrolerVark_v2* GetControllerLogic() const override { return logic; }
    [[nodiscard]] bool IsConnected() override { return connected; }
    [[nodiscard]] std::shared_ptr<TVVTransmissionCombinedPacket_v2> GetQueuedLiveDataPacket() const override {
        return liveData;
    }

    TAKontrolerVark_v2* logic = nullptr;
    bool connected = true;
    std::shared_ptr<TVVTransmissionCombinedPacket_v2> liveData;
};

// Remembers the priority of every packet the queue takes from its list.
class RecordingQueue : public TVirtualVarkTransmissionQueue_v2 {
public:
    using TVirtualVarkTransmissionQueue_v2::TVirtualVarkTransmissionQueue_v2;

    [[nodiscard]] bool Accept(const std::shared_ptr<TVirtualVarkTransmissionPacket>& packet,
                              std::uint32_t priority) override {
        taken.emplace_back(packet.get(), priority);
        return TVirtualVarkTransmissionQueue_v2::Accept(packet, priority);
    }
    [[nodiscard]] std::vector<std::uint32_t>
    PrioritiesOf(const TVirtualVarkTransmissionPacket* packet) const {
        std::vector<std::uint32_t> result;
        for (const auto& [which, priority] : taken) {
            if (which == packet) {
                result.push_back(priority);
            }
        }
        return result;
    }

    std::vector<std::pair<const TVirtualVarkTransmissionPacket*, std::uint32_t>> taken;
};

class LinkV2Test : public testing::Test {
protected:
    LinkV2Test() {
        model.logic = &logic;
        queue.SetSocket(channel.get());
        port.SetResponder([this](const TBytes& request) -> std::optional<TBytes> {
            const auto it = answers.find(request.at(1));
            if (it == answers.end()) {
                return std::nullopt;
            }
            return it->second;
        });
    }
    void SetUp() override { ASSERT_TRUE(port.Open()); }

    // A packet of constant bytes, its frame built.
    std::shared_ptr<TVVTransmissionCombinedPacket_v2>
    MakePacket(const TBytes& payload, std::int32_t answerPayload, bool paramCheck = false) {
        auto packet = std::make_shared<TVVTransmissionCombinedPacket_v2>(&queue, 10, paramCheck);
        for (const std::uint8_t byte : payload) {
            packet->AddConstByte(byte);
        }
        packet->SetAnswerPayloadLength(answerPayload);
        packet->FinishRequest();
        return packet;
    }

    // One processing tick: the port moves bytes, then the queue runs.
    void Tick() {
        clock.Advance(20);
        port.OnTimer();
        queue.Process();
    }
    void RunUntilIdle() {
        for (int i = 0; i < 2000 && queue.HasPendingPackets(); ++i) {
            Tick();
        }
        ASSERT_FALSE(queue.HasPendingPackets());
    }
    [[nodiscard]] const std::vector<TBytes>& Wire() const { return port.WrittenFrames(); }

    FakeClock clock;
    InMemoryPort port;
    std::unique_ptr<TVirtualVarkCommPortSocket> channel = port.CreateSocket();
    FakeKontrolerVark_v2 logic;
    RigModel model;
    RecordingQueue queue{&model};
    // The far end's answer to each command byte; commands not listed get no answer.
    std::map<std::uint8_t, TBytes> answers;
};
