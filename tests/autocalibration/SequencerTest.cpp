// The step sequencer: three ticks per step, jumps made from inside each phase of a step,
// ticks that arrive while a phase still runs, and a phase that throws.

#include "TListaInstrukcji.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// A step that logs its phases as "<id>:S", "<id>:E", "<id>:F", is done after `executions`
// executes, and runs a hook of the test in each phase.
class LoggingStep final : public TInstrukcja {
public:
    LoggingStep(int id, Log& log, int executions = 1) : id_(id), log_(log), executions_(executions) {}

    void Start() override {
        log_.push_back(std::to_string(id_) + ":S");
        if (onStart) {
            onStart();
        }
    }
    void Execute() override {
        log_.push_back(std::to_string(id_) + ":E");
        if (--executions_ <= 0) {
            SetDone();
        }
        if (onExecute) {
            onExecute();
        }
    }
    void Finish() override {
        log_.push_back(std::to_string(id_) + ":F");
        if (onFinish) {
            onFinish();
        }
    }

    std::function<void()> onStart;
    std::function<void()> onExecute;
    std::function<void()> onFinish;

private:
    int id_;
    Log& log_;
    int executions_;
};

LoggingStep* Add(TListaInstrukcji& program, int id, Log& log, int executions = 1) {
    auto step = std::make_unique<LoggingStep>(id, log, executions);
    LoggingStep* raw = step.get();
    program.AddStep(std::move(step));
    return raw;
}

TEST(Sequencer, OneStepTakesThreeTicksAndTheProgramStaysFinishedUntilCleared) {
    Log log;
    TListaInstrukcji program;
    program.Process(); // an empty program does nothing and never finishes
    EXPECT_FALSE(program.IsFinished());
    Add(program, 0, log);

    program.Process();
    EXPECT_EQ(log, (Log{"0:S"}));
    program.Process();
    EXPECT_EQ(log, (Log{"0:S", "0:E"}));
    EXPECT_FALSE(program.IsFinished());
    program.Process();
    EXPECT_EQ(log, (Log{"0:S", "0:E", "0:F"}));
    EXPECT_TRUE(program.IsFinished());
    EXPECT_EQ(program.GetCurrentIndex(), 0u);
    program.Process();
    EXPECT_EQ(log.size(), 3u);

    program.Clear();
    EXPECT_FALSE(program.IsFinished());
    EXPECT_EQ(program.GetStepCount(), 0u);
    EXPECT_THROW((void)program.GetCurrentStep(), std::out_of_range);
}

TEST(Sequencer, AStepThatIsNeverDoneIsExecutedOnEveryTick) {
    Log log;
    TListaInstrukcji program;
    Add(program, 0, log, 1000);
    Add(program, 1, log);
    for (int i = 0; i < 6; ++i) {
        program.Process();
    }
    EXPECT_EQ(log, (Log{"0:S", "0:E", "0:E", "0:E", "0:E", "0:E"}));
}

enum class Phase { Start, Execute, Finish };

class JumpFromPhase : public testing::TestWithParam<Phase> {};

// Step 3 of 10 appends an 11th step and jumps to it, the way the abort of a calibration does.
TEST_P(JumpFromPhase, TheAppendedStepRunsNextAndFinishesTheProgram) {
    Log log;
    TListaInstrukcji program;
    std::vector<LoggingStep*> steps;
    for (int i = 0; i < 10; ++i) {
        steps.push_back(Add(program, i, log));
    }
    bool nestedTickStartedSomething = false;
    const auto jump = [&] {
        Add(program, 10, log);
        program.StartAt(10);
        // The phase still runs (a modal box, say): a tick that arrives now is turned away.
        const std::size_t before = log.size();
        program.Process();
        nestedTickStartedSomething = log.size() != before;
    };
    switch (GetParam()) {
    case Phase::Start:
        steps[2]->onStart = jump;
        break;
    case Phase::Execute:
        steps[2]->onExecute = jump;
        break;
    case Phase::Finish:
        steps[2]->onFinish = jump;
        break;
    }

    for (int i = 0; i < 100 && !program.IsFinished(); ++i) {
        program.Process();
    }
    EXPECT_FALSE(nestedTickStartedSomething);
    ASSERT_TRUE(program.IsFinished());
    EXPECT_EQ(program.GetCurrentIndex(), 10u);
    // Steps 4 to 10 of the original program never ran; the appended step ran once, fully.
    for (int skipped = 3; skipped <= 9; ++skipped) {
        EXPECT_EQ(std::count(log.begin(), log.end(), std::to_string(skipped) + ":S"), 0) << skipped;
    }
    const Log tail(log.end() - 3, log.end());
    EXPECT_EQ(tail, (Log{"10:S", "10:E", "10:F"}));
    // Step 3 ran only as far as the phase that jumped.
    const auto phasesOfStep3 = std::count_if(
        log.begin(), log.end(), [](const std::string& entry) { return entry.rfind("2:", 0) == 0; });
    EXPECT_EQ(phasesOfStep3, static_cast<int>(GetParam()) + 1);
}

std::string PhaseName(const testing::TestParamInfo<Phase>& phase) {
    switch (phase.param) {
    case Phase::Start:
        return "Start";
    case Phase::Execute:
        return "Execute";
    case Phase::Finish:
        break;
    }
    return "Finish";
}

INSTANTIATE_TEST_SUITE_P(EachPhase, JumpFromPhase,
                         testing::Values(Phase::Start, Phase::Execute, Phase::Finish), PhaseName);

TEST(Sequencer, AJumpToTheCurrentStepStartsItAgain) {
    Log log;
    TListaInstrukcji program;
    LoggingStep* step = Add(program, 0, log, 1000);
    int restarts = 0;
    step->onExecute = [&] {
        if (restarts++ == 0) {
            program.StartAt(0);
        }
    };
    for (int i = 0; i < 3; ++i) {
        program.Process();
    }
    EXPECT_EQ(log, (Log{"0:S", "0:E", "0:S"}));
}

TEST(Sequencer, ATickDuringAPhaseIsIgnoredAndAThrowingPhaseLeavesTheProgramUsable) {
    Log log;
    TListaInstrukcji program;
    LoggingStep* step = Add(program, 0, log, 2);
    step->onExecute = [&] { program.Process(); };
    program.Process();
    program.Process();
    EXPECT_EQ(log, (Log{"0:S", "0:E"}));

    step->onExecute = [] { throw std::runtime_error("phase failed"); };
    EXPECT_THROW(program.Process(), std::runtime_error);
    EXPECT_FALSE(program.IsBusy());
    step->onExecute = nullptr;
    program.Process(); // the step is executed again: the thrown phase made no transition
    program.Process();
    EXPECT_TRUE(program.IsFinished());
    EXPECT_EQ(log.back(), "0:F");
}

} // namespace
