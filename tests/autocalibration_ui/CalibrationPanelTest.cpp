// The auto-calibration panel with the map chart on a controller answered by the simulator: a
// whole run from START to its end, STOP, the preconditions, a controller that does not
// confirm the end, a lost link and another controller bound during a run.

#include "../autocalibration/CalibrationRig.h"
#include "MessageBoxFlags.h"
#include "RealLogicCreatorV8.h"
#include "TFrameAutoKalibracja.h"
#include "TFrameWykresMap.h"
#include "TIKPrzerwanieKalibracji.h"
#include "TIlxVarkBitBtn.h"
#include "TVark_v8.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace {

// Drives the real panel and chart by their buttons while the simulator plays the controller, and
// checks the run from its outcome: widgets, boxes, lock and completion counts, and the commands
// heard. The fixture binds both windows to one model, and its rounds imitate the application: read
// live data, advance the clock, refresh the windows, send what is queued. Tests bring a run to a
// given step by its index and then disturb it. The later fixtures put known values into the
// controller first, so that leaving a run can be compared with the state before START.
constexpr std::uint8_t kMultiplierRequest = 0x0B;
constexpr std::uint8_t kPointsRequest = 0x20;

// The base class depends on the template parameters, so its members are reached through this-> or
// Rig:: inside the class. The derived test fixtures are ordinary classes and name them directly.
template <class TModel = TVark_v2, int kGeneration = 2>
class PanelOn : public CalibrationRigOn<TModel, kGeneration> {
protected:
    using Rig = CalibrationRigOn<TModel, kGeneration>;

    // The chart has to exist before the panel can ask it for points, since the source given to the
    // panel calls through the chart pointer. The traffic caused by binding is sent and then
    // cleared at the end, so a test's command list begins with its own actions.
    void SetUp() override {
        Rig::SetUp();
        // A fatal failure in the rig's set-up only leaves that function, so it has to be tested
        // for here before the model is used.
        if (this->HasFatalFailure()) {
            return;
        }
        // The raw unit is 0.1 ms: 30 stands for 3.0 ms.
        PutInjectionTimes(30);
        this->ReadLive();
        chart = std::make_unique<TFrameWykresMap>(nullptr);
        panel = std::make_unique<TFrameAutoKalibracja>(nullptr);
        // As the main window hands the panel the chart's points.
        panel->SetMultiplierPointsSource(
            [this] { return std::optional(chart->GetGuiLogic().GetMultiplierPoints()); });
        chart->SetVirtualVark(this->sharedModel);
        panel->SetVirtualVark(this->sharedModel);
        Gui().OnLockUserInterface.Add(this, &PanelOn::Locked);
        Gui().OnUnlockUserInterface.Add(this, &PanelOn::Unlocked);
        Gui().OnCalibrationCompleted.Add(this, &PanelOn::Completed);
        this->RunUntilIdle();
        this->sim.ClearRequests();
    }
    // The panel goes first because its points source reaches into the chart; both go before the
    // rig they are bound to.
    void TearDown() override {
        panel.reset();
        chart.reset();
        Rig::TearDown();
    }
    void Locked(void*) { ++locks; }
    void Unlocked(void*) { ++unlocks; }
    void Completed(void*) { ++completions; }

