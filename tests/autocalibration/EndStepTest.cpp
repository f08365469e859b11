// The end step of a calibration: the calibration record and command 2, the cleared
// correction maps, the correction-map axes, the reshaped multiplier curve on each generation,
// the result boxes, and a controller that does not confirm the end.

#include "CalibrationRig.h"
#include "MultiplierCurve.h"
#include "RealLogicCreatorV4.h"
#include "RealLogicCreatorV7.h"
#include "RealLogicCreatorV8.h"
#include "TIKZakonczenieKalibracji.h"
#include "TKontrolerVark_v4.h"
#include "TVark_v4.h"
#include "TVark_v7.h"
#include "TVark_v8.h"

namespace {

// Positions in the simulated controller's image, not parameter numbers. A byte written there
// reaches the model's parameters only once the image has been read again.
constexpr std::size_t kTimeOffset = 355;       // 180, 0.1 ms
constexpr std::size_t kMultiplierOffset = 356; // 181, hundredths
constexpr std::size_t kInjectorTypeOffset = 363;

// TModel and kGeneration must name the same generation, since one picks the model and the other
// the simulated controller it talks to. The aliases below keep the pairs together.
template <class TModel = TVark_v2, int kGeneration = 2>
class EndStepOn : public CalibrationRigOn<TModel, kGeneration> {
protected:
    // The measured calibration point in the controller; the link's queues idle.
    void Calibrated(int timeTenths, int multiplierHundredths, int injectorType = -1) {
        // The arguments are raw bytes: 30 and 120 stand for 3.0 ms and a multiplier of 1.20. A
        // value above 255 would wrap in the cast.
        this->sim.SetImageByte(kTimeOffset, static_cast<std::uint8_t>(timeTenths));
        this->sim.SetImageByte(kMultiplierOffset, static_cast<std::uint8_t>(multiplierHundredths));
        // The default of -1 leaves the injector type byte as it is. Only the generation 8 tests
        // pass a type, because there the curve depends on it.
        if (injectorType >= 0) {
            this->sim.SetImageByte(kInjectorTypeOffset, static_cast<std::uint8_t>(injectorType));
        }
        this->ReadImage();
        // Drops the requests made while reading the image, so that the counts in the tests cover
        // only what the step sends.
        this->sim.ClearRequests();
    }
    // The point moved to 20.0 ms would show up in AttachedX if the step left it there, so each
    // expected list without 20.0 checks this too.
    void SetUp() override {
        EndStepOn::CalibrationRigOn::SetUp();
        // A support point that the step must take away.
        (void)curve.points[7]->MoveTo(20.0);
    }
    // The step works on the fixture's own curve points, so a test reads the result from curve
    // after the run.
    TIKZakonczenieKalibracji* AddEnd() {
        return this->Add(std::make_unique<TIKZakonczenieKalibracji>(curve.points));
    }
    [[nodiscard]] std::vector<double> TimeAxis() const {
        // A cast to a reference throws std::bad_cast when the logic is not a TKontrolerVark_v4, so
        // call this only from a fixture whose logic is one.
        return dynamic_cast<TKontrolerVark_v4&>(this->Logic()).GetInjectionTimeAxis();
    }
    // Each generation's model gets its own logic.
    RealLogicCreatorV4 creatorV4;
    RealLogicCreatorV7 creatorV7;
    RealLogicCreatorV8 creatorV8;
    TMultiplierCurve curve;
};

using EndStep = EndStepOn<>;
using EndStepV4 = EndStepOn<TVark_v4, 4>;
using EndStepV7 = EndStepOn<TVark_v7, 7>;
using EndStepV8 = EndStepOn<TVark_v8, 8>;

TEST_F(EndStep, StoresTheCalibrationInCommandTwoAndShowsTheResult) {
    Calibrated(30, 120);
    AddEnd();
    ASSERT_TRUE(RunToEnd(50));
    EXPECT_EQ(aborts, 0);
    EXPECT_EQ(BoxKeys(), std::vector<std::string>{"202_19"});
    // 106 = gas pressure 1.2 bar, 180, 181, 182 = 20 °C, 107 = 0.6 of 106; one request.
    const std::vector<TBytes> end = DataOf(0x02);
    // The size checks are assertions because the lines below index into the request.
    ASSERT_EQ(end.size(), 1U);
    ASSERT_EQ(end[0].size(), 5U);
    EXPECT_EQ(end[0][1], 30);
    EXPECT_EQ(end[0][2], 120);
    EXPECT_NEAR(Par(106).GetValue(), 1.2, 0.01);
    EXPECT_NEAR(Par(107).GetValue(), 0.72, 0.01);
    EXPECT_NEAR(Par(182).GetValue(), 20.0, 0.5);
    EXPECT_EQ(Par(174).GetValue(), 1.0);
    // The correction maps start flat.
    // (0 is the nearest value the controller's byte can hold.)
    for (int i = 0; i < Par(1210).GetCount(); ++i) {
        // Stops at the first cell that is off, so a map left uncleared gives one message and not
        // one for each cell.
        ASSERT_NEAR(Par(1210).GetValueAt(static_cast<unsigned>(i)), 0.0, 0.05) << i;
    }
    EXPECT_EQ(Par(1215).GetValueAt(0), -128.0);
    EXPECT_EQ(status.text, translator.Translate("202_15"));
    EXPECT_EQ(info.color, 0x00FF00U);
}

// The bytes stand for 2.50, 0.95 and 1.00. A warning comes before the result box and does not
// replace it, and 1.00 itself brings no warning.
TEST_F(EndStep, AMultiplierOutsideTheUsualRangeIsToldNeverRefused) {
    const std::vector<std::pair<int, std::vector<std::string>>> cases = {
        {250, {"202_17", "202_19"}},
        {95, {"202_18", "202_19"}},
        {100, {"202_19"}},
    };
    for (const auto& [multiplier, boxes] : cases) {
        // The cases share one fixture, so the steps and boxes of the case before must go first, or
        // BoxKeys would return both runs.
        program.Clear();
        presenter->boxes.clear();
        Calibrated(30, multiplier);
        AddEnd();
        ASSERT_TRUE(RunToEnd(50));
        EXPECT_EQ(BoxKeys(), boxes) << multiplier;
        EXPECT_EQ(aborts, 0);
    }
}

TEST_F(EndStep, ComputedCurveIsFlatToTheCalibrationTimeThenFalls) {
    Calibrated(30, 120);
    AddEnd();
    ASSERT_TRUE(RunToEnd(50));
    EXPECT_EQ(curve.AttachedX(), (std::vector<double>{0.0, 3.0, 4.0, 6.0, 8.0, 10.0, 25.5}));
    EXPECT_NEAR(curve.points[2]->GetY(), 1.2, 0.006);
    EXPECT_NEAR(curve.points[0]->GetY(), 1.2, 0.006);
    // Point indices do not follow the time: 0 is the left end and 1 the right end. The right end
    // falls to 1.2 * 74.5 / 97, about 0.92.
    EXPECT_NEAR(curve.points[1]->GetY(), 1.2 * 74.5 / 97, 0.006);
    for (std::size_t i = 7; i < 12; ++i) {
        EXPECT_FALSE(curve.points[i]->IsOnLine()) << i;
    }
    EXPECT_NEAR(curve.line.GetValue(20), 1.2, 0.006); // 2.0 ms
}

TEST_F(EndStep, AControllerThatDoesNotConfirmTheEndIsToldAndTheRunAborted) {
    Calibrated(30, 120);
    AddEnd();
    // Silenced only now, because Calibrated needs the controller's answers to read the image.
    sim.SetSilent(true);
    // Up to 400 ticks of 500 ms give the step's waits 200 s of simulated time to run out.
    ASSERT_TRUE(RunToEnd(400, 500));
    EXPECT_EQ(aborts, 1);
    const std::vector<std::string> boxes = BoxKeys();
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "801"), 1);
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "202_19"), 0);
}

