// The simple calibration steps against the simulated controller: starting and aborting the
// calibration, the reducer warm-up hold, the fixed wait, texts, the fuel switch and the
// cylinders put on gas.

#include "CalibrationRig.h"
#include "TIKOczekiwanieNaTempReduktora.h"
#include "TIKPoczekaj.h"
#include "TIKPrzelacz.h"
#include "TIKStartKalibracji.h"
#include "TIKUstawCylindryNaGaz.h"
#include "TIKUstawInfoOrazStatus.h"

namespace {

// Runs one or two calibration steps at a time as a small program and judges them from outside. A
// test adds the steps, sets readings in the model or the simulator, ticks the program, then looks
// at the two labels, the message boxes, the abort count and the frames the controller received.
// Time comes from the rig's clock, so holds and waits are checked without really waiting. The last
// suite runs one body over several cylinder masks.
constexpr TColor kPanelColour = 0x00AA00;

using StartStep = CalibrationRig;

// The refusal still sends one abort request (0x05), although no start command (0x25) went out
// before it. The multiplier is read beforehand because a refused start must leave parameter 181 as
// it was.
TEST_F(StartStep, AnEngineAtRestEndsTheCalibrationWithoutTheStartCommand) {
    const double multiplier = ScalarOf(*model, 181).GetValue();
    Add(std::make_unique<TIKStartKalibracji>(kPanelColour));
    ScalarOf(*model, 1030).SetValue(49.9); // a reading the live block cannot carry
    program.Process();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(BoxKeys(), (std::vector<std::string>{"202_1"}));
    EXPECT_EQ(aborts, 1);
    EXPECT_EQ(SentCount(0x25), 0u);
    EXPECT_EQ(SentCount(0x05), 1u);
    EXPECT_FALSE(sim.IsCalibrating());
    EXPECT_EQ(ScalarOf(*model, 181).GetValue(), multiplier);
}

// Parameter 181 has to hold 1.28 right after the first step, before the run to the end. Comparing
// the whole list of 0x25 frames also fails a start command that is sent twice.
TEST_F(StartStep, TheControllersConfirmationEndsTheStepWithTheStartMultiplierHeld) {
    Add(std::make_unique<TIKStartKalibracji>(kPanelColour));
    Step();
    EXPECT_EQ(status.color, kPanelColour);
    EXPECT_EQ(info.color, kPanelColour);
    EXPECT_EQ(status.text, translator.Translate("201"));
    EXPECT_EQ(info.text, "");
    EXPECT_DOUBLE_EQ(ScalarOf(*model, 181).GetValue(), 1.28);
    ASSERT_TRUE(RunToEnd(20));
    EXPECT_EQ(aborts, 0);
    EXPECT_TRUE(presenter->boxes.empty());
    EXPECT_EQ(Sent(0x25), (std::vector<TBytes>{{0xF0, 0x25, 0x15}}));
    EXPECT_TRUE(sim.IsCalibrating());
}

// The simulator falls silent before the first tick, so the start command gets no answer at all.
// The step has to give up within the 100 rounds allowed, with one box and one abort.
TEST_F(StartStep, AStartCommandThatFailsEndsTheCalibrationWithANoLinkBox) {
    Add(std::make_unique<TIKStartKalibracji>(kPanelColour));
    sim.SetSilent(true);
    ASSERT_TRUE(RunToEnd(100));
    EXPECT_EQ(BoxKeys(), (std::vector<std::string>{"801"}));
    EXPECT_EQ(aborts, 1);
    EXPECT_FALSE(sim.IsCalibrating());
}

using SimpleSteps = CalibrationRig;

// The limit is inclusive: 49 counts as cold and 50 as warm. The second hold is not done after 1700
// ms, and 400 ms more make 2100, past the two seconds. Had the 1500 ms before the break still
// counted, the check after 1700 ms would find the step done.
TEST_F(SimpleSteps, TheReducerMustStayWarmForTwoSecondsWithoutABreak) {
    auto* step = Add(std::make_unique<TIKOczekiwanieNaTempReduktora>());
    TEngine cold = engine;
    cold.reducerTemperature = 49;
    TEngine warm = engine;
    warm.reducerTemperature = 50;

    Show(cold);
    Step(); // start
    EXPECT_EQ(info.color, kCalibrationRed);
    Step();
    EXPECT_EQ(info.color, kCalibrationRed);
    EXPECT_NE(status.text.find("50"), std::string::npos) << status.text;
    EXPECT_NE(info.text.find("49"), std::string::npos) << info.text;

    Show(warm);
    Step(); // the hold begins
    EXPECT_EQ(info.color, kCalibrationYellow);
    Step(1500);
    EXPECT_FALSE(step->IsDone());
    Show(cold); // a break: the hold starts again from zero
    Step(100);
    EXPECT_EQ(info.color, kCalibrationRed);
    Show(warm);
    Step(100); // the hold begins again
    EXPECT_EQ(info.color, kCalibrationYellow);
    Step(1700);
    EXPECT_FALSE(step->IsDone());
    Step(400);
    EXPECT_TRUE(step->IsDone());
    EXPECT_EQ(aborts, 0);
}

// The reducer is warm here, so only the stalled engine can end the calibration. The empty text and
// colour list require that the tick stops at the failed check and does not go on to refresh the
// labels.
TEST_F(SimpleSteps, ATickInWhichTheCheckEndsTheCalibrationChangesNothingElse) {
    Add(std::make_unique<TIKOczekiwanieNaTempReduktora>());
    Step(); // start, the reducer warm
    TEngine stalled = engine;
    stalled.rpm = 0;
    Show(stalled);
    program.Process();
    EXPECT_EQ(aborts, 1);
    EXPECT_EQ(status.text, "");
    EXPECT_TRUE(info.colors.empty());
}

// The limit itself still counts as waiting: at exactly 10 000 ms the step is not done, at 10 001
// it is.
TEST_F(SimpleSteps, AWaitIsDoneOnTheFirstTickAfterItsTime) {
    auto* wait = Add(std::make_unique<TIKPoczekaj>(10.0));
    Show(engine);
    program.Process(); // start
    clock.Advance(10'000);
    program.Process();
    EXPECT_FALSE(wait->IsDone());
    clock.Advance(1);
    program.Process();
    EXPECT_TRUE(wait->IsDone());
}

TEST_F(SimpleSteps, TextsAndTheFuelSwitch) {
    Add(std::make_unique<TIKUstawInfoOrazStatus>(kPanelColour, "202_5", kCalibrationYellow, "202_7"));
    Add(std::make_unique<TIKPrzelacz>(1));
    Step();
    EXPECT_EQ(status.color, kPanelColour);
    EXPECT_EQ(info.color, kCalibrationYellow);
    EXPECT_EQ(info.text, translator.Translate("202_7"));
    ASSERT_TRUE(RunToEnd(20));
    EXPECT_EQ(sim.LiveByte(2) & 0x01, 0x01); // on gas
    EXPECT_EQ(ScalarOf(*model, 1310).GetValue(), 1.0);
    EXPECT_EQ(aborts, 0);
}

// The mask is what the step is given; onGas is what must be left of it once the bits above the
// cylinder count are dropped.
struct TCylinderCase {
    unsigned char mask;
    int cylinders;
    std::uint8_t onGas; // the controller's injector switches, cylinder 1 in bit 0
};

// The rig is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class CylindersOnGas : public CalibrationRig, public testing::WithParamInterface<TCylinderCase> {};

TEST_P(CylindersOnGas, SwitchesTheMasksCylindersUpToTheEnginesCount) {
    const TCylinderCase& c = GetParam();
    sim.SetImageByte(image::kCylinders, static_cast<std::uint8_t>(c.cylinders - 1));
    ReadImage();
    ASSERT_EQ(ScalarOf(*model, 102).GetValue(), c.cylinders);
    // For onGas 0x05 the switches start as 0xFA, so a bit the step left alone shows up as wrong,
    // including those above the cylinder count.
    sim.SetLiveByte(4, static_cast<std::uint8_t>(~c.onGas)); // every switch the other way first
    // As in the calibration: the switches are sent with the switch to gas that follows.
    Add(std::make_unique<TIKUstawCylindryNaGaz>(c.mask));
    Add(std::make_unique<TIKPrzelacz>(1));
    ASSERT_TRUE(RunToEnd(20));
    EXPECT_EQ(sim.LiveByte(4), c.onGas);
    for (int k = 1; k <= 8; ++k) {
        EXPECT_EQ(ScalarOf(*model, 1060 + k).GetValue(), (c.onGas >> (k - 1)) & 1) << k;
    }
}

// 85 is 01010101 in binary, cylinders 1, 3, 5 and 7; with four cylinders only 1 and 3 remain,
// 0x05. 255 cut to six cylinders gives 0x3F.
INSTANTIATE_TEST_SUITE_P(Masks, CylindersOnGas,
                         testing::Values(TCylinderCase{85, 4, 0x05}, TCylinderCase{255, 6, 0x3F},
                                         TCylinderCase{1, 4, 0x01}));

} // namespace