    [[nodiscard]] TGuiAutoKalibracja& Gui() const { return panel->GetGuiLogic(); }
    // The petrol time of every cylinder.
    void PutInjectionTimes(int raw) {
        // Cylinder k has its low byte at 4 + 2k and its high byte at 5 + 2k, so cylinder 3 sits in
        // bytes 10 and 11, the pair the precondition test sets to zero.
        for (std::size_t k = 1; k <= 8; ++k) {
            this->sim.SetLiveByte(4 + 2 * k, static_cast<std::uint8_t>(raw & 0xFF));
            this->sim.SetLiveByte(5 + 2 * k, static_cast<std::uint8_t>(raw >> 8));
        }
    }
    // One application round: live data read, time passes, the windows refresh.
    void Round(TMillis ms = 500) {
        // The order matters: the windows must see the live data as new, so it is acknowledged only
        // after they have been processed. The queue is run last, which sends the commands of this
        // round before the next one reads.
        this->ReadLive();
        this->clock.Advance(ms);
        chart->Process();
        if (unseen) {
            panel->ProcessLeavingUnseenControls();
        } else {
            panel->Process();
        }
        this->Logic().AcknowledgeLiveDataUpdate(); // as the application does after its refresh
        this->RunUntilIdle();
    }
    // The bound turns a run that hangs into a false result. At 500 ms a round, 1000 rounds are 500
    // s of simulated time, well beyond the 180 s time-out tested below.
    bool RunWhileRunning(int bound = 1000) {
        for (int i = 0; i < bound && Gui().IsRunning(); ++i) {
            Round();
        }
        return !Gui().IsRunning();
    }
    void RunFor(TMillis ms) {
        for (TMillis t = 0; t < ms; t += 100) {
            Round(100);
        }
    }
    void Start() { panel->ButtonStart->click(); }
    // Runs until the program's current step is the one at the index.
    void RunToStep(unsigned index) {
        // The loop also ends when the run does or when the index is passed, so the assertion
        // catches both. It only leaves this helper: the calling test goes on after a failure here.
        for (int i = 0; i < 1000 && Gui().IsRunning() && Gui().GetProgram().GetCurrentIndex() < index;
             ++i) {
            Round();
        }
        ASSERT_EQ(Gui().GetProgram().GetCurrentIndex(), index);
    }
    // The commands the controller heard, live reads and register stamps left out.
    [[nodiscard]] std::vector<int> Commands() const {
        // The command is the second byte of a frame, so shorter frames are skipped.
        std::vector<int> commands;
        for (const TBytes& frame : this->sim.Requests()) {
            if (frame.size() > 1 && frame[1] != 0x01 && frame[1] != 0x3B) {
                commands.push_back(frame[1]);
            }
        }
        return commands;
    }
    // Comparing locks with unlocks, not with a fixed number, lets this serve after a completed, an
    // aborted or a refused run: each lock must have been released.
    void ExpectAtRest() {
        EXPECT_FALSE(Gui().IsRunning());
        EXPECT_TRUE(panel->ButtonStart->isEnabled());
        EXPECT_EQ(panel->ButtonStart->text(), QString::fromStdString(Translate("202")));
        EXPECT_TRUE(panel->CheckBoxWszystkieWtrJedn->isEnabled());
        EXPECT_EQ(panel->ProgressBar1->value(), 0);
        EXPECT_EQ(locks, unlocks);
    }

    RealLogicCreatorV8 creatorV8;
    std::unique_ptr<TFrameWykresMap> chart;
    std::unique_ptr<TFrameAutoKalibracja> panel;
    int locks = 0;
    int unlocks = 0;
    int completions = 0;
    // The panel sits on a tab nobody sees, refreshed by the program.
    bool unseen = false;
};

using Panel = PanelOn<>;
using PanelV8 = PanelOn<TVark_v8, 8>;

// The bar's maximum is the index of the last step, 16 for 17 steps. Texts appear as their key
// followed by the unfilled placeholder.
TEST_F(Panel, AWholeRunStoresTheCalibrationAndTheChartWritesTheNewCurve) {
    EXPECT_EQ(panel->LabelStatusKalibracji->text(), "201[%s]");
    Start();
    ASSERT_TRUE(Gui().IsRunning());
    EXPECT_EQ(locks, 1);
    EXPECT_FALSE(panel->ButtonStart->isEnabled());
    EXPECT_EQ(panel->ButtonStart->text(), "202_2[%s]");
    EXPECT_EQ(Gui().GetProgram().GetStepCount(), 17U);
    EXPECT_EQ(panel->ProgressBar1->maximum(), 16);
    const double delayBefore = Par(110).GetValue();
    const TMillis started = clock.NowMs();

    ASSERT_TRUE(RunWhileRunning());
    EXPECT_GE(clock.NowMs() - started, 65000) << "the fixed waits alone take 65 s";
    // The extra 1.5 s of rounds come before the counts, so a curve sent a second time shortly
    // after the end would be noticed.
    RunFor(1500);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(unlocks, 1);
    EXPECT_EQ(BoxKeys(), std::vector<std::string>{"202_19"});
    EXPECT_EQ(panel->LabelInfoKalibracji->text(), "202_19[%s]");
    ExpectAtRest();
    // Start, measurement, end; the new curve and its points once each, after the end.
    std::vector<int> calibration;
    for (const int command : Commands()) {
        if (command == 0x25 || command == 0x19 || command == 0x02) {
            calibration.push_back(command);
        }
    }
    EXPECT_EQ(calibration, (std::vector<int>{0x25, 0x19, 0x02}));
    const std::vector<int> commands = Commands();
    // If no end command was heard, the iterator is the end of the list and both counts from it are
    // 0, which fails the checks. One curve request after the end and one in the whole run together
    // mean that none went out earlier.
    const auto end = std::find(commands.begin(), commands.end(), 0x02);
    EXPECT_EQ(std::count(end, commands.end(), kMultiplierRequest), 1);
    EXPECT_EQ(std::count(end, commands.end(), kPointsRequest), 1);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), kMultiplierRequest), 1);
    EXPECT_FALSE(sim.IsCalibrating());
    EXPECT_EQ(Par(110).GetValue(), delayBefore) << "untouched without all injectors at once";
}

