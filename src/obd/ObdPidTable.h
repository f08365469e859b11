#pragma once

#include <cstdint>

/// Where a PID's value comes from before it is scaled. A, B, C and D are the data bytes 0 to 3.
enum class ObdRaw {
    None,     ///< no value: always 0
    A,        ///< A
    AB,       ///< 256 × A + B
    BA,       ///< A + 256 × B
    ABSigned, ///< 256 × A + B read as a signed 16-bit number
    CD,       ///< 256 × C + D
    Mask32,   ///< A + B × 2^8 + C × 2^16 + D × 2^24 read as a signed 32-bit number
    Bit0OfA,  ///< bit 0 of A (0 or 1)
    BOrNone,  ///< B, but no value at all (0) when B is 255
};

/// value = (raw + add) × mul / div + offset, computed in that order in double precision.
struct ObdScale {
    ObdRaw raw = ObdRaw::None;
    double add = 0.0;
    double mul = 1.0;
    double div = 1.0;
    double offset = 0.0;
};

/// How a PID's value text is built.
enum class ObdText {
    Pattern,         ///< the first value with the first pattern
    TwoValues,       ///< the first value, a line break, the second value
    Questionable,    ///< the first value, then " ???"
    HexMask,         ///< the 32-bit mask in upper-case hexadecimal
    MonitorWithMil,  ///< monitor status with the MIL piece
    Monitor,         ///< monitor status without the MIL piece
    FreezeCode,      ///< the trouble code that caused the freeze frame
    FuelSystem,      ///< fuel-system state
    SecondaryAir,    ///< commanded secondary-air state
    OxygenTwoBanks,  ///< oxygen sensors present, two banks of four
    OxygenFourBanks, ///< oxygen sensors present, four banks of two
    ObdStandard,     ///< OBD standard the vehicle conforms to
    PowerTakeOff,    ///< auxiliary input (PTO) state
};

/// The Polish name of a row that shows the English one in both languages.
inline constexpr const char* kAsEnglish = nullptr;

/// One mode-01 PID: its data length, names, display patterns, units and decoding.
/// Patterns are "0", "0.0", "0.00", "0.000" or empty (general number form).
struct ObdPidRow {
    std::uint8_t pid;
    std::uint8_t bytes;
    const char* nameEn;
    const char* namePl; ///< kAsEnglish: the English name
    const char* pattern;
    const char* unit;
    ObdScale first;
    ObdText text = ObdText::Pattern;
    const char* secondPattern = "";
    const char* secondUnit = "";
    ObdScale second = {};
};

/// The row of the PID, or nullptr for a PID the table does not list.
[[nodiscard]] const ObdPidRow* FindObdPidRow(std::uint8_t pid);
