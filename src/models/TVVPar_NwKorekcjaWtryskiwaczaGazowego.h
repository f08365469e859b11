#pragma once

#include "TVirtualVarkScalarParam.h"

#include <memory>
#include <string>

/// The correction of one gas injector in percent: one byte centred on 128, each raw step
/// 0.787 %. Decoded values are held to the decode limits (±100 % unless set otherwise);
/// written values to the fixed bounds ±25 %, whatever the limits. `GetMin` and `GetMax`
/// stay 0.0, since the write bounds are fixed.
class TVVPar_NwKorekcjaWtryskiwaczaGazowego : public TVirtualVarkScalarParam {
public:
    static constexpr double kStep = 0.787;
    static constexpr double kWriteLimit = 25.0;

    explicit TVVPar_NwKorekcjaWtryskiwaczaGazowego(std::shared_ptr<TVVTransmissionCombinedPacket> packet);
    ~TVVPar_NwKorekcjaWtryskiwaczaGazowego() override;

    /// Without a packet, or for an index other than 0, does nothing at all. Otherwise
    /// holds the value to ±25, writes the nearest raw step and requests a transfer.
    void SetValueAt(unsigned index, double value) override;
    void SetValue(double value) override;
    /// One raw step (0.787) up or down from value 0.
    void StepUp() override;
    void StepDown() override;
    [[nodiscard]] std::string GetClassName() const override;
    void DecodeBytes() override;
    /// Writes value 0 into byte 0 by the write rounding; no clamping.
    void EncodeValues() override;

    /// Takes effect at the next change of the byte.
    virtual void SetDecodeLimits(double low, double high);

private:
    [[nodiscard]] static std::uint8_t RawByte(double value);

    double decodeLow_ = -100.0;
    double decodeHigh_ = 100.0;
};
