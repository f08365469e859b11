#pragma once

#include "TEncodedRow.h"
#include "TVirtualVarkScalarParam.h"

#include <cstdint>
#include <memory>
#include <string>

/// n controller bytes giving n values, each byte times a resolution (byte i belongs to
/// value i). A write clamps its value, then re-encodes every byte (half up); a raw number
/// outside 0 ... 255 stops at the nearer end instead of wrapping. No steps.
class TVVPar_templateMultiByteParam : public TVirtualVarkScalarParam {
public:
    /// Raises `Exception` for a resolution of 0.
    TVVPar_templateMultiByteParam(std::shared_ptr<TVVTransmissionCombinedPacket> packet, unsigned count,
                                  double resolution, double min, double max);
    ~TVVPar_templateMultiByteParam() override;

    void SetValueAt(unsigned index, double value) override;
    [[nodiscard]] std::string GetClassName() const override;
    void DecodeBytes() override;
    /// Writes every value back into its byte; the values are not clamped.
    void EncodeValues() override;

    /// The next cycle re-decodes the unchanged bytes; nothing is sent.
    virtual void SetLimits(double min, double max);

private:
    [[nodiscard]] std::uint8_t EncodedByte(unsigned i) const;
    void WriteAllBytes();

    double resolution_;
    unsigned count_;
    TEncodedRow encoded_;
};
