// Containers, the command button, and what binding does with controls whose parameter the
// model lacks: value controls are disabled and write nothing; a later binding that finds the
// parameter enables again only what it disabled.

#include "BoundControlsRig.h"
#include "TIlxVarkBitBtn.h"
#include "TIlxVarkCheckBox.h"
#include "TIlxVarkComboBox_2wer.h"
#include "TIlxVarkDraw3D.h"
#include "TIlxVarkGroupBox.h"
#include "TIlxVarkImage.h"
#include "TIlxVarkImageSetSwitch.h"
#include "TIlxVarkImageSwitch.h"
#include "TIlxVarkLabel.h"
#include "TIlxVarkLabelStringValue.h"
#include "TIlxVarkLabelValue.h"
#include "TIlxVarkLangTranslator.h"
#include "TIlxVarkPanel.h"
#include "TIlxVarkRXSpinEdit.h"
#include "TIlxVarkRadioButton.h"

#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace bound;

// One value control of each kind, reached through the same few operations.
struct ValueControl {
    // Goes into the failure messages, since one loop runs over controls of different kinds and a
    // bare line number would not tell which one failed.
    std::string name;
    QWidget* widget;
    // Sets the number first and the index second. A kind with neither index setter silently drops
    // the index, which is why callers look at hasIndex before using an index other than 0.
    std::function<void(int number, int index)> bindTo;
    // Calls the control directly instead of sending mouse or key events. Qt withholds such events
    // from a disabled widget, so a test using them could pass without the control's own handling
    // being exercised.
    std::function<void()> act; // what the user does to it
    // False when the control has neither index setter. For such a kind the pair (kInjectorType, 1)
    // would bind as plain kInjectorType, and the expected result would no longer apply.
    bool hasIndex = true;
};

class ValueControls : public BoundControls {
protected:
    // T has to be named at the call, because it cannot be deduced from a generic lambda passed as
    // a std::function. The closures capture the control pointer by value, so they stay usable
    // after this function returns, for as long as the control itself lives.
    template <class T> ValueControl Make(const std::string& name, std::function<void(T*)> act) {
        T* control = Add<T>();
        return {name, control,
                [control](int number, int index) {
                    control->SetParameterNumber(number);
                    // The two setter names are tested at compile time, so a control lacking one of
                    // them still compiles. A kind with a third name for its index needs a branch
                    // here and a matching term in the hasIndex expression below.
                    if constexpr (requires { control->SetParameterScalarIndex(index); }) {
                        control->SetParameterScalarIndex(index);
                    } else if constexpr (requires { control->SetParameretValueNumber(index); }) {
                        control->SetParameretValueNumber(index);
                    }
                },
                [control, act] { act(control); }, requires {control->SetParameterScalarIndex(0);
    }
    || requires { control->SetParameretValueNumber(0); }
};
} // namespace
// Each call adds nine new controls to the fixture, so a test calls it once and keeps the result.
// The string value label has an empty action because there is nothing for a user to do to it.
std::vector<ValueControl> All() {
    return {
        Make<TIlxVarkRXSpinEdit>("spin edit", [](auto* c) { c->stepUp(); }),
        Make<TIlxVarkComboBox_2wer>("combo box", [](auto* c) { emit c->activated(0); }),
        Make<TIlxVarkCheckBox>("check box", [](auto* c) { c->setChecked(!c->isChecked()); }),
        Make<TIlxVarkRadioButton>("radio button", [](auto* c) { c->setChecked(true); }),
        Make<TIlxVarkImageSwitch>("image switch", [](auto* c) { c->OnClickEvent(); }),
        Make<TIlxVarkImageSetSwitch>("image set switch", [](auto* c) { c->OnClickEvent(); }),
        Make<TIlxVarkLabelValue>("label value", [](auto* c) { c->SetValue(7); }),
        Make<TIlxVarkLabelStringValue>("label string value", [](auto*) {}),
        Make<TIlxVarkImage>("image", [](auto* c) { c->SetValue(7); }),
    };
}
}
;

