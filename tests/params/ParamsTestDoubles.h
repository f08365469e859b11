#pragma once

// Small concrete parameters and packets for the tests of the parameter engine. They do
// only what the real converters and frame packets must do at the least, so that the base
// classes can be driven end to end.

#include "TVVTransmissionCombinedPacket.h"
#include "TVirtualVark2DParam.h"
#include "TVirtualVarkCommPortSocket.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkScalarParam.h"
#include "TVirtualVarkTransmissionQueue.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Counts how often an event fired.
struct Counter {
    int count = 0;
    void Hit() { ++count; }
};

// A hard parameter with rows of given sizes that counts its decode and encode calls.
class TestHardParam : public TVirtualVarkHardParameter {
public:
    TestHardParam(unsigned byteCount, unsigned bitCount,
                  std::shared_ptr<TVVTransmissionCombinedPacket> packet = nullptr)
        : TVirtualVarkHardParameter(std::move(packet)) {
        SetRowSizes(byteCount, bitCount);
    }
    void DecodeBytes() override { ++decodes; }
    void EncodeValues() override { ++encodes; }

    // A local write of a byte, as a converter makes it.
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
    [[nodiscard]] bool BytesChangedFlag() const { return IsBytesChanged(); }
    [[nodiscard]] bool ReEncodeFlag() const { return IsReEncode(); }
    void ClearFlags() {
        SetBytesChanged(false);
        SetReEncode(false);
    }

    int decodes = 0;
    int encodes = 0;
};

// The base scalar parameter with n values over m bytes, nothing converted.
class TestScalar : public TVirtualVarkScalarParam {
public:
    TestScalar(unsigned valueCount, unsigned byteCount,
               std::shared_ptr<TVVTransmissionCombinedPacket> packet = nullptr)
        : TVirtualVarkScalarParam(std::move(packet)) {
        Values().assign(valueCount, 0.0);
        SetRowSizes(byteCount, 0);
    }
    [[nodiscard]] bool BytesChangedFlag() const { return IsBytesChanged(); }
};

// A one-byte converter: value = byte x resolution, clamped, raw = floor(v / r + 0.5) capped
// at 255.
class TestByteParam : public TVirtualVarkScalarParam {
public:
    TestByteParam(std::shared_ptr<TVVTransmissionCombinedPacket> packet, double min, double max,
                  double resolution)
        : TVirtualVarkScalarParam(std::move(packet)), resolution_(resolution) {
        Values().assign(1, 0.0);
        SetRowSizes(1, 0);
        SetMin(min);
        SetMax(max);
    }
    void SetValueAt(unsigned index, double value) override {
        const double clamped = std::clamp(value, GetMin(), GetMax());
        Values().at(index) = clamped;
        BeginWrite();
        Bytes()[0] = Raw(clamped);
        RequestTransfer();
    }
    void DecodeBytes() override {
        if (IsBytesChanged()) {
            Values()[0] = Bytes()[0] * resolution_;
        }
        TVirtualVarkScalarParam::DecodeBytes();
    }
    void EncodeValues() override {
        if (IsReEncode()) {
            SetReEncode(false);
            Bytes()[0] = Raw(Values()[0]);
        }
    }
    [[nodiscard]] double GetResolution() const override { return resolution_; }

    // The value lands in the values but not in the bytes, as a converter's own state may.
    void SetValueWithoutBytes(double value) {
        Values()[0] = value;
        SetReEncode(true);
    }

private:
    [[nodiscard]] std::uint8_t Raw(double value) const {
        return static_cast<std::uint8_t>(std::min(255.0, std::floor(value / resolution_ + 0.5)));
    }
    double resolution_;
};

// The base two-series parameter with series of given lengths.
class Test2D : public TVirtualVark2DParam {
public:
    Test2D(unsigned xCount, unsigned yCount) {
        X().assign(xCount, 0.0);
        Y().assign(yCount, 0.0);
        SetRowSizes(xCount + yCount, 0);
    }
    void MarkBytesChanged() { SetBytesChanged(true); }
};

// A frame packet of a test protocol: the payload followed by its 8-bit sum; the answer is
// 0xF0, 0x00, 0x05, the payload's byte 1, and a sum byte. A failed check retries with the
// priority raised by 10 while tries remain.
class TestFramePacket : public TVVTransmissionCombinedPacket {
public:
    using TVVTransmissionCombinedPacket::TVVTransmissionCombinedPacket;

    void Send(TVirtualVarkCommPortSocket* channel) override {
        TBytes request;
        GetPayload(request);
        std::uint8_t sum = 0;
        for (const std::uint8_t byte : request) {
            sum = static_cast<std::uint8_t>(sum + byte);
        }
        request.push_back(sum);
        ++tries;
        if (channel != nullptr) {
            const std::uint8_t command = request.size() > 1 ? request[1] : 0;
            channel->SetRequest(request);
            channel->SetExpectedAnswerLength(5);
            channel->SetAnswerHeader({0xF0, 0x00, 0x05, command});
            channel->Send();
        }
        OnSent.Fire();
    }
    void Abort() override {
        tries = 0;
        OnFailed.Fire();
    }
    void Complete(TVirtualVarkCommPortSocket* channel) override {
        if (channel != nullptr && !channel->HasError() && channel->GetAnswer().size() == 5) {
            tries = 0;
            OnSucceeded.Fire();
            return;
        }
        if (tries < maxTries && GetQueue() != nullptr) {
            switch (GetQueue()->Offer(shared_from_this(), GetPriority() + 10)) {
            case TVirtualVarkTransmissionQueue::TOfferResult::Queued:
            case TVirtualVarkTransmissionQueue::TOfferResult::Acknowledged:
                OnRequeued.Fire();
                return;
            case TVirtualVarkTransmissionQueue::TOfferResult::Rejected:
                tries = 0;
                return;
            case TVirtualVarkTransmissionQueue::TOfferResult::Refused:
                break;
            }
        }
        tries = 0;
        OnFailed.Fire();
    }

    int tries = 0;
    int maxTries = 1;
};

// The far end of the test protocol: answers every well-formed request.
inline std::optional<TBytes> AnswerTestFrame(const TBytes& request) {
    const std::uint8_t command = request.size() > 1 ? request[1] : 0;
    return TBytes{0xF0, 0x00, 0x05, command, static_cast<std::uint8_t>(0xF0 + 0x05 + command)};
}
