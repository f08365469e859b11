#pragma once

#include "TVirtualVarkScalarParam.h"

#include <cstdint>
#include <memory>
#include <string>

/// One controller bit entry shown as 0.0 or 1.0, optionally inverted (the controller's 0
/// means on) and optionally forced: while forced, every write writes the forced value, and
/// a controller state other than the forced one is overwritten the next time the packet
/// builds a request.
class TVVPar_template1BitParam : public TVirtualVarkScalarParam {
public:
    TVVPar_template1BitParam(std::shared_ptr<TVVTransmissionCombinedPacket> packet, bool inverted);
    ~TVVPar_template1BitParam() override;

    /// Only index 0 and exactly 0.0 or 1.0 are taken; anything else changes and sends
    /// nothing.
    void SetValueAt(unsigned index, double value) override;
    [[nodiscard]] std::string GetClassName() const override;
    /// Shows what the controller reports, forced or not.
    void DecodeBytes() override;
    /// While forced and showing another value, writes the forced value and requests a
    /// transfer again.
    void EncodeValues() override;

    /// `SetForcedValue(on, 0)`.
    virtual void SetForcedZero(bool on);
    /// Nothing is written or sent here.
    virtual void SetForcedValue(bool on, std::int8_t value);
    /// The next cycle decodes the unchanged bit entry with the new meaning; nothing is sent.
    virtual void SetInverted(bool inverted);
    /// Every write writes the forced value.
    [[nodiscard]] bool IsForced() const { return forced_; }

private:
    void SetRawFromInverted(bool inverted);
    [[nodiscard]] std::uint8_t RawOf(double value) const;

    bool inverted_ = false;
    std::uint8_t rawForOne_ = 1;
    std::uint8_t rawForZero_ = 0;
    bool forced_ = false;
    std::int32_t forcedValue_ = 0;
};
