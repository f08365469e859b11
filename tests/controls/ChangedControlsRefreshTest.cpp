// A window's refresh asks only the controls of the parameters that changed since its last
// refresh, yet every control still shows its parameter's current value, whichever way the
// value changed: an answer from the controller, a write and its echo, a loaded settings file,
// a write the controller never took that rolled back.

#include "BoundControlsRig.h"
#include "FormatFloat.h"
#include "TAVirtualVarkParamHandler.h"
#include "TAVirtualVarkParamWithString.h"
#include "TIlxVarkLabelStringValue.h"
#include "TIlxVarkLabelValue.h"
#include "TIlxVarkRXSpinEdit.h"
#include "TSerializacjaDanych.h"

#include <functional>
#include <string>

namespace {

using namespace bound;

class ChangedControls : public BoundControls {
protected:
    void SetUp() override {
        BoundControls::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ControllerHolds(kReducerTemperatureAt, 40);
        ControllerHolds(kMinGasTemperatureAt, 10);
        reducer = Label(kReducerTemperature);
        reducerEdit = Add<TIlxVarkRXSpinEdit>();
        reducerEdit->SetParameterNumber(kReducerTemperature);
        minGas = Label(kMinGasTemperature);
        opening = Label(kInjectionOpening);
        injectorType = Add<TIlxVarkLabelStringValue>();
        injectorType->SetParameterNumber(kInjectorType);
        Bind();
        // As a window shown after binding; its first refresh asks every control, then all
        // is quiet.
        source.RedrawAll();
        Cycles(3);
    }

    TIlxVarkLabelValue* Label(int number) {
        auto* label = Add<TIlxVarkLabelValue>();
        label->SetFloatFormat("0.0");
        label->SetParameterNumber(number);
        return label;
    }
    // The controller's settings are read while the window refreshes on every tick.
    void ReadWhileShown() {
        (void)model->GetSettingsReadPacket()->Enqueue();
        SettleWrites();
    }
    // What a label of the parameter must show now.
    [[nodiscard]] QString Current(int number) const {
        return QString::fromStdString(FormatFloat("0.0", Par(number).GetValue()));
    }
    void ExpectAllCurrent() const {
        EXPECT_EQ(reducer->text(), Current(kReducerTemperature));
        EXPECT_DOUBLE_EQ(reducerEdit->value(), Par(kReducerTemperature).GetValue());
        EXPECT_EQ(minGas->text(), Current(kMinGasTemperature));
        EXPECT_EQ(opening->text(), Current(kInjectionOpening));
        EXPECT_EQ(injectorType->text().toStdString(),
                  dynamic_cast<TAVirtualVarkParamWithString&>(Par(kInjectorType)).GetValueText());
    }

