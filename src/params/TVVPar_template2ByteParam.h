#pragma once

#include "TVirtualVarkScalarParam.h"

#include <memory>
#include <string>

/// A little-endian unsigned 16-bit controller number (byte 0 low, byte 1 high) times a
/// resolution. Writes are clamped to the limits and rounded half up; a raw number outside
/// 0 ... 65535 stops at the nearer end instead of wrapping.
class TVVPar_template2ByteParam : public TVirtualVarkScalarParam {
public:
    /// Raises `Exception` for a resolution of 0.
    TVVPar_template2ByteParam(std::shared_ptr<TVVTransmissionCombinedPacket> packet, double min, double max,
                              double resolution);
    ~TVVPar_template2ByteParam() override;

    void SetValueAt(unsigned index, double value) override;
    void StepUp() override;
    void StepDown() override;
    [[nodiscard]] std::string GetClassName() const override;
    void DecodeBytes() override;
    /// Clamps value 0 in place (no event) before writing it back.
    void EncodeValues() override;
    [[nodiscard]] double GetResolution() const override;

    /// Takes min, max and resolution; the next cycle re-decodes the unchanged bytes.
    virtual void CopySettingsFrom(const TVVPar_template2ByteParam& source);
    /// The whole 16-bit raw number, byte 1 x 256 + byte 0.
    [[nodiscard]] std::uint32_t GetFirstByte() const override;
    /// The next cycle re-decodes the unchanged bytes; nothing is sent.
    virtual void SetLimits(double min, double max);
    /// Raises `Exception` for 0. The next cycle re-decodes the unchanged bytes.
    virtual void SetResolution(double resolution);

private:
    void WriteRaw(double value);

    double resolution_;
};