TEST(EndStepAxes, LaidAroundTheCalibrationPointDenserNearIt) {
    const std::vector<double> x = TIKZakonczenieKalibracji::InjectionTimeAxis(3.0);
    ASSERT_EQ(x.size(), 26U);
    EXPECT_EQ(x[0], 0.0);
    // The calibration point is always support point 3, on this axis and on the rpm axis below.
    EXPECT_DOUBLE_EQ(x[3], 3.0);
    EXPECT_DOUBLE_EQ(x[25], 25.0);
    EXPECT_LT(x[4] - x[3], x[25] - x[24]);
    EXPECT_TRUE(std::is_sorted(x.begin(), x.end()));
    const std::vector<double> r = TIKZakonczenieKalibracji::RpmAxis(800.0);
    ASSERT_EQ(r.size(), 13U);
    EXPECT_EQ(r[0], 0.0);
    EXPECT_DOUBLE_EQ(r[3], 800.0);
    EXPECT_DOUBLE_EQ(r[12], 6000.0);
    // 3 to the power 1.3 is about 4.17, so the point below 800 rpm lies about 192 rpm under it,
    // near 608. Even spacing would give 267 rpm.
    EXPECT_NEAR(r[2], 800.0 - 800.0 / std::pow(3.0, 1.3), 1e-9);
}

