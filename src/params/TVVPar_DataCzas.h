#pragma once

#include "TVirtualVarkScalarParam.h"

#include <cstdint>
#include <memory>
#include <string>

/// A date and time as the controller keeps it in 7 binary bytes: the year as a
/// little-endian 16-bit number, then month, day, hour, minute and second, one byte each.
/// Seen as six values: 0 year, 1 month, 2 day, 3 hour, 4 minute, 5 second.
///
/// The controller logic writes a date one field at a time, so each write is checked on
/// its own: a field whose rounded value lies outside its range (year 0 to 10000, month 1
/// to 12, day 1 to 31, hour 0 to 23, minute and second 0 to 59) is refused and nothing is
/// sent. Zero is always taken, because a cleared area holds zeros and is cleared and
/// refilled field by field. What the controller itself sent is never judged here, so a
/// corrupt area can still be cleared or overwritten.
class TVVPar_DataCzas : public TVirtualVarkScalarParam {
public:
    explicit TVVPar_DataCzas(std::shared_ptr<TVVTransmissionCombinedPacket> packet);
    ~TVVPar_DataCzas() override;

    /// Stores field index (0 ... 5), writes all seven bytes from the six values and asks the
    /// packet to send. A field out of its range is refused silently: the value stays and
    /// nothing is sent. Indexes above 5 do nothing.
    void SetValueAt(unsigned index, double value) override;
    [[nodiscard]] std::string GetClassName() const override;
    void DecodeBytes() override;
    void EncodeValues() override;

    [[nodiscard]] virtual int GetYear() const;
    [[nodiscard]] virtual int GetMonth() const;
    [[nodiscard]] virtual int GetDay() const;
    [[nodiscard]] virtual int GetHour() const;
    [[nodiscard]] virtual int GetMinute() const;
    [[nodiscard]] virtual int GetSecond() const;
    virtual void SetYear(std::uint32_t value);
    virtual void SetMonth(std::uint32_t value);
    virtual void SetDay(std::uint32_t value);
    virtual void SetHour(std::uint32_t value);
    virtual void SetMinute(std::uint32_t value);
    virtual void SetSecond(std::uint32_t value);

    /// Date fields (values 0 ... 5) and the bytes they fill (0 ... 6).
    static constexpr unsigned kDateValueCount = 6;
    static constexpr unsigned kDateByteCount = 7;

protected:
    /// The rounding of every field: the integer part of x + 0.5.
    [[nodiscard]] static double RoundField(double value);
    /// The low 8 bits of a rounded field.
    [[nodiscard]] static std::uint8_t FieldByte(double rounded);
    /// Whether field index may be written with value (see the class comment).
    [[nodiscard]] static bool IsFieldAccepted(unsigned index, double value);
    /// Bytes 0 ... 6 from values 0 ... 5.
    void EncodeDateBytes();
    /// Values 0 ... 5 from bytes 0 ... 6.
    void DecodeDateBytes();

private:
    [[nodiscard]] int FieldAsInt(unsigned index) const;
};
