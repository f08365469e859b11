#pragma once

#include "TEncodedRow.h"
#include "TVirtualVarkScalarParam.h"

#include <cstdint>
#include <memory>
#include <string>

/// n controller bytes giving n values, each byte times a resolution plus an offset (byte i
/// belongs to value i), as in the correction maps. A write clamps its value, then
/// re-encodes every byte (half up); a raw number outside 0 ... 255 stops at the nearer end,
/// so the largest value of a map is never sent as its smallest. No steps.
class TVVPar_templateMultiByteWithOffsetParam : public TVirtualVarkScalarParam {
public:
    /// Raises `Exception` for a resolution of 0.
    TVVPar_templateMultiByteWithOffsetParam(std::shared_ptr<TVVTransmissionCombinedPacket> packet,
                                            unsigned count, double offset, double resolution, double min,
                                            double max);
    ~TVVPar_templateMultiByteWithOffsetParam() override;

    void SetValueAt(unsigned index, double value) override;
    /// The value the byte of a write of `value` stands for.
    [[nodiscard]] double HeldValueOf(double value) const override;
    [[nodiscard]] std::string GetClassName() const override;
    void DecodeBytes() override;
    /// Writes every value back into its byte; the values are not clamped.
    void EncodeValues() override;

    /// The next cycle re-decodes the unchanged bytes; nothing is sent.
    virtual void SetLimits(double min, double max);
    /// Resizes the values (kept, new ones 0.0) and the bytes (all set to 0). Neither flag
    /// is set and nothing is sent; a write still pending is taken as confirmed. The same
    /// count changes nothing.
    virtual void SetCount(unsigned count);

private:
    [[nodiscard]] std::uint8_t EncodedByte(unsigned i) const;
    [[nodiscard]] std::int64_t Raw(double value) const;
    void WriteAllBytes();

    double offset_;
    double resolution_;
    unsigned count_;
    TEncodedRow encoded_;
};
