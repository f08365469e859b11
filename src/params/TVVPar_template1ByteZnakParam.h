#pragma once

#include "TVirtualVarkScalarParam.h"

#include <memory>
#include <string>

/// One signed controller byte (-128 ... 127) times a resolution. Writes are clamped to the
/// limits and rounded half to even; a raw number outside the signed byte stops at the
/// nearer end instead of wrapping. `GetResolution` stays 1.0; the steps use the resolution.
class TVVPar_template1ByteZnakParam : public TVirtualVarkScalarParam {
public:
    /// Raises `Exception` for a resolution of 0.
    TVVPar_template1ByteZnakParam(std::shared_ptr<TVVTransmissionCombinedPacket> packet, double min,
                                  double max, double resolution);
    ~TVVPar_template1ByteZnakParam() override;

    void SetValueAt(unsigned index, double value) override;
    void StepUp() override;
    void StepDown() override;
    [[nodiscard]] std::string GetClassName() const override;
    void DecodeBytes() override;
    /// Clamps value 0 in place (no event) before writing it back.
    void EncodeValues() override;

    /// The next cycle re-decodes the unchanged byte; nothing is sent.
    virtual void SetLimits(double min, double max);

private:
    [[nodiscard]] std::uint8_t RawByte(double value) const;

    double resolution_;
};
