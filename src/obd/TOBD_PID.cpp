/*
 * Turns the data bytes of one PID into numbers and display texts, steered by that PID's row in a
 * table. SetPid finds the row and fixes the data length, SetData then fills in the bytes, and the
 * value getters decode them afresh on each call. SetPid has to come first, because its length
 * decides which answers SetData accepts. Without a row the data stay empty and both values are 0.
 */
#include "TOBD_PID.h"

#include "ObdPidTable.h"
#include "ObdPidTexts.h"

#include <cstdio>

namespace {

double RawValue(const ObdScale& scale, std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    switch (scale.raw) {
    case ObdRaw::None:
        return 0.0;
    case ObdRaw::A:
        return a;
    case ObdRaw::AB:
        return 256.0 * a + b;
    case ObdRaw::BA:
        return a + 256.0 * b;
    case ObdRaw::ABSigned:
        // The 16-bit casts carry the sign: a = 0xFF and b = 0xFE join to 0xFFFE, which is read as
        // -2, not 65534.
        return static_cast<std::int16_t>(static_cast<std::uint16_t>((a << 8U) | b));
    case ObdRaw::CD:
        return 256.0 * c + d;
    case ObdRaw::Mask32:
        // Here a is the lowest byte. With d at 0x80 or above the result is negative, and HexMask
        // turns it back into the same 32 bits.
        return static_cast<std::int32_t>(
            static_cast<std::uint32_t>(a) | (static_cast<std::uint32_t>(b) << 8U) |
            (static_cast<std::uint32_t>(c) << 16U) | (static_cast<std::uint32_t>(d) << 24U));
    case ObdRaw::Bit0OfA:
        return TOBD_PID::TestBit(a, 1) ? 1.0 : 0.0;
    case ObdRaw::BOrNone:
        return b;
    }
    return 0.0;
}

double Scaled(const ObdScale& scale, std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    // Returns before the scaling, so that add and offset cannot turn a missing value into a number
    // other than 0.
    if (scale.raw == ObdRaw::None || (scale.raw == ObdRaw::BOrNone && b == 0xFF)) {
        return 0.0;
    }
    // add comes before the factor and offset after it: raw 130 with add -128, mul 100, div 128 and
    // offset 0 gives 1.5625.
    return (RawValue(scale, a, b, c, d) + scale.add) * scale.mul / scale.div + scale.offset;
}

std::string HexMask(double mask) {
    // At least four digits; a negative mask shows all eight of its two's complement.
    char text[16];
    // The mask passes through a signed integer because converting a negative double straight to
    // unsigned is undefined; -1 prints as FFFFFFFF.
    std::snprintf(text, sizeof text, "%04X",
                  static_cast<unsigned>(static_cast<std::uint32_t>(static_cast<std::int32_t>(mask))));
    return text;
}

} // namespace

void TOBD_PID::SetPid(std::uint8_t pid) {
    pid_ = pid;
    frame_ = 0;
    const ObdPidRow* row = FindObdPidRow(pid);
    row_ = row;
    data_.assign(row ? row->bytes : 0U, 0);
    nameEn_ = row ? row->nameEn : "";
    namePl_ = row ? (row->namePl == kAsEnglish ? row->nameEn : row->namePl) : "";
    pattern_ = row ? row->pattern : "";
    unit_ = row ? row->unit : "";
    secondPattern_ = row ? row->secondPattern : "";
    secondUnit_ = row ? row->secondUnit : "";
}

void TOBD_PID::SetData(std::vector<std::uint8_t> data) {
    if (data.size() == data_.size()) {
        data_ = std::move(data);
    }
}

std::uint8_t TOBD_PID::Byte(std::size_t index) const {
    // An index past the data reads as 0, so the getters can ask for four bytes whatever the PID's
    // length.
    return index < data_.size() ? data_[index] : 0;
}

double TOBD_PID::GetValue() const {
    return row_ ? Scaled(row_->first, Byte(0), Byte(1), Byte(2), Byte(3)) : 0.0;
}

double TOBD_PID::GetSecondValue() const {
    return row_ ? Scaled(row_->second, Byte(0), Byte(1), Byte(2), Byte(3)) : 0.0;
}

std::string TOBD_PID::GetValueText() const {
    const std::uint8_t a = Byte(0);
    const std::uint8_t b = Byte(1);
    switch (row_ ? row_->text : ObdText::Pattern) {
    case ObdText::Pattern:
        break;
    case ObdText::TwoValues:
        return FormatObdPattern(GetValue(), pattern_) + "\n" +
               FormatObdPattern(GetSecondValue(), secondPattern_);
    case ObdText::Questionable:
        return FormatObdPattern(GetValue(), pattern_) + " ???";
    case ObdText::HexMask:
        return HexMask(GetValue());
    case ObdText::MonitorWithMil:
        return ObdMonitorStatusText(a, b, Byte(2), Byte(3), true);
    case ObdText::Monitor:
        return ObdMonitorStatusText(a, b, Byte(2), Byte(3), false);
    case ObdText::FreezeCode:
        return ObdFreezeCodeText(a, b);
    case ObdText::FuelSystem:
        return ObdFuelSystemText(a);
    case ObdText::SecondaryAir:
        return ObdSecondaryAirText(a);
    case ObdText::OxygenTwoBanks:
        return ObdOxygenTwoBanksText(a);
    case ObdText::OxygenFourBanks:
        return ObdOxygenFourBanksText(a);
    case ObdText::ObdStandard:
        return ObdStandardText(a);
    case ObdText::PowerTakeOff:
        return ObdPowerTakeOffText(a);
    }
    return FormatObdPattern(GetValue(), pattern_);
}

std::string TOBD_PID::GetUnitsText() const {
    return unit_ + "\n" + secondUnit_;
}

bool TOBD_PID::TestBit(std::uint8_t value, std::uint8_t mask) {
    // mask & (mask - 1) removes the lowest set bit: 0x08 leaves 0 and passes, 0x0C leaves 0x08 and
    // is refused.
    const bool singleBit = mask != 0 && (mask & (mask - 1)) == 0;
    return singleBit && (value & mask) != 0;
}
