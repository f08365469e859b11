// STOP in every step of a calibration run: the abort switches to petrol, puts the gas
// injector switches and the calibration values back as the controller had them before START,
// and says so when the controller does not take them back.

#include "CalibrationRig.h"
#include "TCalibrationStart.h"
#include "TVirtualVarkHardParameter.h"

#include <functional>

namespace {

constexpr TColor kPanelColour = 0x00AA00;
// The run as the panel fills it without "all injectors at once", up to the end step.
constexpr unsigned kRunSteps = 16;

// Before START: calibrated at 4.2 ms with multiplier 1.30 and hysteresis 0.7 ms; cylinders 1,
// 3 and 4 on gas, 2 off.
constexpr std::uint8_t kHeldTime = 42;
constexpr std::uint8_t kHeldMultiplier = 130;
constexpr std::uint8_t kHeldHysteresis = 7;
constexpr std::uint8_t kHeldInjectors = 0x0D;

class CalibrationAbort : public CalibrationRig {
protected:
    void SetUp() override {
        CalibrationRig::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        sim.SetImageByte(355, kHeldTime);
        sim.SetImageByte(356, kHeldMultiplier);
        sim.SetLiveByte(4, kHeldInjectors);
        ReadImage();
        ReadLive();
        // The controller never reports the hysteresis: the model's is the one held.
        model->GetHardParam(183)->SetByte(0, kHeldHysteresis);
        model->Process();
        imageBeforeStart = sim.Image();
        sim.ClearRequests();
    }

    // The run as the panel fills it, the end step without a curve to reshape.
    void FillRun() {
        FillCalibrationProgram(program, kPanelColour, false, {});
        ASSERT_EQ(program.GetStepCount(), kRunSteps + 1);
    }

    // Runs until the step has had a tick of its own, then presses STOP as the panel does.
    void StopIn(unsigned index) {
        for (int tick = 0; tick < 2000 && program.GetCurrentIndex() < index; ++tick) {
            Step(500);
        }
        ASSERT_EQ(program.GetCurrentIndex(), index);
        Step(500);
        ASSERT_FALSE(program.IsFinished());
        AppendAbortStep(nullptr);
    }

    // Where the controller's image differs from the one before START: offset and value. The
    // information area, which the logic stamps on its own while connected, is left out.
    [[nodiscard]] std::vector<std::pair<std::size_t, int>> ImageChanges() const {
        std::vector<std::pair<std::size_t, int>> changes;
        const TBytes now = sim.Image();
        for (std::size_t i = 0; i < now.size(); ++i) {
            const bool infoArea = i >= SimulatedVarkV2::kInfoAreaStart &&
                                  i < SimulatedVarkV2::kInfoAreaStart + SimulatedVarkV2::kInfoAreaSize;
            if (!infoArea && now[i] != imageBeforeStart.at(i)) {
                changes.emplace_back(i, now[i]);
            }
        }
        return changes;
    }
    // The commands the controller heard, live reads and the stamps of the information area
    // left out.
    [[nodiscard]] std::vector<int> Commands() const {
        std::vector<int> commands;
        for (const TBytes& frame : sim.Requests()) {
            if (frame.size() > 1 && frame[1] != 0x01 && frame[1] != 0x3B) {
                commands.push_back(frame[1]);
            }
        }
        return commands;
    }

    TBytes imageBeforeStart;
};

class StopInStep : public CalibrationAbort, public testing::WithParamInterface<unsigned> {};

TEST_P(StopInStep, LeavesTheControllerAsBeforeStartButOnPetrol) {
    FillRun();
    StopIn(GetParam());
    ASSERT_TRUE(RunToEnd(100, 500));
    EXPECT_EQ(aborts, 1);
    EXPECT_TRUE(BoxKeys().empty()) << BoxKeys().front();

    // What the abort itself sends: petrol, and the abort command last.
    EXPECT_EQ(sim.LiveByte(2) & 0x01U, 0U) << "petrol";
    ASSERT_FALSE(Commands().empty());
    EXPECT_EQ(Commands().back(), 0x05);
    EXPECT_FALSE(sim.IsCalibrating());
    // Everything else as before START.
    EXPECT_EQ(ImageChanges(), (std::vector<std::pair<std::size_t, int>>{}));
    EXPECT_EQ(sim.LiveByte(4), kHeldInjectors);
    const std::vector<TBytes> values = DataOf(0x19);
    if (GetParam() > 6) {
        // The measurement sent its values; the abort sends the held ones after them.
        ASSERT_EQ(values.size(), 2U);
        EXPECT_EQ(values.back(), (TBytes{kHeldTime, kHeldHysteresis, kHeldMultiplier}));
    } else {
        EXPECT_TRUE(values.empty()) << "nothing to put back, and the hysteresis is not the controller's";
    }
    // The model shows the controller's values again.
    ReadLive();
    EXPECT_EQ(model->GetHardParam(180)->GetByte(0), kHeldTime);
    EXPECT_EQ(model->GetHardParam(181)->GetByte(0), kHeldMultiplier);
    EXPECT_EQ(model->GetHardParam(183)->GetByte(0), kHeldHysteresis);
}

INSTANTIATE_TEST_SUITE_P(EachStep, StopInStep, testing::Range(0U, kRunSteps));

TEST_F(CalibrationAbort, AWriteBackTheControllerDoesNotTakeIsTold) {
    FillRun();
    StopIn(12); // on gas with every injector on, after the measurement
    sim.SetSilent(true);
    ASSERT_TRUE(RunToEnd(200, 500));
    EXPECT_EQ(BoxKeys(), std::vector<std::string>{"202_70"});
}

TEST_F(CalibrationAbort, AStopWithoutARunPutsNothingBack) {
    Add(std::make_unique<TIKPrzerwanieKalibracji>(kAbortColour));
    ASSERT_TRUE(RunToEnd(5));
    EXPECT_TRUE(BoxKeys().empty());
    EXPECT_EQ(SentCount(0x19), 0U);
    EXPECT_EQ(SentCount(0x05), 1U);
    EXPECT_EQ(sim.LiveByte(4), kHeldInjectors);
}

} // namespace
