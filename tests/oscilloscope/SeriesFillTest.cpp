// Filling a series whole from a recorded channel against adding its points one by one, as a
// live sample is added: the same x values, y values (bit for bit) and gaps; series filled
// from one recording keep no x values and stay apart when one of them changes; and the
// points a view of the chart needs are found alike whether x values are kept or not.

#include "OscColumnReduction.h"
#include "OscFieldTable.h"
#include "TOpiekunWykresuOBD.h"
#include "TOscSeriesData.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

/// Bit for bit, so that -0.0 and 0.0 differ.
bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void ExpectSamePoints(const TOscSeriesData& filled, const TOscSeriesData& added) {
    ASSERT_EQ(filled.Count(), added.Count());
    for (std::size_t i = 0; i < added.Count(); ++i) {
        EXPECT_TRUE(SameBits(filled.GetX(i), added.GetX(i))) << i;
        EXPECT_TRUE(SameBits(filled.GetY(i), added.GetY(i)))
            << i << ": " << filled.GetY(i) << " " << added.GetY(i);
        EXPECT_EQ(filled.IsGap(i), added.IsGap(i)) << i;
        EXPECT_TRUE(SameBits(filled.Xs()[i], added.Xs()[i])) << i;
        EXPECT_EQ(filled.Gaps()[i], added.Gaps()[i]) << i;
    }
    EXPECT_THROW((void)filled.GetX(added.Count()), std::out_of_range);
    EXPECT_THROW((void)filled.IsGap(added.Count()), std::out_of_range);
}

/// The chart draws both alike: the same lines, at the same points, at two scales of the view.
void ExpectSameLines(const TOscSeriesData& filled, const TOscSeriesData& added) {
    for (const double width : {2.0, 300.0}) {
        const TOscPlotMapping mapping{-1.0, 10.0, -300.0, 300.0, 0.0, 0.0, width, 100.0};
        TOscPolylines a;
        TOscPolylines b;
        ReduceToColumns(filled, mapping, a);
        ReduceToColumns(added, mapping, b);
        EXPECT_EQ(a.runEnds, b.runEnds);
        ASSERT_EQ(a.points.size(), b.points.size());
        for (std::size_t i = 0; i < a.points.size(); ++i) {
            EXPECT_TRUE(SameBits(a.points[i].x(), b.points[i].x()) &&
                        SameBits(a.points[i].y(), b.points[i].y()))
                << i;
        }
    }
}

/// The x values as read.
std::vector<double> XsOf(const TOscSeriesData& series) {
    const TOscSeriesData::TXs xs = series.Xs();
    std::vector<double> values;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        values.push_back(xs[i]);
    }
    return values;
}

// Values with a negative zero, a negative one that scales to zero, a huge one and a NaN-free
// spread; the scale and offset of a signed trim.
const std::vector<double> kValues = {-0.0, 0.0, -100.0, 4.0, 1e300, -7.5, 0.1, 255.0};
const std::vector<std::uint8_t> kActivity = {1, 0, 2, 1, 1, 0, 1, 1};

TEST(SeriesFill, AFilledChannelHoldsWhatAddingItsPointsOneByOneGives) {
    for (const auto& [scale, offset] : {std::pair{1.0, 0.0}, std::pair{0.025, 2.5}, std::pair{-1.0, 0.0}}) {
        TOscSeriesData filled;
        TOpiekunWykresuOBD keeper;
        keeper.Series = &filled;
        keeper.Scale = scale;
        keeper.Offset = offset;
        TOscSeriesData added;
        for (std::size_t i = 0; i < kValues.size(); ++i) {
            added.Add(static_cast<double>(i), kValues[i] * scale + offset);
        }
        keeper.FillFromDoubles(kValues);
        ExpectSamePoints(filled, added);

        std::vector<std::uint8_t> bytes = {0, 1, 200, 255};
        TOscSeriesData addedBytes;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            addedBytes.Add(static_cast<double>(i), static_cast<double>(bytes[i]) * scale + offset);
        }
        keeper.FillFromBytes(bytes);
        ExpectSamePoints(filled, addedBytes);
        filled.Reserve(8);
        ExpectSamePoints(filled, addedBytes);

        const std::vector<std::uint8_t> byteGate = {1, 0, 1, 3};
        TOscSeriesData gatedBytes;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (byteGate[i] == 1) {
                gatedBytes.Add(static_cast<double>(i), static_cast<double>(bytes[i]) * scale + offset);
            } else {
                gatedBytes.AddGap(static_cast<double>(i), 0.0);
            }
        }
        keeper.FillFromBytesWithActivity(bytes, byteGate);
        ExpectSamePoints(filled, gatedBytes);
        TOscSeriesData appended;
        appended.Append(filled);
        ExpectSamePoints(appended, gatedBytes);

        TOscSeriesData gated;
        for (std::size_t i = 0; i < kValues.size(); ++i) {
            if (kActivity[i] == 1) {
                gated.Add(static_cast<double>(i), kValues[i] * scale + offset);
            } else {
                gated.AddGap(static_cast<double>(i), 0.0);
            }
        }
        keeper.FillFromDoublesWithActivity(kValues, kActivity);
        ExpectSamePoints(filled, gated);
        // A change point by point first gives the series its own scaled copy.
        filled.Reserve(2 * kValues.size());
        ExpectSamePoints(filled, gated);
    }
}