// The same controls go through all the cases in turn, so each case starts from the state the one
// before it left. Every case is checked twice: straight after the setters, and again after the
// source initialises with the same model.
TEST_F(ValueControls, AMissingParameterDisablesAndWritesNothingAndAFoundOneEnablesAgain) {
    struct Case {
        const char* name;
        int number;
        int index;
        bool enabled;
    };
    // The order matters. The third case has to enable what the first two disabled, and the last
    // expects true only because the third left the controls enabled; placed right after a failing
    // case, number 0 would leave them disabled.
    const Case cases[] = {
        {"number the model lacks", kMissing, 0, false},
        {"index past the values", kInjectorType, 1, false},
        {"number found", kInjectorType, 0, true},
        {"number 0: no parameter, left as it is", 0, 0, true},
    };
    const std::vector<ValueControl> controls = All();
    // The model is set without initialising the source, so the first check in each case sees the
    // effect of the setters alone.
    source.SetVirtualVark(model.get());
    for (const Case& c : cases) {
        for (const ValueControl& control : controls) {
            SCOPED_TRACE(control.name + ", " + c.name);
            if (c.index != 0 && !control.hasIndex) {
                continue;
            }
            control.bindTo(c.number, c.index);
            EXPECT_EQ(control.widget->isEnabled(), c.enabled);
            // Only disabled controls are acted on, because an enabled one may rightly write. The
            // wire log is not cleared between controls, so it has to stay empty over the whole
            // run.
            if (!c.enabled) {
                control.act();
                SettleWrites();
                EXPECT_TRUE(Wire().empty());
            }
        }
        source.Initialize();
        for (const ValueControl& control : controls) {
            if (c.index != 0 && !control.hasIndex) {
                continue;
            }
            EXPECT_EQ(control.widget->isEnabled(), c.enabled)
                << control.name << ", " << c.name << ", rebound";
        }
    }
}

// Binding may enable again only what binding itself disabled. Here the control is already disabled
// when the missing number arrives, so finding the parameter afterwards must not undo the window's
// choice.
TEST_F(ValueControls, AControlItsWindowDisabledStaysDisabled) {
    const std::vector<ValueControl> controls = All();
    source.SetVirtualVark(model.get());
    for (const ValueControl& control : controls) {
        control.widget->setEnabled(false);
        control.bindTo(kMissing, 0);
        control.bindTo(kInjectorType, 0);
        EXPECT_FALSE(control.widget->isEnabled()) << control.name;
    }
}

// Compares a label that once showed a value with one whose number was never found. Only the first
// has something outdated to clear when the model goes away.
TEST_F(BoundControls, AValueLabelShowsNothingOfAParameterTheModelBoundSinceLacks) {
    ControllerHolds(kInjectorTypeAt, 3);
    auto* value = Add<TIlxVarkLabelValue>();
    auto* never = Add<TIlxVarkLabelValue>();
    value->SetFloatFormat("0");
    never->SetParameterNumber(kMissing);
    value->SetParameterNumber(kInjectorType);
    Bind();
    value->Redraw();
    ASSERT_EQ(value->text(), "3");
    // Taken after binding and used as the baseline, so the test does not depend on what an unbound
    // label happens to show.
    const QString neverShown = never->text();

    // Bound in place of the model: one without the parameter, then the model again.
    source.SetVirtualVark(nullptr);
    source.Initialize();
    source.RedrawAll();
    EXPECT_EQ(value->text(), "") << "no value of the model bound before";
    EXPECT_EQ(never->text(), neverShown) << "a label that never had its parameter stays as it was";
    Bind();
    source.RedrawAll();
    EXPECT_EQ(value->text(), "3");
}

