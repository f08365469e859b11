/*
 * Turns the data bytes of status PIDs into readable text, and numbers into pattern-formatted text.
 * The functions keep no state between calls, so their order does not matter. Flag bytes are read
 * through Bit, with bit 0 as the lowest bit, and the local helpers reduce them to one chosen text
 * or to a row of sensor marks. Input that matches no text gives an empty string or a bare label
 * instead of an error.
 */
#include "ObdPidTexts.h"

#include "TOBD_PID.h"
#include "TextSubstitution.h"

#include <QLocale>
#include <QString>

#include <array>
#include <cstddef>

namespace {

// The mask is narrowed to 8 bits, so bit must lie in 0 to 7; bit 8 would give the mask 0.
bool Bit(std::uint8_t value, int bit) {
    return TOBD_PID::TestBit(value, static_cast<std::uint8_t>(1U << bit));
}

// The text of the highest set bit among the first texts.size() bits; empty when none is set.
template <std::size_t N>
std::string HighestSetBitText(std::uint8_t a, const std::array<const char*, N>& texts) {
    std::string text;
    // The loop does not stop at a match, so a higher set bit replaces the text of a lower one:
    // 0x06 has bits 1 and 2 set and yields texts[2]. Bits from N upwards are ignored.
    for (std::size_t bit = 0; bit < N; ++bit) {
        if (Bit(a, static_cast<int>(bit))) {
            text = texts[bit];
        }
    }
    return text;
}

// The index is the bit number in B: bits 0 to 3 for availability and, shifted by 4, bits 4 to 7
// for completion. Reordering the entries would mislabel both lists.
constexpr std::array<const char*, 4> kContinuousTests = {"Misfire,", "Fuel System,", "Components,",
                                                         "Reserved,"};
// Entry i belongs to bit i of C (available) and to bit i of D (complete).
constexpr std::array<const char*, 8> kNonContinuousTests = {
    "Catalyst,",        "Heated Catalyst,", "Evaporative System,",   "Secondary Air System,",
    "A/C Refrigerant,", "Oxygen Sensor,",   "Oxygen Sensor Heater,", "EGR System "};

// Sensors are numbered from 1 within the range, whatever firstBit is: with firstBit 4 and count 4,
// 0x30 gives "S1S2".
std::string SensorMarks(std::uint8_t a, int firstBit, int count) {
    std::string marks;
    for (int sensor = 0; sensor < count; ++sensor) {
        if (Bit(a, firstBit + sensor)) {
            marks += "S" + std::to_string(sensor + 1);
        }
    }
    return marks;
}

} // namespace

std::string FormatObdPattern(double value, const std::string& pattern) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    if (pattern.empty()) {
        return locale.toString(value, 'g', 15).toStdString();
    }
    const std::string::size_type point = pattern.find('.');
    // For "0.00" the size is 4 and the point is at 1, which leaves 4 - 1 - 1 = 2 decimals.
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(pattern.size() - point - 1);
    // The shortest form, padded back to the pattern's number of decimals.
    QString text = QString::fromStdString(FormatDecimal(value, decimals));
    // With two decimals, "12.5" has one digit after the separator and gains one zero, while "12"
    // first gains the separator and then two zeros. The search relies on FormatDecimal writing
    // this locale's separator.
    if (decimals > 0) {
        const qsizetype at = text.indexOf(locale.decimalPoint());
        qsizetype shown = 0;
        if (at < 0) {
            text += locale.decimalPoint();
        } else {
            shown = text.size() - at - locale.decimalPoint().size();
        }
        for (; shown < decimals; ++shown) {
            text += locale.zeroDigit();
        }
    }
    return text.toStdString();
}

