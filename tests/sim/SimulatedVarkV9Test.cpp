// The simulated controller answering as generations 9 and 10: the highest injector-type index
// (command 125), the eight-byte characteristics answer, and the limit request of three bytes.

#include "SimulatedVarkV2.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

using S = SimulatedVarkV2;

TEST(SimulatedVarkV9, KnownVectorsOfTheHighestInjectorIndexRead) {
    // F0 + 7D + 00 = 16D: sum 6D.
    const TBytes request{0xF0, 0x7D, 0x00, 0x6D};
    S v8(8);
    EXPECT_FALSE(v8.Understands(request));
    for (const int generation : {9, 10}) {
        S sim(generation);
        ASSERT_TRUE(sim.Understands(request)) << generation;
        sim.SetMaxInjectorIndex(30);
        const std::optional<TBytes> answer = sim.Answer(request);
        ASSERT_TRUE(answer) << generation;
        // 1 + 5 = 6; F0 + 00 + 06 + 7D + 1E = 191: sum 91.
        EXPECT_EQ(*answer, (TBytes{0xF0, 0x00, 0x06, 0x7D, 0x1E, 0x91})) << generation;
    }
}

TEST(SimulatedVarkV9, EightCharacteristicBytesAndTheLimitRequestOfThreeBytes) {
    S v9(9);
    v9.SetInjectorCharacteristics({1, 2, 3, 4, 5, 6, 7, 8});
    const std::optional<TBytes> answer = v9.Answer(S::RequestFrame({0xF0, 118, 0x00}));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, S::AnswerFrame(0xF0, 118, {1, 2, 3, 4, 5, 6, 7, 8}));
    // Generation 8 answers the first five.
    S v8(8);
    v8.SetInjectorCharacteristics({1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(v8.Answer(S::RequestFrame({0xF0, 118, 0x00})), S::AnswerFrame(0xF0, 118, {1, 2, 3, 4, 5}));

    EXPECT_EQ(v9.ImageBytes(0, 2), (TBytes{9, 5}));
    EXPECT_EQ(v9.Image().size(), 1567U);
    EXPECT_EQ(v9.RequestLengthOf({0xF0, 123}), 3U + 3U) << "firmware 9.5 takes the rpm too";
}

} // namespace