// A time-out in the last idle step is not an abort: the run still counts as completed and the
// store command goes out once, and only the closing text differs, 202_20 in place of 202_19.
TEST_F(Panel, ARunWhoseLastIdleNeverSettlesKeepsItsValuesButEndsSayingSo) {
    Start();
    RunToStep(15);         // the idle step of every cylinder, whose multiplier is stored
    PutInjectionTimes(50); // 5.0 ms, never in the window around the measured 3.0 ms
    const TMillis started = clock.NowMs();
    ASSERT_TRUE(RunWhileRunning());
    EXPECT_GE(clock.NowMs() - started, 180000) << "to the time-out";
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(BoxKeys(), std::vector<std::string>{"202_20"});
    EXPECT_EQ(panel->LabelInfoKalibracji->text(), "202_20[%s]");
    ExpectAtRest();
    EXPECT_EQ(DataOf(0x02).size(), 1U) << "stored all the same";
}

// The flag makes each round use the refresh for unseen controls. The closing check still reads the
// button, the check box and the bar, so these must be right even though the panel was never shown.
TEST_F(Panel, OnAnUnseenTabARunGoesOnToItsEndAndOnlyThePanelAtRestRests) {
    unseen = true;
    ASSERT_FALSE(panel->isVisible());
    EXPECT_TRUE(Gui().IsAtRest());
    Start();
    EXPECT_FALSE(Gui().IsAtRest());
    ASSERT_TRUE(RunWhileRunning());
    RunFor(1500);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(sim.IsCalibrating());
    EXPECT_TRUE(Gui().IsAtRest());
    ExpectAtRest();
}

// The clock stands still throughout, so the timer cannot tick the program. Live data left over
// from the set-up is acknowledged first; otherwise the first refresh could already move the step
// from Starting to Executing.
TEST_F(Panel, FreshLiveDataTicksTheProgramBetweenTimerTicks) {
    Start();
    ASSERT_EQ(Gui().GetProgram().GetState(), TListaInstrukcji::Starting);
    Logic().AcknowledgeLiveDataUpdate();
    panel->Process();
    EXPECT_EQ(Gui().GetProgram().GetState(), TListaInstrukcji::Starting) << "no time passed, no live data";
    ReadLive();
    panel->Process();
    EXPECT_EQ(Gui().GetProgram().GetState(), TListaInstrukcji::Executing);
}

// Two steps fewer than the full 17 gives 15. Parameter 110, left untouched by the full run, must
// end at zero here.
TEST_F(Panel, AllInjectorsAtOnceLeavesOutTheTwoSingleCylinderSteps) {
    panel->CheckBoxWszystkieWtrJedn->setChecked(true);
    Start();
    EXPECT_EQ(Gui().GetProgram().GetStepCount(), 15U);
    EXPECT_FALSE(panel->CheckBoxWszystkieWtrJedn->isEnabled());
    ASSERT_TRUE(RunWhileRunning());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Par(110).GetValue(), 0.0);
    // A new connection starts unticked.
    Gui().OnControllerConnected(nullptr);
    EXPECT_FALSE(panel->CheckBoxWszystkieWtrJedn->isChecked());
}

