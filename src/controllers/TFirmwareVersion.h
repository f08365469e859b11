#pragma once

/// A controller's firmware version, major.minor, as parameters 41 and 42 give it (whole
/// numbers). The three forms the rules of the later generations use: from a version on,
/// exactly a version, and above a version.
struct TFirmwareVersion {
    int major = 0;
    int minor = 0;

    /// x.y or later: major above x, or major x with minor y or more.
    [[nodiscard]] constexpr bool From(int x, int y) const { return major > x || (major == x && minor >= y); }
    [[nodiscard]] constexpr bool Exactly(int x, int y) const { return major == x && minor == y; }
    /// Later than x.y.
    [[nodiscard]] constexpr bool Above(int x, int y) const { return From(x, y) && !Exactly(x, y); }
};
