// The idle multiplier step: the injection-time window, the stable wait and the time-out, the
// two questions asked once per run, and the values held in the model at its end.

#include "CalibrationRig.h"
#include "MessageBoxFlags.h"
#include "MultiplierCurve.h"
#include "TIKDobranieMnoznikaNaWolnychObrotach.h"
#include "TIKZakonczenieKalibracji.h"
#include "TVVPar_template1ByteParam.h"
#include "TVark_v8.h"

namespace {

using Idle = TIKDobranieMnoznikaNaWolnychObrotach;

template <class TModel = TVark_v2, int kGeneration = 2>
class IdleStepOn : public CalibrationRigOn<TModel, kGeneration> {
protected:
    void SetUp() override {
        CalibrationRigOn<TModel, kGeneration>::SetUp();
        if (this->HasFatalFailure()) {
            return;
        }
        // The measured idle: 3.0 ms, spread 0.1 ms.
        this->sim.SetImageByte(355, 30);
        this->ReadImage();
        ScalarOf(*this->model, 183).SetValue(0.1);
        this->sim.ClearRequests();
    }
    Idle* AddIdle(unsigned char mask, const std::function<void(Idle&)>& configure = {}) {
        auto step = std::make_unique<Idle>(mask);
        if (configure) {
            configure(*step);
        }
        return this->Add(std::move(step));
    }
    // Ticks with the injection time at this raw value until at least this long has passed.
    void Hold(int raw, TMillis ms, TMillis tick = 500) {
        TEngine e = this->engine;
        e.injectionTimeRaw = raw;
        this->Show(e);
        const TMillis end = this->clock.NowMs() + ms;
        while (this->clock.NowMs() < end) {
            this->Step(tick);
        }
    }
};

using IdleStep = IdleStepOn<>;

TEST_F(IdleStep, TheWindowLiesAroundTheMeasuredTimeWidenedByTheTolerance) {
    auto* plain = AddIdle(1);
    auto* widened = AddIdle(1, [](Idle& step) {
        step.UseTolerance();
        step.SetTolerance(4.0);
    });
    Step();
    Step();
    EXPECT_NEAR(plain->GetWindowLow(), 2.89, 1e-9);
    EXPECT_NEAR(plain->GetWindowHigh(), 3.11, 1e-9);
    ASSERT_TRUE(RunToEnd(200));
    EXPECT_NEAR(widened->GetWindowLow(), 2.59, 1e-9);
    EXPECT_NEAR(widened->GetWindowHigh(), 3.41, 1e-9);
}

TEST_F(IdleStep, AnExcursionRestartsTheStableWait) {
    auto* step = AddIdle(255, [](Idle& s) {
        s.SetStableTime(10.0);
        s.SetTimeout(180.0);
    });
    Step();
    ReadLive();
    // On gas with every cylinder of the four.
    EXPECT_EQ(sim.LiveByte(2) & 0x01, 0x01);
    EXPECT_EQ(sim.LiveByte(4), 0x0F);
    Hold(30, 6000);
    EXPECT_FALSE(step->IsDone());
    Hold(32, 500); // 3.2 ms, outside 2.89 .. 3.11
    Hold(30, 9000);
    EXPECT_FALSE(step->IsDone());
    Hold(30, 1000);
    EXPECT_TRUE(step->IsDone());
    EXPECT_TRUE(presenter->boxes.empty());
}

TEST_F(IdleStep, ATimeOutTakesTheValuesWithoutAWord) {
    TEngine e = engine;
    e.injectionTimeRaw = 50;
    e.currentMultiplier = 1.37;
    e.gasPressure = 1.25;
    e.gasTemperature = 18;
    Show(e);
    auto* step = AddIdle(1);
    Step(); // start
    const TMillis started = clock.NowMs();
    while (clock.NowMs() < started + 39'000) {
        Step(500);
    }
    EXPECT_FALSE(step->IsDone());
    ASSERT_TRUE(RunToEnd(10, 500));
    EXPECT_EQ(aborts, 0);
    EXPECT_TRUE(presenter->boxes.empty());
    EXPECT_DOUBLE_EQ(ScalarOf(*model, 181).GetValue(), 1.37);
    EXPECT_DOUBLE_EQ(ScalarOf(*model, 106).GetValue(), 1.25);
    EXPECT_DOUBLE_EQ(ScalarOf(*model, 182).GetValue(), 18.0);
    EXPECT_DOUBLE_EQ(ScalarOf(*model, 180).GetValue(), 3.0);
    // Held for the end of the calibration: none of them went to the controller on its own.
    EXPECT_EQ(SentCount(0x2B), 0u);
    EXPECT_EQ(SentCount(0x19), 0u);
    EXPECT_EQ(SentCount(0x02), 0u);
    EXPECT_FALSE(model->HasParam(194));
}

// The run keeps what a timed-out idle step stored, but its end says the idle never settled
// when the multiplier stored is that one: the last idle step's values are the stored ones.
TEST_F(IdleStep, TheEndOfARunSaysWhetherTheStoredMultiplierCameFromASettledIdle) {
    struct TCase {
        const char* what;
        std::vector<bool> settles; // one idle step each, in order
        std::string box;
        std::string caption;
    };
    const std::vector<TCase> cases = {
        {"one idle step that settles", {true}, "202_19", "1402"},
        {"one idle step that times out", {false}, "202_20", "1400"},
        {"the first times out, the last settles", {false, true}, "202_19", "1402"},
        {"the first settles, the last times out", {true, false}, "202_20", "1400"},
    };
    TMultiplierCurve curve;
    for (const TCase& c : cases) {
        program.Clear();
        presenter->boxes.clear();
        for (std::size_t i = 0; i < c.settles.size(); ++i) {
            AddIdle(1);
        }
        Add(std::make_unique<TIKZakonczenieKalibracji>(curve.points));
        TEngine e = engine;
        e.currentMultiplier = 1.37;
        for (int tick = 0; tick < 400 && !program.IsFinished(); ++tick) {
            // 3.0 ms lies in the window around the measured 3.0 ms; 5.0 ms never does.
            const std::size_t index = program.GetCurrentIndex();
            e.injectionTimeRaw = index < c.settles.size() && !c.settles[index] ? 50 : 30;
            Show(e);
            clock.Advance(500);
            program.Process();
        }
        ASSERT_TRUE(program.IsFinished()) << c.what;
        EXPECT_EQ(aborts, 0) << c.what;
        ASSERT_EQ(BoxKeys(), std::vector<std::string>{c.box}) << c.what;
        EXPECT_EQ(presenter->boxes[0].caption.substr(0, 4), c.caption) << c.what;
        // Stored and sent all the same.
        EXPECT_DOUBLE_EQ(ScalarOf(*model, 181).GetValue(), 1.37) << c.what;
        ASSERT_FALSE(DataOf(0x02).empty()) << c.what;
        EXPECT_EQ(DataOf(0x02).back().at(2), 137) << c.what;
    }
}

struct TQuestionCase {
    const char* name;
    bool cng;
    double gasPressure;
    int gasTemperature;
    std::vector<std::string> boxes;
    bool answerNo;
};

class IdleQuestions : public IdleStep, public testing::WithParamInterface<TQuestionCase> {};

TEST_P(IdleQuestions, AreAskedOncePerRun) {
    const TQuestionCase& c = GetParam();
    if (c.cng) {
        sim.SetImageByte(630, static_cast<std::uint8_t>(sim.ImageByte(630) | 0x02));
        ReadImage();
    }
    TEngine e = engine;
    e.gasPressure = c.gasPressure;
    e.gasTemperature = c.gasTemperature;
    Show(e);
    if (c.answerNo) {
        presenter->Answer(IDNO);
    }
    const double multiplier = ScalarOf(*model, 181).GetValue();
    auto* first = AddIdle(1);
    AddIdle(85);
    // The pressure question waits for half the stable time.
    Step();
    Step(2000);
    EXPECT_TRUE(presenter->boxes.empty());
    ASSERT_TRUE(RunToEnd(400, 500));
    EXPECT_EQ(BoxKeys(), c.boxes);
    EXPECT_EQ(aborts, c.answerNo ? 1 : 0);
    if (c.answerNo) {
        EXPECT_EQ(ScalarOf(*model, 181).GetValue(), multiplier);
        EXPECT_EQ(SentCount(0x05), 1u);
    }
    EXPECT_TRUE(first->IsDone());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(GasReadings, IdleQuestions, testing::Values(
    TQuestionCase{"NothingToAsk",            false, 1.2, 0,  {}, false},
    TQuestionCase{"HighLpgPressure",         false, 1.7, 20, {"202_11"}, false},
    TQuestionCase{"HighLpgPressureNo",       false, 1.7, 20, {"202_11"}, true},
    TQuestionCase{"HighPressureOnCng",       true,  1.7, 20, {}, false},
    TQuestionCase{"LowPressureOnCng",        true,  0.4, 20, {"202_11"}, false},
    TQuestionCase{"FreezingGas",             false, 1.2, -1, {"202_13"}, false},
    TQuestionCase{"FreezingGasNo",           false, 1.2, -1, {"202_13"}, true},
    TQuestionCase{"BothOnce",                false, 0.3, -5, {"202_11", "202_13"}, false}),
    [](const testing::TestParamInfo<TQuestionCase>& c) { return std::string(c.param.name); });
// clang-format on

// A model that keeps the manifold pressure at calibration, as generation 8 does.
class VarkWithCalibrationManifoldPressure : public TVark_v2 {
public:
    VarkWithCalibrationManifoldPressure(std::shared_ptr<TVirtualVarkCommPort> port,
                                        const std::string& language)
        : TVark_v2(std::move(port), language) {
        auto pressure = std::make_shared<TVVPar_template1ByteParam>(nullptr, 0.0, 2.55, 0.01);
        GetRegistry().RegisterParam(pressure.get(), 194, "Par_Kalibracja_CisnienieWKolektorze");
        AddOwnedParam(194, std::move(pressure));
    }
};

// A model and the generation of the simulated controller it is connected to.
template <class TModel, int kGenerationOfSim> struct ModelOn {
    using Model = TModel;
    static constexpr int kGeneration = kGenerationOfSim;
};

template <class T> class IdleStepWith194 : public IdleStepOn<typename T::Model, T::kGeneration> {};
using ModelsWith194 = testing::Types<ModelOn<VarkWithCalibrationManifoldPressure, 2>, ModelOn<TVark_v8, 8>>;
TYPED_TEST_SUITE(IdleStepWith194, ModelsWith194);

TYPED_TEST(IdleStepWith194, TheManifoldPressureIsHeldWhereTheModelKeepsIt) {
    TEngine e = this->engine;
    e.manifoldPressure = 0.42;
    this->Show(e);
    this->AddIdle(1);
    ASSERT_TRUE(this->RunToEnd(200, 500));
    ASSERT_TRUE(this->model->HasParam(194));
    EXPECT_DOUBLE_EQ(ScalarOf(*this->model, 194).GetValue(), 0.42);
}

} // namespace