class StopInStep12 : public Panel, public testing::WithParamInterface<bool> {};

// The two steps left out lie before the gas switch, so its index falls from 11 to 9. Running to
// the index after it means the switch has been carried out, which gives the petrol check at the
// end its meaning.
TEST_P(StopInStep12, RunsTheAbortStepAfterTheLastAndEndsNotCompleted) {
    const bool allAtOnce = GetParam();
    panel->CheckBoxWszystkieWtrJedn->setChecked(allAtOnce);
    Start();
    const unsigned gasSwitch = allAtOnce ? 9U : 11U; // step 12 of the full run
    RunToStep(gasSwitch + 1);
    panel->ButtonStop->click();
    panel->ButtonStop->click(); // a second click adds nothing
    // The abort step is appended, so its index equals the number of steps the program had before.
    // A finished program stays on its last step, which is why the current step can still be
    // examined after the run.
    const unsigned abortIndex = allAtOnce ? 15U : 17U;
    ASSERT_EQ(Gui().GetProgram().GetStepCount(), abortIndex + 1);
    ASSERT_TRUE(RunWhileRunning(50));
    EXPECT_NE(dynamic_cast<TIKPrzerwanieKalibracji*>(Gui().GetProgram().GetCurrentStep()), nullptr);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(unlocks, 1);
    ExpectAtRest();
    EXPECT_EQ(sim.LiveByte(2) & 0x01U, 0U) << "petrol";
    EXPECT_FALSE(sim.IsCalibrating());
    EXPECT_TRUE(BoxKeys().empty());
}

INSTANTIATE_TEST_SUITE_P(CheckBox, StopInStep12, testing::Bool());

// Silence begins only at the last step, where the end has to be confirmed. The boxes are counted
// by key, so the no-link box must come exactly once and the success box not at all.
TEST_F(Panel, AControllerSilentAtTheEndIsToldOnceAndTheRunAborted) {
    Start();
    RunToStep(16);
    sim.SetSilent(true);
    ASSERT_TRUE(RunWhileRunning(100));
    const std::vector<std::string> boxes = BoxKeys();
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "801"), 1);
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "202_19"), 0);
    EXPECT_EQ(completions, 0);
    ExpectAtRest();
}

TEST_F(Panel, ALinkLostDuringTheRunEndsItAtOnceWithoutABox) {
    Start();
    RunToStep(6);
    sim.SetSilent(true);
    ASSERT_TRUE(RunWhileRunning(100));
    EXPECT_TRUE(BoxKeys().empty());
    EXPECT_EQ(completions, 0);
    ExpectAtRest();
}

// The requests are cleared after step 3 is reached, so the single 0x05 belongs to the abort. It
// must have been sent by the time the binding call returns, since no round runs before the check;
// the round afterwards shows that the old run does not come back to life.
TEST_F(Panel, AnotherControllerBoundDuringARunAbortsItOnTheOldOne) {
    Start();
    RunToStep(3);
    sim.ClearRequests();
    port->SetWaitClock(&clock);
    panel->SetVirtualVark(nullptr);
    EXPECT_TRUE(BoxKeys().empty());
    const std::vector<int> commands = Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 0x05), 1);
    EXPECT_EQ(completions, 0);
    ExpectAtRest();
    Round();
    EXPECT_FALSE(Gui().IsRunning());
}

// Closing blocks until the abort is done or its time is up, and the port moves the clock during
// that wait. The time may exceed the limit by one step at most. The petrol request is looked for
// in the port's own log, which is cleared beforehand.
TEST_F(Panel, ClosingDuringARunWaitsABoundedTimeAndTellsAnUnconfirmedAbort) {
    Start();
    RunToStep(3); // nothing to write back yet: only petrol and the abort request
    port->ClearLog();
    sim.SetSilent(true); // the abort is never confirmed: the wait still ends
    port->SetWaitClock(&clock);
    const TMillis before = clock.NowMs();
    Gui().OnApplicationClosing(nullptr);
    EXPECT_LE(clock.NowMs() - before,
              TGuiAutoKalibracja::kAbortWaitMilliseconds + TGuiAutoKalibracja::kStepMilliseconds);
    EXPECT_FALSE(Gui().IsRunning());
    EXPECT_GE(FramesOfCommand(0x03), 1) << "petrol was asked for";
    EXPECT_EQ(BoxKeys(), std::vector<std::string>{"202_70"});
}

