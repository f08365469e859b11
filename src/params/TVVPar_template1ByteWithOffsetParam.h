#pragma once

#include "TVVPar_template1ByteParam.h"

/// One unsigned controller byte times a resolution plus an offset. Writes are clamped to
/// the limits and rounded half to even; a raw number outside 0 ... 255 stops at the nearer
/// end instead of wrapping.
class TVVPar_template1ByteWithOffsetParam : public TVVPar_template1ByteParam {
public:
    TVVPar_template1ByteWithOffsetParam(std::shared_ptr<TVVTransmissionCombinedPacket> packet, double min,
                                        double max, double resolution, double offset);
    ~TVVPar_template1ByteWithOffsetParam() override;

    void SetValueAt(unsigned index, double value) override;
    [[nodiscard]] std::string GetClassName() const override;
    void DecodeBytes() override;
    /// Clamps value 0 in place (no event) before writing it back.
    void EncodeValues() override;

    /// Stores the offset only: the shown value follows at the next decode that something
    /// else causes.
    virtual void SetOffset(double offset);
    [[nodiscard]] double GetOffset() const { return offset_; }

private:
    [[nodiscard]] std::uint8_t RawByte(double value) const;

    double offset_;
};
