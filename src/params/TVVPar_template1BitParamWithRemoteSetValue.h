#pragma once

#include "TVVPar_template1BitParam.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// A flag that, while the controller is connected, shows the state the controller last
/// reported rather than the state the PC last set, and announces a change only when the
/// controller's report changes. It keeps a received copy of its rows and value, which
/// follows every answer, also while a pending write locks the ordinary rows.
///
/// Connected means the owning model's `IsConnected` at the moment of the call; a flag
/// without an owning model counts as disconnected.
class TVVPar_template1BitParamWithRemoteSetValue : public TVVPar_template1BitParam {
public:
    TVVPar_template1BitParamWithRemoteSetValue(std::shared_ptr<TVVTransmissionCombinedPacket> packet,
                                               bool inverted);
    ~TVVPar_template1BitParamWithRemoteSetValue() override;

    /// While connected, the received value; otherwise the value.
    [[nodiscard]] double GetValueAt(unsigned index) const override;
    [[nodiscard]] double GetValue() const override;
    /// Also has the next decode take the received copy over.
    void AttachController(TAVirtualVark* controller) override;
    [[nodiscard]] std::string GetClassName() const override;
    /// Disconnected: decodes as a plain flag and the received value follows. Connected:
    /// decodes and announces only when the controller reported something different.
    void DecodeBytes() override;
    /// Disconnected the received copy waits for nothing; connected, nothing may be waiting.
    [[nodiscard]] bool IsSettled() const override {
        return TVVPar_template1BitParam::IsSettled() && (!IsControllerConnected() || !receivedChanged_);
    }

    void SetByte(unsigned index, std::uint8_t value) override;
    void SetBitFromByte(unsigned index, std::uint8_t source, std::uint8_t mask) override;
    void SetBit(unsigned index, std::uint8_t value) override;

private:
    [[nodiscard]] bool IsControllerConnected() const;

    std::vector<std::uint8_t> receivedBytes_;
    std::vector<std::uint8_t> receivedBits_;
    std::vector<double> receivedValues_;
    bool receivedChanged_ = true;
};