// Before START: calibrated at 4.2 ms with multiplier 1.30 and hysteresis 0.7 ms; cylinders 1,
// 3 and 4 on gas, 2 off.
constexpr std::uint8_t kHeldTime = 42;
constexpr std::uint8_t kHeldMultiplier = 130;
constexpr std::uint8_t kHeldHysteresis = 7;
// 0x0D is 1101 in binary with cylinder 1 in the lowest bit.
constexpr std::uint8_t kHeldInjectors = 0x0D;

enum class TLeave { Stop, Close, OtherController };

// The names become part of the test names, where gtest accepts only unique, non-empty ones.
std::string LeaveName(const testing::TestParamInfo<TLeave>& info) {
    switch (info.param) {
    case TLeave::Stop:
        return "Stop";
    case TLeave::Close:
        return "Close";
    case TLeave::OtherController:
        return "OtherController";
    }
    return "";
}

// A run left in the first idle step: on gas with only cylinder 1 switched, the measured values
// (multiplier 0.90) sent to the controller.
class LeavingARun : public Panel, public testing::WithParamInterface<TLeave> {
protected:
    // The held values go into the controller and are read into the model before START, because the
    // run has to pick them up from there. The image is copied at the last moment before the start,
    // as the reference for what leaving must restore.
    void SetUp() override {
        Panel::SetUp();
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
        Start();
        RunToStep(7);
        // Reaching index 7 does not yet mean that the step has done its work; this round gives it
        // another tick and sends what it queued.
        Round();
        ReadLive();
        // These assertions show that the run really changed the controller: switches 0x01 against
        // the held 0x0D, multiplier 90 against 130. Without such differences the restore checks
        // could pass with nothing restored.
        ASSERT_EQ(sim.LiveByte(2) & 0x01U, 0x01U) << "on gas";
        ASSERT_EQ(sim.LiveByte(4), 0x01) << "cylinder 1 only";
        ASSERT_EQ(DataOf(0x19).size(), 1U);
        ASSERT_EQ(DataOf(0x19).back().at(2), 90) << "the run's multiplier";
    }
    // Closing and binding have done all their work when they return; STOP has the ticks.
    void Leave(TLeave how) {
        // A blocking wait on the port moves the clock.
        port->SetWaitClock(&clock);
        // STOP only requests the abort, so rounds must follow. The other two calls get none here:
        // whatever they leave undone on return stays undone and fails the checks.
        switch (how) {
        case TLeave::Stop:
            panel->ButtonStop->click();
            ASSERT_TRUE(RunWhileRunning(50));
            break;
        case TLeave::Close:
            Gui().OnApplicationClosing(nullptr);
            break;
        case TLeave::OtherController:
            panel->SetVirtualVark(other);
            break;
        }
    }
    // Where the controller's image differs from the one before START, the information area
    // that the logic stamps on its own left out.
    [[nodiscard]] std::vector<std::pair<std::size_t, int>> ImageChanges() const {
        // Each entry is an offset with the value found there now, so a failed comparison prints
        // which bytes were left changed.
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

    TBytes imageBeforeStart;
    // It has a port of its own, so nothing sent to it can reach the simulator and be mistaken for
    // the restore.
    std::shared_ptr<TAVirtualVark> other = std::make_shared<TVark_v2>(std::make_shared<InMemoryPort>(), "");
};

TEST_P(LeavingARun, PutsTheControllerBackAsStopDoes) {
    Leave(GetParam());
    EXPECT_FALSE(Gui().IsRunning());
    EXPECT_EQ(completions, 0);
    ExpectAtRest();
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(BoxKeys().empty()) << BoxKeys().front();
    // Nothing more runs the link after closing or binding: the controller has it all already.
    EXPECT_EQ(sim.LiveByte(2) & 0x01U, 0U) << "petrol";
    EXPECT_EQ(sim.LiveByte(4), kHeldInjectors);
    EXPECT_FALSE(sim.IsCalibrating());
    ASSERT_FALSE(Commands().empty());
    // The abort request must be the last command: the held values and switches have to be sent
    // before it.
    EXPECT_EQ(Commands().back(), 0x05);
    // The order is time, hysteresis, multiplier: 42, 7, 130. The hysteresis can come only from the
    // model's value, as the controller does not report it.
    EXPECT_EQ(DataOf(0x19).back(), (TBytes{kHeldTime, kHeldHysteresis, kHeldMultiplier}));
    EXPECT_EQ(ImageChanges(), (std::vector<std::pair<std::size_t, int>>{}));
}

INSTANTIATE_TEST_SUITE_P(EachWay, LeavingARun,
                         testing::Values(TLeave::Stop, TLeave::Close, TLeave::OtherController), LeaveName);

class LeavingARunOnASilentController : public LeavingARun {};

// The set-up needs a controller that answers, so the silence starts here, with the run's values
// already sent. The restore cannot be confirmed, and the user has to be told exactly once.
TEST_P(LeavingARunOnASilentController, WaitsNoLongerThanItsBoundAndTellsTheControllerWasNotPutBack) {
    sim.SetSilent(true);
    const TMillis before = clock.NowMs();
    Leave(GetParam());
    EXPECT_LE(clock.NowMs() - before,
              TGuiAutoKalibracja::kAbortWaitMilliseconds + TGuiAutoKalibracja::kStepMilliseconds);
    EXPECT_FALSE(Gui().IsRunning());
    ExpectAtRest();
    const std::vector<std::string> boxes = BoxKeys();
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "202_70"), 1);
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "202_19"), 0);
}

