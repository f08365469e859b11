#pragma once

#include "TVirtualVarkScalarParam.h"

#include <memory>
#include <string>

/// n controller bit entries forming an unsigned number (entry 0 least significant), shown
/// as offset + resolution x number. Writes are clamped to the limits and rounded half to
/// even; a number that needs more than n bits stops at the largest one the bits carry.
class TVVPar_templateMultiBitValueParam : public TVirtualVarkScalarParam {
public:
    /// Raises `Exception` for a resolution of 0.
    TVVPar_templateMultiBitValueParam(std::shared_ptr<TVVTransmissionCombinedPacket> packet,
                                      unsigned bitCount, double min, double max, double resolution,
                                      double offset);
    ~TVVPar_templateMultiBitValueParam() override;

    void SetValueAt(unsigned index, double value) override;
    void StepUp() override;
    void StepDown() override;
    [[nodiscard]] std::string GetClassName() const override;
    void DecodeBytes() override;
    /// Spreads value 0 over the bits again; the value is not clamped.
    void EncodeValues() override;
    [[nodiscard]] double GetResolution() const override;

    /// The next cycle re-decodes the unchanged bits; nothing is sent.
    virtual void SetLimits(double min, double max);
    /// Raises `Exception` for 0. The next cycle re-decodes the unchanged bits.
    virtual void SetResolution(double resolution);
    /// The next cycle re-decodes the unchanged bits.
    virtual void SetOffset(double offset);

private:
    void SpreadOverBits(double value);

    unsigned bitCount_;
    double resolution_;
    double offset_;
};
