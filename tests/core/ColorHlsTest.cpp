// Lighter shades of a series colour on the 0..240 hue-lightness-saturation scale.

#include "TColorHls.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr TColor Rgb(int r, int g, int b) {
    return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}

TEST(ColorHls, KnownColoursOnTheScale) {
    const struct {
        TColor color;
        int hue, lightness, saturation;
    } cases[] = {
        {Rgb(255, 0, 0), 0, 120, 240},     {Rgb(0, 255, 0), 80, 120, 240}, {Rgb(0, 0, 255), 160, 120, 240},
        {Rgb(255, 255, 255), 160, 240, 0}, {Rgb(0, 0, 0), 160, 0, 0},      {Rgb(128, 128, 128), 160, 120, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color);
        const THlsColor hls = ColorToHls(c.color);
        EXPECT_EQ(hls.hue, c.hue);
        EXPECT_EQ(hls.lightness, c.lightness);
        EXPECT_EQ(hls.saturation, c.saturation);
        if (c.saturation != 0 || c.lightness == 0 || c.lightness == 240) {
            EXPECT_EQ(HlsToColor(hls), c.color);
        }
    }
}

// Shade k keeps hue and saturation and has the lightness raised by k - 1 truncated steps.
TEST(ColorHls, ShadesRaiseTheLightnessInWholeSteps) {
    const struct {
        const char* name;
        TColor color;
        int step;
    } cases[] = {
        {"a colour", Rgb(200, 40, 40), (240 - 113) / 9},
        {"blue", Rgb(0, 0, 255), 13},
        {"black", Rgb(0, 0, 0), 26},
        {"white", Rgb(255, 255, 255), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TColor> shades = LighterShades(c.color, 8);
        ASSERT_EQ(shades.size(), 8u);
        EXPECT_EQ(shades[0], c.color);
        const THlsColor base = ColorToHls(c.color);
        for (int k = 2; k <= 8; ++k) {
            SCOPED_TRACE(k);
            const THlsColor shade = ColorToHls(shades[static_cast<std::size_t>(k - 1)]);
            // Whole bytes move lightness and hue by one at most; near white a byte holds
            // the saturation only roughly.
            EXPECT_LE(std::abs(shade.lightness - (base.lightness + (k - 1) * c.step)), 1);
            EXPECT_LE(std::abs(shade.saturation - base.saturation), 6);
            if (base.saturation != 0) {
                EXPECT_LE(std::abs(shade.hue - base.hue), 1);
            }
        }
    }
    EXPECT_EQ(LighterShades(Rgb(255, 255, 255), 8), std::vector<TColor>(8, Rgb(255, 255, 255)));
}

} // namespace
