#pragma once

#include "TEncodedRow.h"
#include "TVirtualVarkScalarParam.h"

#include <cstdint>
#include <memory>
#include <string>

/// A run of n flags packed eight to a controller byte (bit entry 8k + j is bit j of byte
/// k), each shown as a value: flag x resolution + offset. Answers come in as whole bytes
/// through `SetByte`, which spreads them over the flags; requests take whole bytes through
/// `GetByte`, which packs the flags.
class TVVPar_templateMultiBitWithOffsetParam : public TVirtualVarkScalarParam {
public:
    /// Raises `Exception` for a resolution of 0.
    TVVPar_templateMultiBitWithOffsetParam(std::shared_ptr<TVVTransmissionCombinedPacket> packet,
                                           unsigned count, double offset, double resolution, double min,
                                           double max);
    ~TVVPar_templateMultiBitWithOffsetParam() override;

    /// Clamps and stores value i (std::out_of_range for i >= n), then sets every flag from
    /// its value: 1 when it rounds (half up) to a raw number above 0.5.
    void SetValueAt(unsigned index, double value) override;
    [[nodiscard]] std::string GetClassName() const override;
    void DecodeBytes() override;
    /// Keeps every flag a clean 0 or 1; the values are not consulted (writes encode at once).
    void EncodeValues() override;

    /// The next cycle re-decodes and announces again; nothing is sent.
    virtual void SetLimits(double min, double max);
    /// With another count: n values (existing kept, new 0.0), n flags and ceil(n / 8)
    /// bytes, all cleared. No flag is set and nothing is sent.
    virtual void SetCount(unsigned count);
    /// An answer byte: its bits go to the flags of that byte (bits without a flag are
    /// dropped), then the byte itself is stored.
    void SetByte(unsigned index, std::uint8_t value) override;
    /// A request byte: the flags of that byte, packed; bits past the last flag keep what the
    /// controller last sent.
    [[nodiscard]] std::uint8_t GetByte(unsigned index) const override;

private:
    [[nodiscard]] std::uint8_t EncodedBit(unsigned index) const;
    [[nodiscard]] std::uint8_t PackedByte(unsigned index) const;
    /// Keeps the byte row equal to the flags, so that a saved record holds both alike.
    void PackAllBytes();

    unsigned count_;
    double offset_;
    double resolution_;
    TEncodedRow encoded_;
};
