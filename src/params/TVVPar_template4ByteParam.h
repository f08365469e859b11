#pragma once

#include "TVirtualVarkScalarParam.h"

#include <memory>
#include <string>

/// A little-endian unsigned 32-bit controller number (byte 0 lowest) times a resolution.
/// Writes are clamped to the limits and truncated; a raw number outside 0 ... 2^32 - 1
/// stops at the nearer end. `GetResolution` stays 1.0; the steps use the resolution.
class TVVPar_template4ByteParam : public TVirtualVarkScalarParam {
public:
    /// Raises `Exception` for a resolution of 0.
    TVVPar_template4ByteParam(std::shared_ptr<TVVTransmissionCombinedPacket> packet, double min, double max,
                              double resolution);
    ~TVVPar_template4ByteParam() override;

    void SetValueAt(unsigned index, double value) override;
    void StepUp() override;
    void StepDown() override;
    [[nodiscard]] std::string GetClassName() const override;
    void DecodeBytes() override;
    /// Clamps value 0 in place (no event) before writing it back.
    void EncodeValues() override;

    /// The next cycle re-decodes the unchanged bytes; nothing is sent.
    virtual void SetLimits(double min, double max);

private:
    void WriteRaw(double value);

    double resolution_;
};
