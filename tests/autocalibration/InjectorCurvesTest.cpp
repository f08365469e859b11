// The built-in calibration curves of the injector types.

#include "TCharakterystykiKalibracyjneWtryskiwaczy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

using V = std::vector<double>;

TEST(InjectorCurves, TypesWithoutACurveGiveFalseAndEmptyLists) {
    const TCharakterystykiKalibracyjneWtryskiwaczy curves;
    // Gaps between the types that have a curve, then the first number past them and the largest
    // possible one. The loop adds 0 to 10.
    std::vector<std::uint32_t> none = {12, 14, 16, 17, 20, 27, 36, std::numeric_limits<std::uint32_t>::max()};
    for (std::uint32_t type = 0; type <= 10; ++type) {
        none.push_back(type);
    }
    for (const std::uint32_t type : none) {
        EXPECT_FALSE(curves.HasCharacteristic(type)) << type;
        EXPECT_TRUE(curves.GetX(type).empty()) << type;
        EXPECT_TRUE(curves.GetY(type).empty()) << type;
    }
}

TEST(InjectorCurves, EveryCurveRunsFromZeroTo25_5WithMatchingListsInRange) {
    const TCharakterystykiKalibracyjneWtryskiwaczy curves;
    int count = 0;
    for (std::uint32_t type = 11; type <= 35; ++type) {
        if (!curves.HasCharacteristic(type)) {
            continue;
        }
        ++count;
        const V x = curves.GetX(type);
        const V y = curves.GetY(type);
        // These are assertions because the checks below index both lists and read y[0] and y[1],
        // which a short list would not have.
        ASSERT_EQ(x.size(), y.size()) << type;
        ASSERT_GE(x.size(), 5u) << type;
        ASSERT_LE(x.size(), 9u) << type;
        EXPECT_EQ(x.front(), 0.0) << type;
        // 25.5 is the longest time a byte in tenths of a millisecond can hold, so a curve covers
        // the whole range.
        EXPECT_EQ(x.back(), 25.5) << type;
        for (std::size_t i = 1; i < x.size(); ++i) {
            // Strictly rising, since two equal times would leave a segment of no width to
            // interpolate over.
            EXPECT_LT(x[i - 1], x[i]) << type;
        }
        for (const double value : y) {
            EXPECT_GE(value, 0.97) << type;
            EXPECT_LE(value, 1.7) << type;
        }
        // Every curve but type 33 starts flat.
        EXPECT_EQ(y[0] == y[1], type != 33) << type;
    }
    // 11 to 35 are 25 types, less the six without a curve: 12, 14, 16, 17, 20 and 27. The count
    // also shows that the loop did not skip everything.
    EXPECT_EQ(count, 19);
}

TEST(InjectorCurves, SharedAndDistinctLists) {
    const TCharakterystykiKalibracyjneWtryskiwaczy curves;
    EXPECT_EQ(curves.GetX(11), (V{0.0, 2.4, 3.2, 4.8, 5.9, 8.2, 10.6, 15.0, 25.5}));
    EXPECT_EQ(curves.GetY(11), (V{1.11, 1.11, 1.12, 1.18, 1.19, 1.19, 1.15, 1.09, 1.06}));
    EXPECT_EQ(curves.GetX(25).size(), 5u);
    EXPECT_EQ(curves.GetX(26).size(), 9u);

    EXPECT_EQ(curves.GetX(23), curves.GetX(30));
    EXPECT_EQ(curves.GetY(23), curves.GetY(30));
    EXPECT_EQ(curves.GetY(30), (V{1.2, 1.2, 1.19, 1.13, 1.09, 1.09, 1.09}));

    EXPECT_EQ(curves.GetX(31), curves.GetX(32));
    EXPECT_EQ(curves.GetX(32), curves.GetX(33));
    EXPECT_NE(curves.GetY(31), curves.GetY(32));
    EXPECT_NE(curves.GetY(32), curves.GetY(33));
    EXPECT_NE(curves.GetY(31), curves.GetY(33));
    EXPECT_EQ(curves.GetY(33)[0], 1.48);
    EXPECT_EQ(curves.GetY(33)[1], 1.49);

    // No other two types share a list.
    const auto sameX = [](std::uint32_t a, std::uint32_t b) {
        // The loops keep a below b, so the second half matches just 31 with 32, 31 with 33 and 32
        // with 33.
        return (a == 23 && b == 30) || (a >= 31 && b <= 33);
    };
    for (std::uint32_t a = 11; a <= 35; ++a) {
        // A type without a curve ends the inner loop at once. Its empty lists would equal those of
        // another such type and look shared.
        for (std::uint32_t b = a + 1; b <= 35 && curves.HasCharacteristic(a); ++b) {
            if (curves.HasCharacteristic(b)) {
                EXPECT_EQ(curves.GetX(a) == curves.GetX(b), sameX(a, b)) << a << " " << b;
                // Types 31 to 33 share their times but not their multipliers, so only 23 and 30
                // may match here.
                EXPECT_EQ(curves.GetY(a) == curves.GetY(b), a == 23 && b == 30) << a << " " << b;
            }
        }
    }
}

// Changes one returned list and asks again: the second call must still give 2.5, or one caller
// could alter the curve for the next.
TEST(InjectorCurves, AReturnedListIsTheCallersOwn) {
    const TCharakterystykiKalibracyjneWtryskiwaczy curves;
    V x = curves.GetX(13);
    x[1] = 99.0;
    EXPECT_EQ(curves.GetX(13)[1], 2.5);
}

} // namespace
