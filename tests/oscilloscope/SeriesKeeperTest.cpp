// The series keepers on their own: drawing, reading back under the cursor, gating, and the
// file binding, over recorded series and an offline generation-10 model.

#include "LiveOscRig.h"
#include "TAVirtualVarkScalarParam.h"
#include "TModelFactoryTable.h"
#include "TOpiekunWykresuUVO2.h"
#include "TOscSeriesData.h"
#include "TVark_v10.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using liveosc::OfflineModel;
using liveosc::FixedValue;
using liveosc::Param;

// Parameter numbers that the offline model resolves; the tests use 4321 as one it lacks.
constexpr int kEngineSpeed = 1030;
constexpr int kObdActive = 680;
constexpr int kObdShortTrim = 653;



// Shared setup for the ungated keeper. A raw value is drawn as raw * 0.025 + 2.5, so 40 lands at
// 3.5, and reading under the cursor has to undo that to give 40 again.
class SeriesKeeper : public ::testing::Test {
protected:
    void SetUp() override {
        keeper.Series = &series;
        keeper.TimeBaseSeries = &timeBase;
        keeper.Scale = 0.025;
        keeper.Offset = 2.5;
    }
    /// n samples at x = 0 .. n - 1 on the time base.
    void TimeBase(int n) {
        // Each x equals its index, so an expected index can be read straight off the cursor
        // position.
        for (int i = 0; i < n; ++i) {
            timeBase.Add(i, 0.0);
        }
    }

    // Both series are declared before the keeper that points at them, so they are destroyed after
    // it.
    TOscSeriesData series;
    TOscSeriesData timeBase;
    TOpiekunWykresu keeper;
};

TEST(SeriesKeeperDefaults, ANewKeeperDrawsTheRawValueAndReadsZeroWithoutAParameter) {
    TOpiekunWykresu keeper;
    TOscSeriesData series;
    keeper.Series = &series;
    EXPECT_DOUBLE_EQ(keeper.Scale, 1.0);
    EXPECT_DOUBLE_EQ(keeper.Offset, 0.0);
    EXPECT_TRUE(keeper.Searchable);
    EXPECT_DOUBLE_EQ(keeper.GetRawValue(), 0.0);
    EXPECT_DOUBLE_EQ(keeper.GetParameterMin(), 0.0);
    EXPECT_DOUBLE_EQ(keeper.GetParameterMax(), 1.0);
    EXPECT_DOUBLE_EQ(keeper.GetParameterResolution(), 1.0);
    // A number the model lacks, and an empty model, leave it without one, silently.
    keeper.SetParameterNumber(4321);
    keeper.SetVirtualVark(OfflineModel());
    EXPECT_EQ(keeper.LiveParam, nullptr);
    keeper.SetVirtualVark(nullptr);
    // A sample is added even with no parameter: the raw value reads 0, and with scale 1 and offset
    // 0 it is drawn at 0.
    keeper.AddSample(0);
    EXPECT_DOUBLE_EQ(series.GetY(0), 0.0);
}

TEST_F(SeriesKeeper, TheCursorFindsTheNearestSampleAndUndoesTheScale) {
    keeper.FillFromDoubles({-20.0, 0.0, 40.0, 8.0});
    TimeBase(4);
    EXPECT_DOUBLE_EQ(series.GetY(2), 3.5);
    // Between samples the nearer one wins: 2.3 goes to 2 and 2.7 to 3. Outside the recorded range
    // 0 to 3 there is no snapping to the end, so 3.01 gives -1 and value 0, while exactly 3.0
    // still hits.
    const struct {
        double x;
        int index;
        double value;
    } cases[] = {{0.0, 0, -20.0}, {2.3, 2, 40.0}, {2.7, 3, 8.0}, {-0.1, -1, 0.0}, {3.01, -1, 0.0}, {3.0, 3, 8.0}};
    for (const auto& c : cases) {
        EXPECT_EQ(keeper.FindNearestIndex(c.x), c.index) << c.x;
        // Undoing the scale goes through floating point, (2.7 - 2.5) / 0.025 for the raw 8, hence
        // the tolerance.
        EXPECT_NEAR(keeper.GetValueAt(c.x), c.value, 1e-9) << c.x;
    }
    // Far into a long recording the search still finds its point.
    timeBase.Clear();
    // Without the Clear before this, x would start again at 0 after the first four samples and no
    // longer match the index.
    TimeBase(5000);
    EXPECT_EQ(keeper.FindNearestIndex(4321.4), 4321);
    EXPECT_EQ(keeper.FindNearestIndex(4321.6), 4322);
}

