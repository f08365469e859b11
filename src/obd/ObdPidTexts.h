#pragma once

#include <cstdint>
#include <string>

// Display texts of the bit-mapped and enumerated mode-01 PIDs, and the number formats of
// the value patterns. Line breaks inside a text are single '\n' characters.

/// The value in a display pattern: "0", "0.0", "0.00" or "0.000" round to 0 to 3 decimals
/// (halves away from zero) and keep their trailing zeros; an empty pattern gives the general
/// form with up to 15 significant digits. No group separators; the decimal separator is the
/// default locale's.
[[nodiscard]] std::string FormatObdPattern(double value, const std::string& pattern);

/// Tests available and tests complete (PIDs 0x01 and 0x41); withMil adds the lamp state first.
[[nodiscard]] std::string ObdMonitorStatusText(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d,
                                               bool withMil);
/// The trouble code that stored the freeze frame ("P0133"); empty when A and B are both 0.
[[nodiscard]] std::string ObdFreezeCodeText(std::uint8_t a, std::uint8_t b);
[[nodiscard]] std::string ObdFuelSystemText(std::uint8_t a);
[[nodiscard]] std::string ObdSecondaryAirText(std::uint8_t a);
/// Oxygen sensors present in two banks of four sensors (PID 0x13).
[[nodiscard]] std::string ObdOxygenTwoBanksText(std::uint8_t a);
/// Oxygen sensors present in four banks of two sensors (PID 0x1D).
[[nodiscard]] std::string ObdOxygenFourBanksText(std::uint8_t a);
[[nodiscard]] std::string ObdStandardText(std::uint8_t a);
[[nodiscard]] std::string ObdPowerTakeOffText(std::uint8_t a);