// Stop is left out because it does its work in later ticks and has no blocking wait to measure.
INSTANTIATE_TEST_SUITE_P(ClosingOrBinding, LeavingARunOnASilentController,
                         testing::Values(TLeave::Close, TLeave::OtherController), LeaveName);

// Another controller bound while a step asks its question: the program cannot move until the
// box is answered, so the controller cannot be put back; the wait still ends within its bound.
class LeavingARunWhileAStepAsks : public LeavingARun {};

// The hook leaves the run from inside the question box, while the step's phase is still on the
// stack. It is taken off before leaving because that brings up the second box, 202_70, which would
// otherwise trigger it again. The initial -1 tells a hook that never ran from a wait of zero.
TEST_P(LeavingARunWhileAStepAsks, EndsTheWaitAtItsBoundAndTellsTheControllerWasNotPutBack) {
    TMillis waited = -1;
    presenter->whileShown = [&] {
        presenter->whileShown = nullptr;
        const TMillis before = clock.NowMs();
        Leave(GetParam());
        waited = clock.NowMs() - before;
    };
    presenter->Answer(IDYES);
    TEngine e = engine;
    e.manifoldPressure = 0.1; // asked about
    Show(e);
    Round();
    EXPECT_GE(waited, 0) << "the wait ran";
    EXPECT_LE(waited, TGuiAutoKalibracja::kAbortWaitMilliseconds + TGuiAutoKalibracja::kStepMilliseconds);
    EXPECT_EQ(BoxKeys(), (std::vector<std::string>{"202_40", "202_70"}));
    EXPECT_FALSE(Gui().IsRunning());
    ExpectAtRest();
}

INSTANTIATE_TEST_SUITE_P(Binding, LeavingARunWhileAStepAsks, testing::Values(TLeave::OtherController),
                         LeaveName);

// With no run there is no abort step to append, yet the request still goes out once. The interface
// must not be locked for it, as no end of a run would follow to unlock it.
TEST_F(Panel, StopOutsideARunSwitchesToPetrolAndSendsTheAbort) {
    panel->ButtonStop->click();
    RunUntilIdle();
    const std::vector<int> commands = Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 0x05), 1);
    EXPECT_EQ(locks, 0);
    EXPECT_FALSE(Gui().IsRunning());
}