std::string ObdMonitorStatusText(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d,
                                 bool withMil) {
    std::string text;
    if (withMil) {
        text = Bit(a, 7) ? "MIL=1 " : "MIL=0 ";
    }
    text += "Tests avaible: ";
    for (std::size_t i = 0; i < kContinuousTests.size(); ++i) {
        if (Bit(b, static_cast<int>(i))) {
            text += kContinuousTests[i];
        }
    }
    for (std::size_t i = 0; i < kNonContinuousTests.size(); ++i) {
        if (Bit(c, static_cast<int>(i))) {
            text += kNonContinuousTests[i];
        }
    }
    // A clear bit means complete, whether or not the test is available.
    text += "\nTests complete: ";
    // With B = 0x17 the first list names three tests, and this one omits Misfire because bit 4 is
    // set. The other three entries appear, Reserved included.
    for (std::size_t i = 0; i < kContinuousTests.size(); ++i) {
        if (!Bit(b, static_cast<int>(i) + 4)) {
            text += kContinuousTests[i];
        }
    }
    for (std::size_t i = 0; i < kNonContinuousTests.size(); ++i) {
        if (!Bit(d, static_cast<int>(i))) {
            text += kNonContinuousTests[i];
        }
    }
    return text;
}

std::string ObdFreezeCodeText(std::uint8_t a, std::uint8_t b) {
    if (a == 0 && b == 0) {
        return {};
    }
    static constexpr char kLetters[] = {'P', 'C', 'B', 'U'};
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The top two bits pick the letter and the other 14 give four digits: A = 0xC1, B = 0x23
    // splits into system 3 and number 1, which reads "U0123". The first digit cannot exceed 3, as
    // number has six bits.
    const unsigned system = a >> 6U;
    const unsigned number = a & 0x3FU;
    return {kLetters[system], kHex[number >> 4U], kHex[number & 0xFU], kHex[b >> 4U], kHex[b & 0xFU]};
}

std::string ObdFuelSystemText(std::uint8_t a) {
    static constexpr std::array<const char*, 5> kTexts = {
        "Open Loop due to insufficient engine temperature",
        "Closed Loop, using oxygen sensor feedback to determine fuel mix",
        "Open Loop due to engine load OR fuel cut due to deacceleration",
        "Open Loop due to system failure",
        "Closed Loop,using at least 1 oxygen sensor but there is fault in feedback",
    };
    return HighestSetBitText(a, kTexts);
}

std::string ObdSecondaryAirText(std::uint8_t a) {
    static constexpr std::array<const char*, 3> kTexts = {
        "Upstream of catalytic converter",
        "Downstream of catalytic converter",
        "From the outside atmosphere or off",
    };
    return HighestSetBitText(a, kTexts);
}

// 0x13 has bits 0, 1 and 4 set and gives "Bank1: S1S2" and "Bank2: S1". A bank without sensors
// keeps its label.
std::string ObdOxygenTwoBanksText(std::uint8_t a) {
    return "Bank1: " + SensorMarks(a, 0, 4) + "\nBank2: " + SensorMarks(a, 4, 4);
}

std::string ObdOxygenFourBanksText(std::uint8_t a) {
    std::string text;
    for (int bank = 0; bank < 4; ++bank) {
        // The same 0x13 reads differently here: bits 0 and 1 are bank 1, bit 4 is the first sensor
        // of bank 3, and banks 2 and 4 stay empty.
        text +=
            (bank == 0 ? "Bank" : "\nBank") + std::to_string(bank + 1) + ": " + SensorMarks(a, 2 * bank, 2);
    }
    return text;
}

std::string ObdStandardText(std::uint8_t a) {
    static constexpr std::array<const char*, 13> kTexts = {
        "OBD-II as defined by the CARB",
        "OBD as defined by the EPA",
        "OBD and OBD-II",
        "OBD-I",
        "Not meant to comply with any OBD standard",
        "EOBD (Europe)",
        "EOBD and OBD-II",
        "EOBD and OBD",
        "EOBD, OBD and OBD II",
        "JOBD (Japan)",
        "JOBD and OBD II",
        "JOBD and EOBD",
        "JOBD, EOBD, and OBD II",
    };
    // Codes start at 1, so 6 picks index 5, "EOBD (Europe)". Testing first keeps 0 from wrapping
    // to a huge unsigned index.
    if (a < 1 || a > kTexts.size()) {
        return {};
    }
    return kTexts[a - 1U];
}

std::string ObdPowerTakeOffText(std::uint8_t a) {
    return std::string("Power Take Off (PTO) status") + (Bit(a, 0) ? "=1 (active)" : "=0 (not active)");
}
