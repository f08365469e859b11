// The common check that every calibration step runs on each tick: which readings end the
// calibration, with or without a box, and which questions are asked once per run.

#include "CalibrationRig.h"
#include "MessageBoxFlags.h"
#include "TIKPoczekaj.h"

#include <optional>

namespace {

struct TCheckCase {
    const char* name;
    TEngine engine;
    std::vector<std::string> boxes; // texts, "<key>[<placeholder>]"
    bool ends = false;
    std::vector<int> answers{};
    bool rpmCheck = true;
    std::optional<double> rpmValue{}; // a reading the live block cannot carry
};

TEngine With(int rpm, double manifold = 0.35) {
    TEngine engine;
    engine.rpm = rpm;
    engine.manifoldPressure = manifold;
    return engine;
}

TEngine Failed(std::vector<int> injectors) {
    TEngine engine;
    engine.failedInjectors = std::move(injectors);
    return engine;
}

TEngine IgnitionOff() {
    TEngine engine;
    engine.ignition = false;
    return engine;
}

TEngine ControllerError() {
    TEngine engine;
    engine.controllerError = true;
    return engine;
}

// A long wait, so that only the check can end the step.
class CommonCheckTable : public CalibrationRig, public testing::WithParamInterface<TCheckCase> {};

TEST_P(CommonCheckTable, EndsOrAsksAsTheReadingsSay) {
    const TCheckCase& c = GetParam();
    for (const int answer : c.answers) {
        presenter->Answer(answer);
    }
    auto wait = std::make_unique<TIKPoczekaj>(100.0);
    if (!c.rpmCheck) {
        wait->DisableRpmCheck();
    }
    Add(std::move(wait));
    Show(c.engine);
    Step(); // start
    if (c.rpmValue) {
        ScalarOf(*model, 1030).SetValue(*c.rpmValue);
        program.Process();
    } else {
        Step();
    }
    Step(); // a question is not asked twice in a run
    std::vector<std::string> texts;
    for (const auto& box : presenter->boxes) {
        texts.push_back(box.text);
    }
    EXPECT_EQ(texts, c.boxes);
    EXPECT_EQ(aborts, c.ends ? 1 : 0);
    if (c.ends) {
        // The abort step took the engine back to petrol and told the controller.
        EXPECT_TRUE(RunToEnd());
        EXPECT_EQ(SentCount(0x05), 1u);
        EXPECT_EQ(ScalarOf(*model, 1310).GetValue(), 0.0);
    } else {
        EXPECT_FALSE(program.GetCurrentStep()->IsDone());
    }
}

// clang-format off
const TCheckCase kCases[] = {
    {"Rpm1100Passes",                 With(1100), {}},
    {"Rpm1100point5Ends",             With(1100), {"202_30[%s]"}, true, {}, true, 1100.5},
    {"Rpm4000PassesWithoutTheLimit",  With(4000), {}, false, {}, false},
    {"Rpm49EndsSilently",             With(49), {}, true},
    {"Rpm50PassesButIsALowIdle",      With(50), {"202_41[50]"}},
    {"IgnitionOffEndsSilently",       IgnitionOff(), {}, true},
    {"ControllerErrorEndsSilently",   ControllerError(), {}, true},
    {"ManifoldPressure0point2Passes", With(800, 0.2), {}},
    {"ManifoldPressure0point6Passes", With(800, 0.6), {}},
    {"ManifoldPressure0point19AsksOnce", With(800, 0.19), {"202_40[0.19]"}},
    {"ManifoldPressureNoEnds",        With(800, 0.61), {"202_40[0.61]"}, true, {IDNO}},
    {"LowIdleAsksOnce",               With(450), {"202_41[450]"}},
    {"LowIdleNoEnds",                 With(450), {"202_41[450]"}, true, {IDNO}},
    {"BothQuestionsInOneTick",        With(450, 0.7), {"202_40[0.7]", "202_41[450]"}},
    {"InjectorsOneAndEightFail",      Failed({1, 8}), {"202_42[ 1 8]"}, true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Readings, CommonCheckTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TCheckCase>& c) {
                             return std::string(c.param.name);
                         });

using CommonCheckRun = CalibrationRig;

TEST_F(CommonCheckRun, ALostLinkEndsTheCalibrationWithoutABox) {
    Add(std::make_unique<TIKPoczekaj>(100.0));
    Step();
    (void)model->Disconnect();
    Step();
    EXPECT_EQ(aborts, 1);
    EXPECT_TRUE(presenter->boxes.empty());
}

TEST_F(CommonCheckRun, ANewRunAsksTheQuestionsAgain) {
    Show(With(450, 0.19));
    for (int run = 0; run < 2; ++run) {
        program.Clear();
        Add(std::make_unique<TIKPoczekaj>(100.0));
        for (int i = 0; i < 3; ++i) {
            Step();
        }
    }
    EXPECT_EQ(BoxKeys(), (std::vector<std::string>{"202_40", "202_41", "202_40", "202_41"}));
}

} // namespace