// Each case spoils one condition and presses START. The lock count is not reset between cases, so
// zero after the last one covers them all.
TEST_F(Panel, APreconditionThatFailsStartsNothing) {
    struct TCase {
        const char* what;
        std::function<void()> prepare;
        std::vector<std::string> boxes;
    };
    const std::vector<TCase> cases = {
        {"engine stopped",
         [this] {
             TEngine e = engine;
             e.rpm = 0;
             Show(e);
         },
         {"202_1"}},
        {"ignition off",
         [this] {
             TEngine e = engine;
             e.ignition = false;
             Show(e);
         },
         {"202_1"}},
        {"cylinder 3 without petrol, answered No",
         [this] {
             sim.SetLiveByte(10, 0);
             sim.SetLiveByte(11, 0);
             ReadLive();
             presenter->Answer(IDNO);
         },
         {"202_42"}},
    };
    for (const TCase& c : cases) {
        presenter->boxes.clear();
        c.prepare();
        Start();
        EXPECT_EQ(BoxKeys(), c.boxes) << c.what;
        EXPECT_FALSE(Gui().IsRunning()) << c.what;
        EXPECT_EQ(locks, 0) << c.what;
        // Puts engine and petrol times back to good values, so that one case's fault cannot be the
        // reason the next is refused.
        Show(TEngine{});
        PutInjectionTimes(30);
        ReadLive();
    }
    // The question names the cylinder.
    sim.SetLiveByte(10, 0);
    sim.SetLiveByte(11, 0);
    ReadLive();
    presenter->boxes.clear();
    presenter->Answer(IDYES);
    Start();
    // Asserted before the first box is indexed. Its text is the key with the cylinder number
    // filled in, here 3.
    ASSERT_EQ(presenter->boxes.size(), 1U);
    EXPECT_EQ(presenter->boxes[0].text, "202_42[3]");
    EXPECT_TRUE(Gui().IsRunning()) << "Yes goes on";
}

// The negative parameter 102 is the model's sign that the count byte was not understood; it is
// asserted first because the refusal depends on it. The switches are compared with their earlier
// value, as the refusal must come before any injector is touched.
TEST_F(Panel, AnUnknownCylinderCountRefusesTheStart) {
    sim.SetImageByte(image::kCylinders, 0x7F);
    ReadImage();
    const std::uint8_t onGas = sim.LiveByte(4);
    ASSERT_LT(Par(102).GetValue(), 0.0);
    Start();
    EXPECT_EQ(BoxKeys(), std::vector<std::string>{"202_43"});
    EXPECT_FALSE(Gui().IsRunning());
    EXPECT_EQ(sim.LiveByte(4), onGas) << "no injector switched";
}

TEST_F(Panel, NotConnectedOnlyTellsSo) {
    auto port2 = std::make_shared<InMemoryPort>();
    std::shared_ptr<TAVirtualVark> offline = std::make_shared<TVark_v2>(port2, "");
    panel->SetVirtualVark(offline);
    Start();
    EXPECT_EQ(BoxKeys(), std::vector<std::string>{"801"});
    EXPECT_FALSE(Gui().IsRunning());
    // Unbinds the panel while the local pointer still keeps the offline model alive.
    panel->SetVirtualVark(nullptr);
}

// The reminder, 240, must follow the success box, so the whole list is compared in order. The two
// read requests, 113 and 94, are searched for only from the end command onwards, and more than one
// of each is accepted.
TEST_F(PanelV8, ACompletedRunRemindsOfTheInjectorBanksAndReadsTheChangesBack) {
    Start();
    ASSERT_TRUE(RunWhileRunning());
    EXPECT_EQ(BoxKeys(), (std::vector<std::string>{"202_19", "240"}));
    EXPECT_EQ(completions, 1);
    // The lambda threshold and the lock map are asked for after the end.
    const std::vector<int> commands = Commands();
    const auto end = std::find(commands.begin(), commands.end(), 0x02);
    ASSERT_NE(end, commands.end());
    EXPECT_GE(std::count(end, commands.end(), 113), 1);
    EXPECT_GE(std::count(end, commands.end(), 94), 1);
}

} // namespace
