// The simulated controller answering as generation 8: its longer image, the requests it adds,
// and the gas injection-time limit request that its firmware version decides.

#include "SimulatedVarkV2.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

using S = SimulatedVarkV2;
using V8 = SimulatedVarkV8Part;

TEST(SimulatedVarkV8, KnownVectorsOfTheOptionFlagsRead) {
    S v8(8);
    // F0 + 7A + 00 = 16A: sum 6A.
    const TBytes request{0xF0, 0x7A, 0x00, 0x6A};
    ASSERT_TRUE(v8.Understands(request));
    const std::optional<TBytes> answer = v8.Answer(request);
    ASSERT_TRUE(answer);
    // 1 + 5 = 6; F0 + 00 + 06 + 7A + 01 (auto-stop on) = 171: sum 71.
    EXPECT_EQ(*answer, (TBytes{0xF0, 0x00, 0x06, 0x7A, 0x01, 0x71}));
}

TEST(SimulatedVarkV8, LongerMemoryAndRequestsOfItsOwn) {
    S v7(7);
    S v8(8);
    EXPECT_EQ(v8.Image().size(), 1567U);
    EXPECT_EQ(v8.ImageBytes(0, 2), (TBytes{8, 5}));
    EXPECT_EQ(v8.RequestLengthOf({0xF0, 0x1A}), 3U + 1228U);
    EXPECT_EQ(v8.RequestLengthOf({0xF0, 0x02}), 3U + 6U) << "the calibration end carries 194";
    EXPECT_TRUE(v8.Understands(S::RequestFrame({0xF0, 0x0C, 0x01})));
    const TBytes hotStart = S::RequestFrame({0xF0, 117, 0x01});
    EXPECT_FALSE(v7.Understands(hotStart));
    ASSERT_TRUE(v8.Answer(hotStart));
    EXPECT_EQ(v8.ImageByte(V8::kOptionFlags), 0x03);
}

TEST(SimulatedVarkV8, TheLimitRequestFollowsTheFirmware) {
    struct Case {
        std::uint8_t minor;
        std::optional<std::size_t> length;
    };
    for (const Case& c : {Case{5, std::nullopt}, Case{6, 3U + 2U}, Case{7, 3U + 3U}, Case{9, 3U + 3U}}) {
        S v8(8);
        v8.SetImageByte(1, c.minor);
        EXPECT_EQ(v8.RequestLengthOf({0xF0, 123}), c.length) << int{c.minor};
    }
    S v8(8);
    v8.SetImageByte(1, 7);
    ASSERT_TRUE(v8.Answer(S::RequestFrame({0xF0, 123, 60, 45, 30})));
    EXPECT_EQ(v8.ImageBytes(1401, 3), (TBytes{60, 45, 30}));
}

} // namespace