TEST_F(SeriesKeeper, WithoutTimeBaseOrPointsNothingIsUnderTheCursor) {
    EXPECT_EQ(keeper.FindNearestIndex(0.0), -1);
    TimeBase(3);
    EXPECT_DOUBLE_EQ(keeper.GetValueAt(1.0), 0.0) << "the series itself has no point";
}

TEST_F(SeriesKeeper, BytesFillAsUnsignedValues) {
    keeper.FillFromBytes({0, 200, 255});
    ASSERT_EQ(series.Count(), 3u);
    // 255 gives 8.875; read as a signed byte it would be -1 and draw at 2.475.
    EXPECT_DOUBLE_EQ(series.GetY(2), 255 * 0.025 + 2.5);
    EXPECT_DOUBLE_EQ(series.GetX(2), 2.0);
}

TEST_F(SeriesKeeper, AFileBindingReadsAndWritesTheRecordingsModelAndClearsItOnLeaving) {
    const std::shared_ptr<TAVirtualVark> live = OfflineModel();
    const std::shared_ptr<TAVirtualVark> file = OfflineModel();
    // The live value differs from the recording's 0, so each read below shows which model it came
    // from.
    Param(*live, kObdShortTrim).SetValue(10.0);
    keeper.SetParameterNumber(kObdShortTrim);
    keeper.SetVirtualVark(live);
    keeper.BindFile(file);
    EXPECT_DOUBLE_EQ(keeper.GetRawValue(), 0.0) << "the recording's value, not the live one";

    keeper.FillFromDoubles({4.0, -6.0});
    TimeBase(2);
    // 0.9 is nearest to sample 1, whose raw value -6 goes into the recording's parameter.
    keeper.WriteValueAt(0.9);
    EXPECT_DOUBLE_EQ(Param(*file, kObdShortTrim).GetValue(), -6.0);
    EXPECT_DOUBLE_EQ(keeper.GetRawValue(), -6.0);
    // The limits come from the live parameter even while a recording is shown.
    EXPECT_DOUBLE_EQ(keeper.GetParameterMin(), Param(*live, kObdShortTrim).GetMin());

    // Unbinding zeroes the parameter in the recording's model and drops both references, so reads
    // fall back to the live 10. The local pointer keeps the model alive for the check.
    keeper.UnbindFile();
    EXPECT_DOUBLE_EQ(Param(*file, kObdShortTrim).GetValue(), 0.0);
    EXPECT_EQ(keeper.FileParam, nullptr);
    EXPECT_EQ(keeper.FileVark, nullptr);
    EXPECT_DOUBLE_EQ(keeper.GetRawValue(), 10.0);
    keeper.WriteValueAt(0.0); // not bound: nothing to write
}

