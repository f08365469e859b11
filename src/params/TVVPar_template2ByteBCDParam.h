#pragma once

#include "TVirtualVarkScalarParam.h"

#include <memory>
#include <string>

/// Two controller bytes as two digit groups, each with its own weight: value = byte 1 x high
/// weight + byte 0 x low weight (an engine speed with weights 1 and 100 keeps the hundreds
/// in byte 1 and the rest in byte 0). Writes are clamped to the limits and both groups are
/// truncated; a group that does not fit its byte stops at 0 or 255.
class TVVPar_template2ByteBCDParam : public TVirtualVarkScalarParam {
public:
    /// Raises `Exception` for a weight of 0.
    TVVPar_template2ByteBCDParam(std::shared_ptr<TVVTransmissionCombinedPacket> packet, double min,
                                 double max, double lowWeight, double highWeight);
    ~TVVPar_template2ByteBCDParam() override;

    void SetValueAt(unsigned index, double value) override;
    /// One low-weight unit up or down.
    void StepUp() override;
    void StepDown() override;
    [[nodiscard]] std::string GetClassName() const override;
    void DecodeBytes() override;
    /// Clamps value 0 itself (no event) before writing it back.
    void EncodeValues() override;

    /// The next cycle re-decodes the unchanged bytes; nothing is sent.
    virtual void SetLimits(double min, double max);

private:
    void WriteGroups(double value);

    double lowWeight_;
    double highWeight_;
};
