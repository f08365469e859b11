#pragma once

#include "TVVPar_template1ByteParam.h"

#include <cstdint>
#include <optional>

/// One controller byte as the divisor of an inverse function: value = resolution / byte +
/// offset (byte 0 stands for a practically infinite value). Values are rounded to a decimal
/// precision, and a step moves the raw byte as far as needed for the shown value to move.
///
/// A precision of 0 (or less) means no rounding. A value at the offset has no raw byte
/// (it would divide by zero): writing it is refused and changes nothing. A value whose raw
/// byte would lie beyond 255 or below 0 is written as 255, the smallest value the byte
/// reaches.
class TVVPar_template1ByteFunkcjaOdwroconaParam : public TVVPar_template1ByteParam {
public:
    /// The precision starts at 0.0 (no rounding).
    TVVPar_template1ByteFunkcjaOdwroconaParam(std::shared_ptr<TVVTransmissionCombinedPacket> packet,
                                              double min, double max, double resolution, double offset);
    ~TVVPar_template1ByteFunkcjaOdwroconaParam() override;

    /// Clamps, rounds to the precision, stores and writes the inverse raw byte; a value at
    /// the offset is refused (after the index check).
    void SetValueAt(unsigned index, double value) override;
    /// A larger value: a smaller raw byte.
    void StepUp() override;
    /// A smaller value: a larger raw byte.
    void StepDown() override;
    [[nodiscard]] std::string GetClassName() const override;
    void DecodeBytes() override;
    /// Clamps value 0 in place (no event) before writing it back.
    void EncodeValues() override;

    /// Moves the raw byte by one or more in the sign's direction (-1 toward 0, +1 toward
    /// 255) until the value changes by at least one precision unit, then writes the
    /// candidate that lands nearest a whole precision step. A direction of 0 does nothing.
    virtual void StepRaw(std::int32_t direction);
    /// Stores the offset only.
    virtual void SetOffset(double offset);
    /// Stores the precision only; 0 or less turns rounding off.
    virtual void SetPrecision(double precision);
    [[nodiscard]] virtual double GetPrecision() const;

private:
    [[nodiscard]] double ValueOfRaw(std::int64_t raw) const;
    [[nodiscard]] double RoundToPrecision(double value) const;
    /// The raw byte (0 ... 255) for a value (0 stands for min); none for a value at the
    /// offset.
    [[nodiscard]] std::optional<std::int64_t> InverseRaw(double value) const;

    double offset_;
    double precision_ = 0.0;
};