TEST(SeriesFill, AChannelKeptAsTheFileStoresItHoldsWhatItsDecodedValuesGive) {
    // Every kind of field a record stores, each with its extremes.
    const std::vector<std::pair<TOscFieldFormat, std::vector<std::uint8_t>>> cases = {
        {{0, 1, TOscStorage::UInt, 1, TOscWriteRule::HalfUp}, {0, 1, 127, 128, 255}},
        {{0, 1, TOscStorage::Int8, 1, TOscWriteRule::HalfUp}, {0, 1, 127, 128, 255}},
        {{0, 1, TOscStorage::Int8, 0.5, TOscWriteRule::HalfUp}, {0, 0x81, 0x7F}},
        {{0, 2, TOscStorage::UInt, 0.01, TOscWriteRule::HalfUp}, {0, 0, 0xFF, 0xFF, 0x39, 0x30, 1, 0x80}},
        {{0, 4, TOscStorage::UInt, 0.1, TOscWriteRule::HalfUp},
         {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0x80, 7, 0, 0, 0}},
        {{0, 3, TOscStorage::UInt, 0.1, TOscWriteRule::HalfUp}, {0xFF, 0xFF, 0xFF, 1, 2, 3}},
        {{0, 8, TOscStorage::Double, 1, TOscWriteRule::AsIs},
         {0, 0, 0, 0, 0, 0, 0, 0x80, 0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}},
        {{0, 1, TOscStorage::Byte, 1, TOscWriteRule::AsIs}, {0, 1, 2, 255}},
        // Floats kept for doubles: 0.5, -0.0, NaN, 1e-45.
        {{0, 4, TOscStorage::Float, 1, TOscWriteRule::AsIs},
         {0, 0, 0, 0x3F, 0, 0, 0, 0x80, 0, 0, 0xC0, 0x7F, 1, 0, 0, 0}},
    };
    for (const auto& [format, stored] : cases) {
        for (const auto& [scale, offset] :
             {std::pair{1.0, 0.0}, std::pair{0.025, 2.5}, std::pair{-1.0, 0.0}}) {
            SCOPED_TRACE(std::to_string(format.width) + " bytes, kind " +
                         std::to_string(int(format.storage)) + ", scale " + std::to_string(scale));
            const std::size_t count = stored.size() / format.width;
            TOscSeriesData added;
            TOscSeriesData gated;
            const std::vector<std::uint8_t> activity = {1, 0, 3, 1, 1};
            for (std::size_t i = 0; i < count; ++i) {
                const double value = osc::DecodeValue(stored.data() + i * format.width, format);
                added.Add(static_cast<double>(i), value * scale + offset);
                if (activity[i] == 1) {
                    gated.Add(static_cast<double>(i), value * scale + offset);
                } else {
                    gated.AddGap(static_cast<double>(i), 0.0);
                }
            }
            TOscSeriesData filled;
            TOpiekunWykresuOBD keeper;
            keeper.Series = &filled;
            keeper.Scale = scale;
            keeper.Offset = offset;
            keeper.FillFromStored({format, stored});
            ExpectSamePoints(filled, added);
            ExpectSameLines(filled, added);
            EXPECT_EQ(filled.Ys().storedBytes.size(), stored.size()) << "kept as stored, not as doubles";

            keeper.FillFromStoredWithActivity({format, stored}, {activity.begin(), activity.begin() + count});
            ExpectSamePoints(filled, gated);
            ExpectSameLines(filled, gated);
            TOscSeriesData appended;
            appended.Append(filled);
            ExpectSamePoints(appended, gated);
            // A change point by point first gives the series its own scaled copy.
            filled.Add(static_cast<double>(count), 1.5);
            gated.Add(static_cast<double>(count), 1.5);
            ExpectSamePoints(filled, gated);
        }
    }
}

