#pragma once

#include <cstdint>
#include <vector>

/// A colour as the charts keep it: red in bits 0-7, green in bits 8-15, blue in bits 16-23.
/// The chart adapters convert to the toolkit's colour type at their edge.
using TColor = std::uint32_t;

/// Hue, lightness and saturation, each on the scale 0..240 (white has lightness 240).
struct THlsColor {
    int hue = 0;
    int lightness = 0;
    int saturation = 0;
};

[[nodiscard]] THlsColor ColorToHls(TColor color);
/// Values outside 0..240 are clamped.
[[nodiscard]] TColor HlsToColor(THlsColor hls);

/// Lighter shades of one colour for a group of series: shade 1 is the colour itself, shade k
/// keeps its hue and saturation with the lightness raised by k - 1 whole steps of
/// (white's lightness - the colour's) / 9, the step truncated to a whole number.
[[nodiscard]] std::vector<TColor> LighterShades(TColor color, int count);