TEST(GatedKeeper, DrawsOnlyWhileTheGateIsExactlyOne) {
    const std::shared_ptr<TAVirtualVark> model = OfflineModel();
    TOscSeriesData series;
    TOpiekunWykresuOBD keeper;
    keeper.Series = &series;
    keeper.Scale = 0.001;
    keeper.SetParameterNumber(kEngineSpeed);
    keeper.SetSecondParameterNumber(kObdActive);
    keeper.SetVirtualVark(model);
    ASSERT_NE(keeper.LiveSecondParam, nullptr);
    Param(*model, kEngineSpeed).SetValue(2000.0);
    FixedValue gate;
    // This must follow SetVirtualVark, which resolves the gate by number and would replace the one
    // put in here.
    keeper.LiveSecondParam = &gate;
    // The comparison is exact: 0.999 and 2.0 close the gate just as 0.0 does.
    for (const double value : {0.999, 1.0, 2.0, 0.0}) {
        gate.value = value;
        // Gaps count as points too, so the count serves as the next x.
        keeper.AddSample(static_cast<int>(series.Count()));
    }
    keeper.SetSecondParameterNumber(4321); // a gate the model lacks
    keeper.SetVirtualVark(model);
    EXPECT_EQ(keeper.LiveSecondParam, nullptr);
    keeper.AddSample(4);
    ASSERT_EQ(series.Count(), 5u);
    // The first four entries follow the gate values above; the fifth is the sample taken without a
    // gate parameter, which is also a gap.
    const bool gaps[] = {true, false, true, true, true};
    for (std::size_t i = 0; i < series.Count(); ++i) {
        EXPECT_EQ(series.IsGap(i), gaps[i]) << i;
        EXPECT_DOUBLE_EQ(series.GetX(i), static_cast<double>(i));
    }
    // The open gate draws 2000 * 0.001 = 2.0, while a gap stores 0.
    EXPECT_DOUBLE_EQ(series.GetY(1), 2.0);
    EXPECT_DOUBLE_EQ(series.GetY(0), 0.0);
}

TEST(GatedKeeper, AGapReadsZeroAndWritesZeroIntoTheRecording) {
    const std::shared_ptr<TAVirtualVark> file = OfflineModel();
    TOscSeriesData series;
    TOscSeriesData timeBase;
    TOpiekunWykresuUVO2 keeper;
    keeper.Series = &series;
    keeper.TimeBaseSeries = &timeBase;
    keeper.SetParameterNumber(kObdShortTrim);
    keeper.BindFile(file);
    // The second flag is 0, so the 7.0 is not kept and its place becomes a gap.
    keeper.FillFromDoublesWithActivity({5.0, 7.0}, {1, 0});
    timeBase.Add(0, 0);
    timeBase.Add(1, 0);
    EXPECT_DOUBLE_EQ(keeper.GetValueAt(0.0), 5.0);
    // A nonzero start makes the zero written for the gap visible.
    Param(*file, kObdShortTrim).SetValue(3.0);
    keeper.WriteValueAt(1.0);
    EXPECT_DOUBLE_EQ(keeper.GetValueAt(1.0), 0.0);
    EXPECT_DOUBLE_EQ(Param(*file, kObdShortTrim).GetValue(), 0.0);
    // An activity shorter than the values stops the fill at the first missing flag.
    EXPECT_THROW(keeper.FillFromBytesWithActivity({1, 2, 3}, {1, 1}), std::out_of_range);
    // Two flags let two values in before the throw. The count is 2 and not 4 because the fill
    // replaces the earlier points.
    EXPECT_EQ(series.Count(), 2u);
}

TEST(GatedKeeper, AShownRecordingKeepsItsOwnGateAfterTheViewIsRebound) {
    const std::shared_ptr<TAVirtualVark> live = OfflineModel();
    const std::shared_ptr<TAVirtualVark> recorder = OfflineModel();
    TOscSeriesData series;
    TOpiekunWykresuOBD keeper;
    keeper.Series = &series;
    keeper.SetParameterNumber(kEngineSpeed);
    keeper.SetSecondParameterNumber(kObdActive);
    keeper.SetVirtualVark(recorder);
    // The same model serves as live source and as recording, so the rebinding below changes the
    // live side alone.
    keeper.BindFile(recorder);
    Param(*recorder, kObdActive).SetValue(1.0);
    Param(*recorder, kEngineSpeed).SetValue(3.0);
    // With the live gate closed, a keeper that consulted it would add a gap instead of 3.0.
    Param(*live, kObdActive).SetValue(0.0);
    keeper.SetVirtualVark(live); // the application binds its windows again
    keeper.AddSample(0);
    ASSERT_EQ(series.Count(), 1u);
    EXPECT_FALSE(series.IsGap(0)) << "the recording's gate decides";
    EXPECT_DOUBLE_EQ(series.GetY(0), 3.0);
    keeper.UnbindFile();
    keeper.AddSample(1);
    EXPECT_TRUE(series.IsGap(1)) << "back live, the live gate decides";
}

} // namespace