TEST(SeriesFill, AShortGateKeepsThePointsItCoversAndRaises) {
    TOscSeriesData filled;
    TOpiekunWykresuOBD keeper;
    keeper.Series = &filled;
    EXPECT_THROW(keeper.FillFromDoublesWithActivity({1.0, 2.0, 3.0}, {0, 1}), std::out_of_range);
    TOscSeriesData added;
    added.AddGap(0.0, 0.0);
    added.Add(1.0, 2.0);
    ExpectSamePoints(filled, added);
}

TEST(SeriesFill, TheBoundsOfAViewAreFoundAlikeWithAndWithoutKeptXValues) {
    TOscSeriesData filled;
    filled.Assign(std::vector<double>(5, 1.0), {}, 1.0, 0.0);
    TOscSeriesData added;
    for (int i = 0; i < 5; ++i) {
        added.Add(i, 1.0);
    }
    ASSERT_TRUE(filled.Xs().indexed);
    ASSERT_FALSE(added.Xs().indexed);
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    for (const double x : {-1e300, -2.0, -0.5, 0.0, 0.5, 1.0, 2.5, 3.0, 4.0, 4.5, 5.0, 7.0, 1e300, kInfinity,
                           -kInfinity, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(filled.Xs().LowerBound(x), added.Xs().LowerBound(x)) << x;
        EXPECT_EQ(filled.Xs().UpperBound(x), added.Xs().UpperBound(x)) << x;
    }
}

TEST(SeriesFill, SeriesGatedByTheSameFlagsShareTheirGapMarksUntilOneChanges) {
    TOscSeriesData first;
    TOscSeriesData second;
    TOscSeriesData other;
    first.Assign({1.0, 2.0, 3.0}, {0, 1, 0}, 1.0, 0.0);
    second.AssignBytes({4, 5, 6}, {0, 1, 0}, 1.0, 0.0);
    EXPECT_EQ(first.Gaps().data(), second.Gaps().data()) << "one copy of the gap marks";
    other.Assign({1.0, 2.0, 3.0}, {1, 0, 0}, 1.0, 0.0);
    EXPECT_NE(other.Gaps().data(), first.Gaps().data());
    EXPECT_TRUE(other.IsGap(0));

    second.Add(3.0, 7.0);
    EXPECT_EQ(std::vector<std::uint8_t>(first.Gaps().begin(), first.Gaps().end()),
              (std::vector<std::uint8_t>{0, 1, 0}))
        << "a series that changes takes its own copy";
    EXPECT_EQ(std::vector<std::uint8_t>(second.Gaps().begin(), second.Gaps().end()),
              (std::vector<std::uint8_t>{0, 1, 0, 0}));
}

TEST(SeriesFill, ChannelsGatedByOneActivityChannelShareItsGapMarks) {
    TOscSeriesData doubles;
    TOscSeriesData bytes;
    TOscSeriesData other;
    TOpiekunWykresuOBD first;
    TOpiekunWykresuOBD second;
    TOpiekunWykresuOBD third;
    first.Series = &doubles;
    second.Series = &bytes;
    third.Series = &other;
    first.FillFromDoublesWithActivity(kValues, kActivity);
    second.FillFromBytesWithActivity({1, 2, 3, 4, 5, 6, 7, 8}, kActivity);
    third.FillFromDoublesWithActivity(kValues, std::vector<std::uint8_t>(kValues.size(), 1));
    EXPECT_EQ(doubles.Gaps().data(), bytes.Gaps().data()) << "one copy of the gap marks";
    EXPECT_NE(other.Gaps().data(), doubles.Gaps().data());
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.Gaps().begin(), bytes.Gaps().end()),
              (std::vector<std::uint8_t>{0, 1, 1, 0, 0, 1, 0, 0}));
    EXPECT_FALSE(other.IsGap(1));
}

