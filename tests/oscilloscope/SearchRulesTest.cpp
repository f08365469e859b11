// The search's rules: the tolerance of the operators, how the conditions combine, the
// stretches listed, the signals offered and how a signal's number is entered.

#include "LiveOscRig.h"
#include "OscSearch.h"
#include "TOscyloskopCore.h"
#include "TOpiekunWykresu.h"
#include "TVark_v4.h"

#include <gtest/gtest.h>

namespace {

using namespace oscsearch;

// The tolerance lies between 0.000005 and 0.00002: a value closer than that counts as equal and
// therefore as neither greater nor less. An empty operator never holds once the condition is
// checked.
TEST(SearchRules, OperatorsAllowATinyDifference) {
    const struct {
        const char* op;
        double value;
        bool holds;
    } cases[] = {{"=", 5.000005, true}, {"=", 4.999995, true}, {"=", 5.00002, false}, {">", 5.00002, true},
                 {">", 5.000005, false}, {"<", 4.99998, true}, {"<", 4.999995, false}, {"", 5.0, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(Holds(true, c.op, c.value, 5.0), c.holds) << c.op << " " << c.value;
    }
    EXPECT_TRUE(Holds(false, "", 0.0, 5.0)) << "an unchecked condition holds";
}

TEST(SearchRules, StretchesRunFromTheirFirstSampleToTheFirstAfterThem) {
    // FindRuns loads a sample through the first callback and then asks the second whether it
    // matches, so the two share loaded. It starts at -1, which is in none of the lists.
    const auto runsOf = [](int count, const std::vector<int>& matching) {
        int loaded = -1;
        return FindRuns(
            count, [&](int i) { loaded = i; },
            [&] { return std::find(matching.begin(), matching.end(), loaded) != matching.end(); });
    };
    EXPECT_EQ(runsOf(10, {7}), (std::vector<TRun>{{7, 8}}));
    // The end of a stretch is exclusive: samples 2 and 3 give {2, 4}. A stretch still open at the
    // last sample is closed at the count, here 10.
    EXPECT_EQ(runsOf(10, {2, 3, 5, 8, 9}), (std::vector<TRun>{{2, 4}, {5, 6}, {8, 10}}));
    EXPECT_TRUE(runsOf(0, {}).empty());
    EXPECT_EQ(RunText({7, 8}), "7 - 8");

    // With no condition checked all of them hold everywhere and none of them anywhere.
    const std::vector<TCondition> unchecked = {{false, "=", 1.0, nullptr}};
    for (const bool andMode : {true, false}) {
        const std::vector<TRun> runs =
            FindRuns(25, [](int) {}, [&] { return ConditionsMet(andMode, unchecked); });
        const std::vector<TRun> expected = andMode ? std::vector<TRun>{{0, 25}} : std::vector<TRun>{};
        EXPECT_EQ(runs, expected) << andMode;
    }
    // Progress is not reported for each sample. For 25 samples the callback gets 10, 21 and at the
    // end the count itself.
    std::vector<int> ticks;
    (void)FindRuns(25, [](int) {}, [] { return false; }, [&](int i) { ticks.push_back(i); });
    EXPECT_EQ(ticks, (std::vector<int>{10, 21, 25}));
}

TEST(SearchRules, ConditionsCombineAllOrAny) {
    // The keeper holds a plain pointer to this value, so it is declared first and outlives the
    // keeper.
    liveosc::FixedValue value(3.0);
    TOpiekunWykresu keeper;
    keeper.LiveParam = &value;
    const std::vector<TCondition> conditions = {{true, ">", 2.0, &keeper}, {true, "<", 2.0, &keeper},
                                                {false, "=", 9.0, &keeper}};
    // With the value 3 the first condition holds and the second does not, so "all" fails and "any"
    // succeeds. The unchecked third one has no say in either mode.
    EXPECT_FALSE(ConditionsMet(true, conditions));
    EXPECT_TRUE(ConditionsMet(false, conditions));
    EXPECT_FALSE(ConditionsMet(false, {{true, "", 0.0, nullptr}})) << "a condition without lists never holds";
}

TEST(SearchRules, TheNumberIsEnteredAtTheSignalsResolution) {
    const struct {
        double resolution;
        int decimals;
        double step;
    } cases[] = {{0.1, 1, 0.1}, {0.05, 1, 0.1}, {0.5, 0, 1.0}, {1.0, 0, 1.0}, {10.0, 0, 10.0}, {0.0, 0, 1.0},
                 {0.001, 3, 0.001}};
    // The step is a power of ten that matches the decimals: 0.05 is entered with one decimal in
    // steps of 0.1, and 0.5 in whole numbers. A resolution of 0 falls back to steps of 1.
    for (const auto& c : cases) {
        const TValueFormat format = FormatFor(c.resolution);
        EXPECT_EQ(format.decimals, c.decimals) << c.resolution;
        EXPECT_DOUBLE_EQ(format.step, c.step) << c.resolution;
    }
}

TEST(SearchRules, SignalsComeFromGenerationSevenOnAndNameEverySearchableKeeper) {
    TOscyloskopCore view;
    const std::shared_ptr<TAVirtualVark> model = liveosc::OfflineModel();
    EXPECT_TRUE(OffersSignals(model));
    EXPECT_FALSE(OffersSignals(std::make_shared<TVark_v4>(nullptr, "")));
    EXPECT_FALSE(OffersSignals(nullptr));
    ASSERT_TRUE(view.Bind(model));
    view.Keepers[0]->Caption.clear();
    const TSignalList list = SignalsOf(view.Keepers);
    ASSERT_EQ(list.names.size(), 47u);
    EXPECT_EQ(list.names[0], "???");
    // One keeper before this position is left out, so from here on the keeper index is the list
    // position plus one: position 46, the last, gives 47.
    EXPECT_EQ(list.keeperIndices[9], 10) << "the time base is skipped";
    EXPECT_EQ(list.keeperIndices.back(), 47) << "and the deviation's validity";
}

} // namespace