TEST_F(EndStepV4, LaysTheAxesAndComputesTheCurve) {
    Calibrated(30, 120);
    AddEnd();
    ASSERT_TRUE(RunToEnd(50));
    // As the controller's tables hold them: 0.1 ms and 100 rpm apart.
    const std::vector<double> time = TimeAxis();
    const std::vector<double> laidTime = TIKZakonczenieKalibracji::InjectionTimeAxis(3.0);
    ASSERT_EQ(time.size(), 26U);
    for (std::size_t i = 1; i < 26; ++i) {
        // The tolerance is half a table step and a little more. On the rpm axis below, a laid 608
        // rpm can therefore only be held as 600.
        EXPECT_NEAR(time[i], laidTime[i], 0.051) << i;
    }
    const std::vector<double> rpm = dynamic_cast<TKontrolerVark_v4&>(Logic()).GetRpmAxis();
    const std::vector<double> laidRpm = TIKZakonczenieKalibracji::RpmAxis(800.0);
    ASSERT_EQ(rpm.size(), 13U);
    for (std::size_t j = 1; j < 13; ++j) {
        EXPECT_NEAR(rpm[j], laidRpm[j], 50.1) << j;
    }
    EXPECT_EQ(curve.AttachedX(), (std::vector<double>{0.0, 3.0, 4.0, 6.0, 8.0, 10.0, 25.5}));
    EXPECT_EQ(BoxKeys(), std::vector<std::string>{"202_19"});
}

// With 25.0 ms at support point 3 and the axis ending at 25.0 ms, points 4 to 25 would have no
// room to rise, so the axis must stay as it was.
TEST_F(EndStepV4, ACalibrationTimeAtTheAxisEndKeepsTheOldAxes) {
    Calibrated(30, 120);
    const std::vector<double> before = TimeAxis();
    Calibrated(250, 120);
    AddEnd();
    ASSERT_TRUE(RunToEnd(50));
    EXPECT_EQ(TimeAxis(), before);
}

TEST_F(EndStepV7, ComputesTheCurveAndReadsTheLockMapBack) {
    Calibrated(30, 120);
    AddEnd();
    ASSERT_TRUE(RunToEnd(50));
    EXPECT_EQ(curve.AttachedX(), (std::vector<double>{0.0, 3.0, 4.0, 6.0, 8.0, 10.0, 25.5}));
    EXPECT_EQ(SentCount(94), 1U);
    // Request 113 belongs to the generation 8 run, where the test below expects it once.
    EXPECT_EQ(SentCount(113), 0U);
}

TEST_F(EndStepV8, FollowsTheInjectorCurveThroughTheMeasuredMultiplier) {
    Calibrated(30, 120, 13);
    // Makes sure the type byte arrived, since a wrong type would otherwise show only as a puzzling
    // curve.
    ASSERT_EQ(std::trunc(Par(112).GetValue()), 13.0);
    AddEnd();
    ASSERT_TRUE(RunToEnd(50));
    // The seven points of the injector's curve and one more at the calibration time.
    EXPECT_EQ(curve.AttachedX(), (std::vector<double>{0.0, 2.5, 3.0, 5.2, 7.8, 10.4, 13.0, 25.5}));
    // Interpolate takes milliseconds, while GetValue on the same line takes tenths.
    EXPECT_NEAR(curve.line.Interpolate(3.0), 1.2, 0.011);
    // The injector's shape, scaled: 1.04 / 1.15 of the left end at the right end.
    EXPECT_NEAR(curve.points[1]->GetY() / curve.points[0]->GetY(), 1.04 / 1.15, 0.01);
    // The scaling to the measured multiplier cancels out in the ratio, which leaves the injector's
    // own shape, about 0.904.
    EXPECT_EQ(SentCount(94), 1U);
    EXPECT_EQ(SentCount(113), 1U);
}

// The fallback gives the same support points as the computed curve of the other generations.
TEST_F(EndStepV8, AnInjectorWithoutABuiltInCurveGetsTheComputedOne) {
    Calibrated(30, 120, 12);
    ASSERT_EQ(std::trunc(Par(112).GetValue()), 12.0);
    AddEnd();
    ASSERT_TRUE(RunToEnd(50));
    EXPECT_EQ(curve.AttachedX(), (std::vector<double>{0.0, 3.0, 4.0, 6.0, 8.0, 10.0, 25.5}));
}

} // namespace