// Flags are compared with the last marks many at a time: a flag that differs anywhere, by any
// value that is not 1, gives the series marks of its own; flags of the same gaps, whatever their
// values, share the marks.
TEST(SeriesFill, FlagsOfOtherGapsAtAnyPlaceGiveOtherMarksAndFlagsOfTheSameGapsShareThem) {
    for (const std::size_t count : {1U, 7U, 8U, 9U, 16U, 23U}) {
        for (std::size_t at = 0; at < count; ++at) {
            for (const std::uint8_t flag : {0, 2, 0x81, 0xFF}) {
                SCOPED_TRACE(testing::Message() << count << " flags, " << int{flag} << " at " << at);
                const std::vector<std::uint8_t> values(count, 7);
                std::vector<std::uint8_t> active(count, 1);
                TOscSeriesData all;
                TOscSeriesData one;
                TOscSeriesData same;
                TOpiekunWykresuOBD keeper;
                keeper.Series = &all;
                keeper.FillFromBytesWithActivity(values, active);
                active[at] = flag;
                keeper.Series = &one;
                keeper.FillFromBytesWithActivity(values, active);
                ASSERT_NE(one.Gaps().data(), all.Gaps().data());
                for (std::size_t i = 0; i < count; ++i) {
                    EXPECT_EQ(one.IsGap(i), i == at) << i;
                }
                active[at] = flag == 0 ? 0x80 : 0;
                keeper.Series = &same;
                keeper.FillFromBytesWithActivity(values, active);
                EXPECT_EQ(same.Gaps().data(), one.Gaps().data());
            }
        }
    }
}

TEST(SeriesFill, RecordedBytesThatAreAllZeroAreTheMarksOfNoGapsUntilTheSeriesChanges) {
    TOscSeriesData plain;
    TOscSeriesData zeros;
    TOscSeriesData flags;
    plain.Assign({1.0, 2.0, 3.0}, {}, 1.0, 0.0);
    zeros.AssignBytes({0, 0, 0}, {}, 0.5, 1.0);
    flags.AssignBytes({0, 1, 0}, {}, 1.0, 0.0);
    EXPECT_EQ(zeros.Ys().storedBytes.data(), plain.Gaps().data()) << "one copy of the zeros";
    EXPECT_NE(flags.Ys().storedBytes.data(), plain.Gaps().data());
    ASSERT_EQ(zeros.Count(), 3u);
    EXPECT_EQ(zeros.GetY(2), 1.0);
    EXPECT_EQ(flags.GetY(1), 1.0);

    zeros.Add(3.0, 4.0);
    EXPECT_EQ((std::vector<double>{zeros.GetY(0), zeros.GetY(3)}), (std::vector<double>{1.0, 4.0}));
    EXPECT_EQ(std::vector<std::uint8_t>(plain.Gaps().begin(), plain.Gaps().end()),
              (std::vector<std::uint8_t>{0, 0, 0}))
        << "the shared zeros were not changed by the series that changed";
}

TEST(SeriesFill, HandingOverPointsKeepsTheLooksAndLeavesNoPoint) {
    TOscSeriesData shown;
    shown.SetActive(false);
    shown.SetColor(0x123456);
    shown.Assign({1.0, 2.0}, {0, 1}, 2.0, 1.0);
    TOscSeriesData kept;
    kept.SetColor(0x654321);
    shown.HandOverPoints(kept);
    EXPECT_EQ(shown.Count(), 0u);
    EXPECT_FALSE(shown.IsActive());
    EXPECT_EQ(shown.GetColor(), 0x123456u);
    ASSERT_EQ(kept.Count(), 2u);
    EXPECT_EQ(kept.GetY(0), 3.0);
    EXPECT_TRUE(kept.IsGap(1));
    EXPECT_EQ(kept.GetColor(), 0x654321u);
}

