#pragma once

#include "TVVAdapterOBDPacket.h"

#include <cstdint>

/// An adapter request for the value of one PID in one freeze frame. The PID's and the frame
/// number's low bytes follow the adapter header; the answer data is the frame byte followed by
/// the PID's value bytes, or the single byte 0x82 when the frame holds no value for the PID.
/// PID and frame number may be set after `FinishRequest`: the frame is rebuilt at each send.
class TVVAdapterOBDPacketPobierzRamkeZamrozona : public TVVAdapterOBDPacket {
public:
    static constexpr std::uint8_t kNoValue = 0x82;

    TVVAdapterOBDPacketPobierzRamkeZamrozona(TVirtualVarkTransmissionQueue* queue, std::uint32_t priority,
                                             bool paramCheck);
    ~TVVAdapterOBDPacketPobierzRamkeZamrozona() override;

    /// The adapter packet's bytes plus the PID and frame bytes.
    [[nodiscard]] std::int32_t GetByteCount() const override;
    void GetPayload(TBytes& out) override;

    /// 0 for no answer data or the no-value answer; otherwise the first byte of the data.
    [[nodiscard]] std::uint8_t GetFrameByte() const;
    /// The answer data after the frame byte; empty when there is at most one byte.
    [[nodiscard]] TBytes GetPidData() const;

    /// Only the low bytes are sent.
    void SetPid(std::uint32_t value) { pid_ = value; }
    void SetFrameNumber(std::uint32_t value) { frameNumber_ = value; }
    [[nodiscard]] std::uint32_t GetPid() const { return pid_; }
    [[nodiscard]] std::uint32_t GetFrameNumber() const { return frameNumber_; }

private:
    std::uint32_t pid_ = 0;
    std::uint32_t frameNumber_ = 0;
};