    TIlxVarkLabelValue* reducer = nullptr;
    TIlxVarkRXSpinEdit* reducerEdit = nullptr;
    TIlxVarkLabelValue* minGas = nullptr;
    TIlxVarkLabelValue* opening = nullptr;
    TIlxVarkLabelStringValue* injectorType = nullptr;
};

TEST_F(ChangedControls, ARefreshAsksOnlyTheControlsOfTheParametersThatChanged) {
    const std::uint64_t before = source.GetControlVisitCount();
    Cycles(3);
    EXPECT_EQ(source.GetControlVisitCount(), before) << "nothing changed: no control asked";

    // Both controls of the reducer temperature, and no other.
    sim.SetImageByte(kReducerTemperatureAt, 55);
    ReadWhileShown();
    EXPECT_EQ(source.GetControlVisitCount() - before, 2u);
    EXPECT_EQ(reducer->text(), Current(kReducerTemperature));
    EXPECT_DOUBLE_EQ(reducerEdit->value(), 55);
    Cycles(3);
    EXPECT_EQ(source.GetControlVisitCount() - before, 2u) << "each change is asked about once";
    ExpectAllCurrent();
}

TEST_F(ChangedControls, ALookupByAnyControlHasEveryControlAskedOnce) {
    const std::uint64_t before = source.GetControlVisitCount();
    auto* late = Label(kMinGasTemperature);
    late->SetVirtualVarkSource(&source);
    source.Initialize();
    Cycle();
    EXPECT_EQ(source.GetControlVisitCount() - before, 6u) << "every value control of the window";
    Cycles(2);
    EXPECT_EQ(source.GetControlVisitCount() - before, 6u);
    EXPECT_EQ(late->text(), Current(kMinGasTemperature));
}

// Between two refreshes of the window more changes were noted than the journal holds: the
// change of the reducer temperature is no longer in it, so every control is asked.
TEST_F(ChangedControls, AWindowThatFellBehindTheJournalAsksEveryControl) {
    Par(kReducerTemperature).SetValue(66);
    Tick();
    ASSERT_TRUE(Par(kReducerTemperature).IsChanged());
    for (std::uint64_t i = 0; i <= TParamChangeJournal::kCapacity; ++i) {
        TParamChangeJournal::Note(&Par(kMinGasTemperature));
    }
    source.Process();
    EXPECT_EQ(reducer->text(), Current(kReducerTemperature));
    EXPECT_DOUBLE_EQ(reducerEdit->value(), 66);
}

struct ChangeCase {
    const char* name;
    // Changes some parameters the window shows, by some path, and lets the ticks run.
    std::function<void(ChangedControls&)> change;
};

class ChangedControlsBy : public ChangedControls, public testing::WithParamInterface<ChangeCase> {
public:
    void Answer() {
        sim.SetImageByte(kMinGasTemperatureAt, 20);
        sim.SetImageByte(kReducerTemperatureAt, 60);
        ReadWhileShown();
        Cycles(2);
    }
    void WriteEcho() {
        // Written by the model's own code, not through any control: a rule, another window.
        Par(kMinGasTemperature).SetValue(-5);
        SettleWrites();
        Cycles(2);
        ASSERT_EQ(sim.ImageByte(kMinGasTemperatureAt), static_cast<std::uint8_t>(-5));
    }
    void SettingsFile() {
        TSerializacjaDanych saved;
        Par(kReducerTemperature).SetValue(70);
        Par(kInjectorType).SetValue(3);
        SettleWrites();
        model->SaveAllParams(saved);
        Par(kReducerTemperature).SetValue(45);
        Par(kInjectorType).SetValue(5);
        SettleWrites();
        Cycles(2);
        saved.SetPosition(0);
        ASSERT_TRUE(model->LoadParams(saved));
        Cycles(2);
        ASSERT_DOUBLE_EQ(Par(kReducerTemperature).GetValue(), 70);
    }
    void RolledBack() {
        sim.SetDeafTo(kReducerTemperatureRequest);
        reducerEdit->SetValue(80);
        Cycles(2);
        ASSERT_EQ(reducer->text(), Current(kReducerTemperature)) << "the write shown while it waits";
        ASSERT_DOUBLE_EQ(Par(kReducerTemperature).GetValue(), 80);
        SettleWrites();
        Cycles(2);
        ASSERT_DOUBLE_EQ(Par(kReducerTemperature).GetValue(), 40) << "the write rolled back";
    }
};

TEST_P(ChangedControlsBy, EveryControlShowsItsParametersCurrentValue) {
    GetParam().change(*this);
    ExpectAllCurrent();
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ChangedControlsBy,
    testing::Values(ChangeCase{"Answer", [](ChangedControls& rig) { static_cast<ChangedControlsBy&>(rig).Answer(); }},
                    ChangeCase{"WriteEcho",
                               [](ChangedControls& rig) { static_cast<ChangedControlsBy&>(rig).WriteEcho(); }},
                    ChangeCase{"SettingsFile",
                               [](ChangedControls& rig) { static_cast<ChangedControlsBy&>(rig).SettingsFile(); }},
                    ChangeCase{"RolledBack",
                               [](ChangedControls& rig) { static_cast<ChangedControlsBy&>(rig).RolledBack(); }}),
    [](const testing::TestParamInfo<ChangeCase>& param) { return std::string(param.param.name); });

} // namespace