TEST(SeriesFill, SeriesOfOneRecordingChangeApart) {
    TOscSeriesData first;
    TOscSeriesData second;
    first.Assign({1.0, 2.0, 3.0}, {}, 1.0, 0.0);
    second.Assign({4.0, 5.0, 6.0}, {0, 1, 0}, 1.0, 0.0);
    EXPECT_TRUE(first.Xs().indexed && second.Xs().indexed) << "no x values kept: a point's x is its index";

    first.Add(7.0, 8.0);
    first.ScrollLeft();
    second.Keep(1, 2);
    TOscSeriesData third;
    third.Assign({9.0, 9.0, 9.0}, {}, 1.0, 0.0);

    EXPECT_EQ(XsOf(first), (std::vector<double>{0.0, 1.0, 2.0}));
    EXPECT_EQ((std::vector<double>{first.GetY(0), first.GetY(1), first.GetY(2)}),
              (std::vector<double>{2.0, 3.0, 8.0}));
    EXPECT_EQ(XsOf(second), (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(std::vector<std::uint8_t>(second.Gaps().begin(), second.Gaps().end()),
              (std::vector<std::uint8_t>{1, 0}));
    EXPECT_EQ(XsOf(third), (std::vector<double>{0.0, 1.0, 2.0}))
        << "the x values were not changed by the series that changed";
    EXPECT_FALSE(third.IsGap(1));

    third.Append(second);
    EXPECT_EQ(XsOf(third), (std::vector<double>{0.0, 1.0, 2.0, 1.0, 2.0}));
    EXPECT_TRUE(third.IsGap(3));
    third.Clear();
    EXPECT_EQ(third.Count(), 0u);
    EXPECT_TRUE(third.Xs().empty());
    EXPECT_THROW(third.Assign({1.0}, {0, 0}, 1.0, 0.0), std::invalid_argument);
}

// A live series that scrolls sample after sample, longer than it holds points, has every
// moment the points of the last window: x values from 0, the values and gaps in order; and what
// it hands over, keeps or appends afterwards is those points.
TEST(SeriesFill, ALiveSeriesScrolledThroughManyWindowsHoldsItsLastWindow) {
    constexpr std::size_t kWindow = 40;
    TOscSeriesData live;
    for (std::size_t sample = 0; sample < 1000; ++sample) {
        if (live.Count() > kWindow) {
            live.ScrollLeft();
        }
        const double x = static_cast<double>(live.Count());
        if (sample % 7 == 3) {
            live.AddGap(x, 0.0);
        } else {
            live.Add(x, static_cast<double>(sample));
        }
        if (sample % 97 != 0 && sample != 999) {
            continue;
        }
        ASSERT_EQ(live.Count(), std::min<std::size_t>(sample + 1, kWindow + 1)) << sample;
        const std::size_t first = sample + 1 - live.Count();
        for (std::size_t i = 0; i < live.Count(); ++i) {
            const std::size_t at = first + i;
            EXPECT_EQ(live.GetX(i), static_cast<double>(i)) << sample << " " << i;
            EXPECT_EQ(live.IsGap(i), at % 7 == 3) << sample << " " << i;
            if (at % 7 != 3) {
                EXPECT_EQ(live.GetY(i), static_cast<double>(at)) << sample << " " << i;
                EXPECT_EQ(live.Ys()[i], static_cast<double>(at));
            }
            EXPECT_EQ(live.Gaps()[i], at % 7 == 3 ? 1 : 0);
        }
        EXPECT_THROW((void)live.GetY(live.Count()), std::out_of_range);
    }
    TOscSeriesData appended;
    appended.Append(live);
    TOscSeriesData kept;
    live.HandOverPoints(kept);
    EXPECT_EQ(live.Count(), 0u);
    kept.Keep(1, 3);
    ASSERT_EQ(appended.Count(), kWindow + 1);
    EXPECT_EQ(appended.GetY(kWindow), 999.0);
    EXPECT_EQ(appended.GetY(0), 959.0);
    ASSERT_EQ(kept.Count(), 3u);
    EXPECT_EQ(XsOf(kept), (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(kept.GetY(0), 960.0);
    EXPECT_FALSE(kept.IsGap(1));
    EXPECT_TRUE(kept.IsGap(2)) << "sample 962 is a gap";
}

// A column starts in the narrowest form of its field (a double field's as signed bytes, an
// unsigned field's one byte wide) and widens as its values need (a double field's to floats, or
// to whole numbers of tenths or hundredths, then to doubles), in a later part of the file too,
// each value read before kept as it was: every value comes back as the field gives it, bit for
// bit.
TEST(SeriesFill, AColumnKeptInItsNarrowestFormWidensLosingNothing) {
    const auto fromBits = [](std::uint64_t raw) { return std::bit_cast<double>(raw); };
    const auto doubles = [](const std::vector<double>& values) {
        std::vector<std::uint8_t> stored(values.size() * sizeof(double));
        std::memcpy(stored.data(), values.data(), stored.size());
        return stored;
    };
    const auto numbers = [](const std::vector<std::uint32_t>& values, std::size_t width) {
        std::vector<std::uint8_t> stored;
        for (const std::uint32_t value : values) {
            for (std::size_t b = 0; b < width; ++b) {
                stored.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
            }
        }
        return stored;
    };
    const TOscFieldFormat asDouble{0, sizeof(double), TOscStorage::Double, 1, TOscWriteRule::AsIs};
    const TOscFieldFormat fourBytes{0, 4, TOscStorage::UInt, 0.1, TOscWriteRule::HalfUp};
    const TOscFieldFormat twoBytes{0, 2, TOscStorage::UInt, 0.01, TOscWriteRule::HalfUp};
    struct TPart {
        std::vector<std::uint8_t> stored;
        TOscStorage storage; // the column's form once the part is read
        std::uint8_t width;
    };
    const std::vector<std::pair<TOscFieldFormat, std::vector<TPart>>> cases = {
        // Whole numbers a signed byte holds; then what a float holds exactly but a byte does
        // not (-0.0, a quiet NaN, infinity, the smallest float, 0.5, 128); then what it does
        // not (0.1, a NaN with a payload a float drops, one beyond its range).
        {asDouble,
         {{doubles({0.0, -128.0, 127.0, 5.0}), TOscStorage::Int8, 1},
          {doubles({-0.0, fromBits(0x7FF8000000000000ULL), std::numeric_limits<double>::infinity(),
                    static_cast<double>(std::numeric_limits<float>::denorm_min()), 0.5, 128.0}),
           TOscStorage::Float, 4},
          {doubles({3.0, 0.1, fromBits(0x7FF8000000000001ULL), 1e300}), TOscStorage::Double, 8}}},
        // From bytes straight to doubles: a third, which neither a float nor a number of tenths
        // or hundredths gives back.
        {asDouble,
         {{doubles({1.0, -1.0}), TOscStorage::Int8, 1}, {doubles({1.0 / 3.0, 2.0}), TOscStorage::Double, 8}}},
        // Tenths as a parameter of that resolution records them, as far as 16 bits go; then a
        // number beyond them, and a hundredth: doubles.
        {asDouble,
         {{doubles({1.0, -1.0}), TOscStorage::Int8, 1},
          {doubles({0.1, 2.0, -32768 * 0.1, 32767 * 0.1}), TOscStorage::Int16, 2},
          {doubles({32768 * 0.1, 0.01, 0.1}), TOscStorage::Double, 8}}},
        // Hundredths; then what they do not give back (-0.0, NaN): doubles.
        {asDouble,
         {{doubles({0.0}), TOscStorage::Int8, 1},
          {doubles({0.01, -7 * 0.01, 32767 * 0.01, -32768 * 0.01}), TOscStorage::Int16, 2},
          {doubles({-0.0, std::numeric_limits<double>::quiet_NaN()}), TOscStorage::Double, 8}}},
        {fourBytes,
         {{numbers({0, 255, 7}, 4), TOscStorage::UInt, 1},
          {numbers({256, 65535}, 4), TOscStorage::UInt, 2},
          {numbers({1, 65536, 0xFFFFFFFFU}, 4), TOscStorage::UInt, 4}}},
        {fourBytes, {{numbers({3, 0x01000000U, 2}, 4), TOscStorage::UInt, 4}}},
        {twoBytes,
         {{numbers({9, 255}, 2), TOscStorage::UInt, 1}, {numbers({300, 0}, 2), TOscStorage::UInt, 2}}},
    };
    for (const auto& [format, parts] : cases) {
        SCOPED_TRACE(std::to_string(format.width) + " bytes, kind " + std::to_string(int(format.storage)));
        TOscStoredColumn column{osc::NarrowestColumnFormat(format), {}};
        const TOscBoundField field{format, nullptr, nullptr, &column};
        std::vector<std::uint8_t> all;
        for (const TPart& part : parts) {
            osc::DecodeRecords({&field, 1}, part.stored.data(), part.stored.size() / format.width,
                               format.width);
            EXPECT_EQ(column.format.storage, part.storage);
            EXPECT_EQ(column.format.width, part.width);
            all.insert(all.end(), part.stored.begin(), part.stored.end());
        }
        ASSERT_EQ(column.Count(), all.size() / format.width);
        EXPECT_EQ(column.stored.size(), column.Count() * column.format.width);
        for (std::size_t i = 0; i < column.Count(); ++i) {
            EXPECT_TRUE(SameBits(column.Value(i), osc::DecodeValue(all.data() + i * format.width, format)))
                << "sample " << i << ": " << column.Value(i);
        }
    }
}

} // namespace
