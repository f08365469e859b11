#pragma once

// The rounding rules and range guards shared by the byte and bit converters. Every
// double-to-integer step of a converter goes through RawInRange, so no value (huge, infinite
// or not a number) ever reaches an undefined conversion, and a raw number that does not fit
// its bytes stops at the nearest end of their range instead of wrapping.

#include "Exception.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace TVVParRounding {

/// floor(x + 0.5).
inline double HalfUp(double x) {
    return std::floor(x + 0.5);
}

/// The nearest integer, a tie going to the even one (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
inline double HalfEven(double x) {
    const double down = std::floor(x);
    const double diff = x - down;
    if (diff < 0.5) {
        return down;
    }
    if (diff > 0.5) {
        return down + 1.0;
    }
    return std::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
}

/// The integer part, toward zero.
inline double Truncate(double x) {
    return std::trunc(x);
}

/// The integer part of x + 0.5, toward zero.
inline double HalfUpTruncated(double x) {
    return std::trunc(x + 0.5);
}

/// A value below min, or one that is not a number, becomes min; then one above max becomes max.
inline double ClampToLimits(double value, double min, double max) {
    if (std::isnan(value) || value < min) {
        value = min;
    }
    if (value > max) {
        value = max;
    }
    return value;
}

/// A whole raw number (already rounded) held to [low, high]; not a number gives low.
inline std::int64_t RawInRange(double raw, std::int64_t low, std::int64_t high) {
    if (std::isnan(raw) || raw <= static_cast<double>(low)) {
        return low;
    }
    if (raw >= static_cast<double>(high)) {
        return high;
    }
    return static_cast<std::int64_t>(raw);
}

/// The low 8 bits (two's complement for negative numbers).
inline std::uint8_t LowByte(std::int64_t raw) {
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(raw) & 0xFFu);
}

/// A scale of 0 (or one that is not a finite number) would divide by zero on every write.
inline void CheckResolution(double resolution, const char* className) {
    if (resolution == 0.0 || !std::isfinite(resolution)) {
        throw Exception(std::string("Error! ") + className + ": resolution " + std::to_string(resolution) +
                        " cannot scale a raw number");
    }
}

} // namespace TVVParRounding
