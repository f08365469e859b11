#pragma once

#include "TVirtualVarkScalarParam.h"

#include <memory>
#include <string>

/// One unsigned controller byte times a resolution. Writes are clamped to the limits and
/// rounded half up; a raw number outside 0 ... 255 (either side) is sent as 255.
class TVVPar_template1ByteParam : public TVirtualVarkScalarParam {
public:
    /// Raises `Exception` for a resolution of 0.
    TVVPar_template1ByteParam(std::shared_ptr<TVVTransmissionCombinedPacket> packet, double min, double max,
                              double resolution);
    ~TVVPar_template1ByteParam() override;

    /// Clamps, stores, and writes byte 0 from value 0; the next cycle shows the value the
    /// byte stands for.
    void SetValueAt(unsigned index, double value) override;
    void StepUp() override;
    void StepDown() override;
    [[nodiscard]] std::string GetClassName() const override;
    void DecodeBytes() override;
    void EncodeValues() override;
    [[nodiscard]] double GetResolution() const override;

    /// Takes min, max and resolution; the next cycle re-decodes the unchanged byte.
    virtual void CopySettingsFrom(const TVVPar_template1ByteParam& source);
    /// The next cycle re-decodes the unchanged byte; nothing is sent.
    virtual void SetLimits(double min, double max);
    /// Raises `Exception` for 0. The next cycle re-decodes the unchanged byte.
    virtual void SetResolution(double resolution);

private:
    [[nodiscard]] std::uint8_t RawByte(double value) const;

    double resolution_;
};
