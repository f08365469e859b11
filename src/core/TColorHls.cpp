/*
 * Converts colours between packed red, green and blue bytes and hue, lightness and saturation in
 * whole-number arithmetic, and builds series shades on top of both conversions. Most divisions add
 * half the divisor first, so they round to nearest. Because of this rounding, a colour taken there
 * and back may differ slightly from the original.
 */
#include "TColorHls.h"

#include <algorithm>

namespace {

constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;
// The hue of a grey: hue is meaningless when the saturation is zero.
constexpr int kUndefinedHue = kHlsMax * 2 / 3;

int Red(TColor color) {
    return static_cast<int>(color & 0xFFu);
}
int Green(TColor color) {
    return static_cast<int>((color >> 8) & 0xFFu);
}
int Blue(TColor color) {
    return static_cast<int>((color >> 16) & 0xFFu);
}

// One channel from the two magic values and a hue, on the 0..240 scale.
int HueToChannel(int low, int high, int hue) {
    // Callers shift the hue by a third of the circle either way, so it may arrive between -80 and
    // 320; one turn brings it back into range.
    if (hue < 0) {
        hue += kHlsMax;
    }
    if (hue > kHlsMax) {
        hue -= kHlsMax;
    }
    // The channel climbs over hues 0 to 40, stays high up to 120, falls until 160 and is low for
    // the rest. With low 0 and high 240, hue 20 gives (240 * 20 + 20) / 40 = 120.
    if (hue < kHlsMax / 6) {
        return low + ((high - low) * hue + kHlsMax / 12) / (kHlsMax / 6);
    }
    if (hue < kHlsMax / 2) {
        return high;
    }
    if (hue < kHlsMax * 2 / 3) {
        return low + ((high - low) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    }
    return low;
}

int ToByte(int channel) {
    return std::clamp((channel * kRgbMax + kHlsMax / 2) / kHlsMax, 0, kRgbMax);
}

} // namespace

THlsColor ColorToHls(TColor color) {
    const int r = Red(color);
    const int g = Green(color);
    const int b = Blue(color);
    const int high = std::max({r, g, b});
    const int low = std::min({r, g, b});
    THlsColor hls;
    hls.lightness = ((high + low) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    // Greys leave here with saturation 0, which also keeps the divisions by range below from
    // dividing by zero.
    if (high == low) {
        hls.hue = kUndefinedHue;
        return hls;
    }
    const int range = high - low;
    if (hls.lightness <= kHlsMax / 2) {
        hls.saturation = (range * kHlsMax + (high + low) / 2) / (high + low);
    } else {
        hls.saturation = (range * kHlsMax + (2 * kRgbMax - high - low) / 2) / (2 * kRgbMax - high - low);
    }
    // Each part is the channel's distance below the highest one, from 0 for the highest to 40 for
    // the lowest. Yellow has red and green at 0 and blue at 40, so its hue is 40 - 0 = 40.
    const int redPart = ((high - r) * (kHlsMax / 6) + range / 2) / range;
    const int greenPart = ((high - g) * (kHlsMax / 6) + range / 2) / range;
    const int bluePart = ((high - b) * (kHlsMax / 6) + range / 2) / range;
    if (r == high) {
        hls.hue = bluePart - greenPart;
    } else if (g == high) {
        hls.hue = kHlsMax / 3 + redPart - bluePart;
    } else {
        hls.hue = kHlsMax * 2 / 3 + greenPart - redPart;
    }
    // Red highest with more blue than green goes negative: magenta gives 0 - 40 = -40, which
    // becomes 200.
    if (hls.hue < 0) {
        hls.hue += kHlsMax;
    }
    if (hls.hue > kHlsMax) {
        hls.hue -= kHlsMax;
    }
    return hls;
}

TColor HlsToColor(THlsColor hls) {
    const int hue = std::clamp(hls.hue, 0, kHlsMax);
    const int lightness = std::clamp(hls.lightness, 0, kHlsMax);
    const int saturation = std::clamp(hls.saturation, 0, kHlsMax);
    int r = 0;
    int g = 0;
    int b = 0;
    if (saturation == 0) {
        r = g = b = lightness * kRgbMax / kHlsMax;
    } else {
        // High and low lie evenly about the lightness. Pure red, with lightness 120 and saturation
        // 240, gives high 240 and low 0, and so the bytes 255, 0, 0.
        const int high = lightness <= kHlsMax / 2
                             ? (lightness * (kHlsMax + saturation) + kHlsMax / 2) / kHlsMax
                             : lightness + saturation - (lightness * saturation + kHlsMax / 2) / kHlsMax;
        const int low = 2 * lightness - high;
        r = ToByte(HueToChannel(low, high, hue + kHlsMax / 3));
        g = ToByte(HueToChannel(low, high, hue));
        b = ToByte(HueToChannel(low, high, hue - kHlsMax / 3));
    }
    return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}

std::vector<TColor> LighterShades(TColor color, int count) {
    std::vector<TColor> shades;
    if (count <= 0) {
        return shades;
    }
    shades.reserve(static_cast<std::size_t>(count));
    // The first shade skips the conversion, whose rounding could alter it.
    shades.push_back(color);
    const THlsColor base = ColorToHls(color);
    // Lightness 120 gives a step of 120 / 9 = 13, so the second shade has 133. The cap at white
    // matters only beyond ten shades; a base lighter than 231 gives step 0.
    const int step = (kHlsMax - base.lightness) / 9;
    for (int k = 2; k <= count; ++k) {
        THlsColor shade = base;
        shade.lightness = std::min(kHlsMax, base.lightness + (k - 1) * step);
        shades.push_back(HlsToColor(shade));
    }
    return shades;
}