TEST_F(BoundControls, ContainersShowAndNotifyByWhetherTheModelHasTheirParameter) {
    struct Case {
        const char* name;
        bool withModel;
        int number;
        bool hideFlag;
        bool visible;
        // Expected calls per container. The group box and the panel share the counters, so the
        // checks below multiply these by two.
        int initialized, processed;
    };
    // Hiding takes both the flag and a parameter that is not found. Initialising is reported
    // whenever there is a model, even if the number is missing, while processing also needs the
    // parameter: a missing number gives 1 and 0, a found one 1 and 1.
    const Case cases[] = {
        {"no model, hiding", false, kInjectorType, true, false, 0, 0},
        {"no model, not hiding", false, kInjectorType, false, true, 0, 0},
        {"missing number", true, kMissing, true, false, 1, 0},
        {"missing number, not hiding", true, kMissing, false, true, 1, 0},
        {"found", true, kInjectorType, true, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made on the stack for each case. Their destructors take them out of the window's
        // children, so the source does not meet the containers of an earlier case.
        TIlxVarkGroupBox group(&window);
        TIlxVarkPanel panel(&window);
        int initialized = 0;
        int processed = 0;
        const auto init = [&](QObject*) { ++initialized; };
        const auto process = [&](QObject*) { ++processed; };
        group.vvOnInitialize = panel.vvOnInitialize = init;
        group.vvOnProcess = panel.vvOnProcess = process;
        group.SetVirtualVarkSource(&source);
        panel.SetVirtualVarkSource(&source);
        group.SetHideIfParamNotAvaible(c.hideFlag);
        panel.SetHideIfParamNotAvaible(c.hideFlag);
        group.SetParameterNumber(c.number);
        panel.SetParameterNumber(c.number);
        source.SetVirtualVark(c.withModel ? model.get() : nullptr);
        // Discards any calls made by the setters above, so that only those from Initialize are
        // counted.
        initialized = 0;
        source.Initialize();
        source.Process();
        // isHidden tells whether the widget itself was hidden. isVisible would also be false when
        // the parent window is not shown.
        EXPECT_EQ(!group.isHidden(), c.visible);
        EXPECT_EQ(!panel.isHidden(), c.visible);
        EXPECT_EQ(initialized, 2 * c.initialized);
        EXPECT_EQ(processed, 2 * c.processed);
    }
}

TEST_F(BoundControls, NoSourceCollectsADrawingSurfaceItsUserDrivesIt) {
    auto* surface = Add<TIlxVarkDraw3D>();
    int initialized = 0;
    int processed = 0;
    surface->vvOnInitialize = [&](QObject*) { ++initialized; };
    surface->vvOnProcess = [&](QObject*) { ++processed; };
    surface->SetParameterNumber(kInjectorType);
    initialized = 0;
    Bind();
    source.Process();
    // Neither counter can go below zero, so a zero sum proves that both are zero.
    EXPECT_EQ(initialized + processed, 0);
    surface->Initialize();
    surface->Process();
    EXPECT_EQ(initialized, 1);
    EXPECT_EQ(processed, 1);
}

TEST_F(BoundControls, ANegativeNumberIsKeptByAGroupBoxAndIgnoredByAPanel) {
    auto* group = Add<TIlxVarkGroupBox>();
    auto* panel = Add<TIlxVarkPanel>();
    Bind();
    // Both start from a found parameter, so the panel's refusal shows as the old number and found
    // state surviving, while the group box takes -1 and loses its parameter.
    group->SetParameterNumber(kInjectorType);
    panel->SetParameterNumber(kInjectorType);
    group->SetParameterNumber(-1);
    panel->SetParameterNumber(-1);
    EXPECT_EQ(group->GetParameterNumber(), -1);
    EXPECT_FALSE(group->IsParamFound());
    EXPECT_EQ(panel->GetParameterNumber(), kInjectorType);
    EXPECT_TRUE(panel->IsParamFound());
}

TEST_F(BoundControls, AButtonSendsItsCommandOnlyWhenItHasOneAndIsToldTo) {
    struct Case {
        const char* name;
        int number;
        bool sendOnClick;
        int frames;
    };
    const Case cases[] = {
        {"command and sending", kStartCalibration, true, 1},
        {"sending switched off", kStartCalibration, false, 0},
        {"no such command", kMissing, true, 0},
        {"no command", 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIlxVarkBitBtn button(&window);
        button.SetVirtualVarkSource(&source);
        button.SetSendCommandOnClick(c.sendOnClick);
        Bind();
        // Set after binding, so the command is looked up in a model that is already there.
        button.SetSendCommandNumber(c.number);
        // QAbstractButton::click does nothing on a disabled button. The button must therefore stay
        // enabled, even for a missing command, for the frame count to say anything about the
        // sending rules.
        button.click();
        SettleWrites();
        EXPECT_EQ(WritesOf(kStartCalibrationRequest), c.frames);
        EXPECT_TRUE(button.isEnabled());
        // Without this the single frame of the first case would still be counted in the second,
        // which expects none.
        port->ClearLog();
    }
}

TEST_F(BoundControls, KeysBecomeCaptionsAndHintsThroughTheTranslator) {
    TIlxVarkLangTranslator translator; // no file: every key reports itself as missing
    auto* label = Add<TIlxVarkLabel>();
    label->setToolTip("designed");
    label->SetCaptionTranslate("801");
    label->SetHintTranslate("801_H");
    auto* value = Add<TIlxVarkLabelValue>();
    value->SetHintTranslate("802_H");
    auto* box = Add<TIlxVarkCheckBox>();
    box->SetCaptionTranslate("803");
    box->SetHintTranslate("803_H");
    label->SetLang(&translator);
    value->SetLang(&translator);
    box->SetLang(&translator);
    Bind();
    // Compared with the translator's own answer, so the wording it uses for a missing key can
    // change without breaking the test.
    EXPECT_EQ(label->text(), QString::fromStdString(translator.Translate("801")));
    EXPECT_EQ(label->toolTip(), "designed") << "a label without hints of its own keeps its hint";
    EXPECT_TRUE(value->toolTip().isEmpty()) << "a value label translates only a hint it already has";
    EXPECT_EQ(box->text(), QString::fromStdString(translator.Translate("803")));
    EXPECT_EQ(box->toolTip(), QString::fromStdString(translator.Translate("803_H")));
    // Hints are switched on only now, and the label is initialised again so that the hint key
    // replaces the designed text.
    label->SetShowHint(true);
    label->Initialize();
    EXPECT_EQ(label->toolTip(), QString::fromStdString(translator.Translate("801_H")));
}

} // namespace
