// The window shell: bind runs the source, the window's own work and the logic in that order,
// refresh the source and then the logic; the logic object of a class is the newest window's;
// a window that keeps the model keeps it alive; the program's refresh leaves the values of a
// window nobody sees until it is shown, and leaves out whole one that has nothing to do unseen.

#include "BoundControlsRig.h"
#include "TGuiLogic.h"
#include "TIlxVarkComboBox_2wer.h"
#include "TIlxVarkLabelStringValue.h"
#include "TIlxVarkLabelValue.h"
#include "TIlxVarkPanel.h"
#include "TProgramWindowShell.h"
#include "TVarkWindowShell.h"

#include <QLineEdit>
#include <QTest>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace bound;

std::vector<std::string> calls;

class TGuiSample : public TGuiLogic {
public:
    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model) override {
        calls.push_back(model ? "logic bind" : "logic bind to nothing");
        reasons.push_back(BindReason());
        TGuiLogic::SetVirtualVark(std::move(model));
    }
    std::vector<TBindReason> reasons;
    void Process() override { calls.push_back("logic refresh"); }
    [[nodiscard]] const std::shared_ptr<TAVirtualVark>& Model() const { return model_; }
};

class TFrameSample : public TVarkWindowShell {
public:
    explicit TFrameSample(bool keepsModel) {
        SetKeepsModel(keepsModel);
        GuiLogicOf<TGuiSample>() = std::make_shared<TGuiSample>();
        combo = Attach(new TIlxVarkComboBox_2wer(this));
        combo->SetParameterNumber(kInjectorType);
        combo->vvOnValuesRefresh = [](QObject*) { calls.push_back("control"); };
        value = Attach(new TIlxVarkLabelValue(this));
        value->SetParameterNumber(kReducerTemperature);
    }
    TIlxVarkComboBox_2wer* combo;
    TIlxVarkLabelValue* value;

protected:
    [[nodiscard]] TGuiLogic* GetLogic() const override { return GuiLogicOf<TGuiSample>().get(); }
    void BindWindow(const std::shared_ptr<TAVirtualVark>&) override { calls.push_back("window bind"); }
    void FinishBinding() override { calls.push_back("window finish"); }
    void ProcessWindow() override { calls.push_back("window refresh"); }
};

// The model owned by the fixture, shared without being freed by the share.
std::shared_ptr<TAVirtualVark> Shared(TVark_v2& model) {
    return {std::shared_ptr<void>(), &model};
}

TEST_F(BoundControls, BindAndRefreshRunSourceWindowAndLogicInOrder) {
    TFrameSample frame(false);
    calls.clear();
    frame.SetVirtualVark(Shared(*model), TBindReason::Controller);
    // The source looks up, then draws every value anew.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"control", "control", "window bind", "logic bind", "window finish"}));

    model->RefreshAllParams();
    calls.clear();
    frame.Process();
    EXPECT_EQ(calls, (std::vector<std::string>{"control", "logic refresh", "window refresh"}));

    calls.clear();
    frame.SetVirtualVark(nullptr, TBindReason::Controller);
    // Nothing to draw once bound to nothing.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"control", "window bind", "logic bind to nothing", "window finish"}));
    EXPECT_FALSE(frame.combo->IsBound());
}

// Whatever the reason of a binding, every value is drawn anew: one the model did not change in
// its last cycle keeps no other model's or language's drawing. The logic hears the reason, and
// outside a binding that names one a binding is another controller's.
TEST_F(BoundControls, EveryBindingRedrawsEveryValueAndTellsTheLogicWhy) {
    ControllerHolds(kReducerTemperatureAt, 40);
    model->RefreshAllParams();
    Cycles(4);
    TFrameSample frame(false);
    auto* value = frame.value;
    frame.SetVirtualVark(Shared(*model), TBindReason::Controller);
    ASSERT_DOUBLE_EQ(value->GetValue(), 40.0);
    TGuiSample& logic = *GuiLogicOf<TGuiSample>();
    for (const TBindReason reason :
         {TBindReason::SameModel, TBindReason::Recording, TBindReason::Controller}) {
        SCOPED_TRACE(static_cast<int>(reason));
        value->setText(QStringLiteral("stale"));
        logic.reasons.clear();
        frame.SetVirtualVark(Shared(*model), reason);
        EXPECT_NE(value->text(), QStringLiteral("stale"));
        EXPECT_EQ(logic.reasons, std::vector<TBindReason>{reason});
    }
    logic.reasons.clear();
    logic.SetVirtualVark(Shared(*model));
    EXPECT_EQ(logic.reasons, std::vector<TBindReason>{TBindReason::Controller});
}

TEST_F(BoundControls, TheNewestWindowOwnsTheLogicAndAKeptModelStaysAlive) {
    TFrameSample first(true);
    const std::weak_ptr<TGuiSample> firstLogic = GuiLogicOf<TGuiSample>();
    TFrameSample second(false);
    EXPECT_TRUE(firstLogic.expired());
    ASSERT_NE(GuiLogicOf<TGuiSample>(), nullptr);

    auto offline = std::make_shared<TVark_v2>(nullptr, "");
    offline->Initialize(nullptr);
    const std::weak_ptr<TAVirtualVark> watch = offline;
    first.SetVirtualVark(offline, TBindReason::Controller);
    GuiLogicOf<TGuiSample>()->SetVirtualVark(nullptr);
    offline.reset();
    EXPECT_FALSE(watch.expired()) << "the window that keeps the model";
    first.SetVirtualVark(nullptr, TBindReason::Controller);
    EXPECT_TRUE(watch.expired());
    GuiLogicOf<TGuiSample>().reset();
}

class TWindowSample : public TProgramWindowShell {
public:
    TWindowSample() : TProgramWindowShell("TWindowSample", TKind::Form, nullptr) {
        panel = Attach(new TIlxVarkPanel(this));
        panel->SetParameterNumber(kInjectorType);
        panel->vvOnProcess = [this](QObject*) { ++containerRefreshes; };
        watcher = Attach(new TIlxVarkComboBox_2wer(panel));
        watcher->SetParameterNumber(kInjectorType);
        watcher->vvOnValuesRefresh = [this](QObject*) { ++redraws; };
        shown = Attach(new TIlxVarkLabelStringValue(panel));
        shown->SetParameterNumber(kInjectorType);
    }
    TIlxVarkPanel* panel;
    TIlxVarkComboBox_2wer* watcher;
    TIlxVarkLabelStringValue* shown;
    int containerRefreshes = 0;
    int windowRefreshes = 0;
    int redraws = 0;
    bool rests = false;
    bool canRestUntilShown = false;
    int wakes = 0;

protected:
    void ProcessWindow() override { ++windowRefreshes; }
    [[nodiscard]] bool CanRestUnseen() const override { return rests || canRestUntilShown; }
    [[nodiscard]] bool CanRestUntilShown() const override { return canRestUntilShown; }
    void EndRest() override {
        EXPECT_EQ(windowRefreshes, wokenAfter_) << "woken before the refresh that follows a rest";
        ++wakes;
    }

public:
    int wokenAfter_ = 0;
};

// A window bound to the model beside a chooser of the same parameter on the rig's own form.
class UnseenWindow : public BoundControls {
protected:
    void SetUp() override {
        BoundControls::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ControllerHolds(kInjectorTypeAt, 2);
        chooser = Add<TIlxVarkComboBox_2wer>();
        chooser->SetParameterNumber(kInjectorType);
        Bind();
        hidden.SetVirtualVark(Shared(*model));
    }
    // The program's tick: the windows refresh, then the model runs.
    void ProgramTicks(int n) {
        for (int i = 0; i < n; ++i) {
            hidden.ProcessLeavingUnseenControls();
            Cycle();
        }
    }
    TIlxVarkComboBox_2wer* chooser = nullptr;
    TWindowSample hidden;
};

TEST_F(UnseenWindow, IsRedrawnWithTheCurrentValuesWhenShown) {
    // Until the model has sent everything, and some ticks more.
    const auto programSettles = [&] {
        TickUntilSent([&] { ProgramTicks(1); });
        ProgramTicks(5);
    };
    model->RefreshAllParams();
    hidden.redraws = 0;
    ProgramTicks(3);
    EXPECT_EQ(hidden.redraws, 0) << "the change of binding waits for the window";
    EXPECT_EQ(hidden.containerRefreshes, 3) << "a container's own work does not wait";
    EXPECT_EQ(hidden.windowRefreshes, 3);

    chooser->setCurrentIndex(5);
    emit chooser->activated(5);
    programSettles();
    ASSERT_EQ(sim.ImageByte(kInjectorTypeAt), 5);
    EXPECT_EQ(hidden.redraws, 0);
    EXPECT_NE(hidden.watcher->currentIndex(), 5);

    hidden.show();
    EXPECT_EQ(hidden.watcher->currentIndex(), 5) << "shown after its change was gone";
    EXPECT_EQ(hidden.shown->text(), chooser->itemText(5));
    EXPECT_EQ(hidden.redraws, 1);
    ProgramTicks(5);
    EXPECT_EQ(hidden.redraws, 1) << "no change, no redraw";

    chooser->setCurrentIndex(7);
    emit chooser->activated(7);
    programSettles();
    EXPECT_EQ(hidden.watcher->currentIndex(), 7) << "changes reach the shown window again";
    EXPECT_EQ(hidden.redraws, 2);

    // Hidden again, and refreshed by its owner as well as by the program: the owner's refresh
    // still redraws what changed, and nothing more until the window is shown.
    hidden.hide();
    chooser->setCurrentIndex(3);
    emit chooser->activated(3);
    TickUntilSent([&] {
        hidden.ProcessLeavingUnseenControls();
        hidden.Process();
        Cycle();
    });
    EXPECT_EQ(hidden.watcher->currentIndex(), 3);
    EXPECT_EQ(hidden.redraws, 3);
    hidden.show();
    EXPECT_EQ(hidden.redraws, 4);
}

TEST_F(UnseenWindow, WithNothingToDoItRestsUntilItIsSeenAndThenWakesOnce) {
    TWindowSample& form = hidden;
    model->RefreshAllParams();
    form.rests = true;
    chooser->setCurrentIndex(5);
    emit chooser->activated(5);
    TickUntilSent([&] { ProgramTicks(1); });
    ProgramTicks(3);
    ASSERT_EQ(sim.ImageByte(kInjectorTypeAt), 5);
    EXPECT_EQ(form.windowRefreshes, 0);
    EXPECT_EQ(form.containerRefreshes, 0);
    EXPECT_EQ(form.wakes, 0);

    form.show();
    EXPECT_EQ(form.watcher->currentIndex(), 5) << "the values are drawn when it is shown";
    ProgramTicks(3);
    EXPECT_EQ(form.wakes, 1);
    EXPECT_EQ(form.windowRefreshes, 3) << "seen, it works whatever it says";

    // Hidden with something to do unseen: it keeps working, and there is nothing to wake.
    form.hide();
    form.rests = false;
    ProgramTicks(2);
    EXPECT_EQ(form.windowRefreshes, 5);
    form.rests = true;
    ProgramTicks(2);
    EXPECT_EQ(form.windowRefreshes, 5);
    // Its owner's own refresh is never left out.
    form.wokenAfter_ = 5;
    form.Process();
    EXPECT_EQ(form.windowRefreshes, 6);
    EXPECT_EQ(form.wakes, 2);
}

// The program's refresh may leave a window out until it is shown only while its rest does not
// depend on anything else, and any shown window, also one shown with its owner, is counted.
TEST_F(UnseenWindow, SleepsUntilShownOnlyWhileItsRestCannotEndUnseen) {
    TWindowSample& form = hidden;
    const struct {
        bool rests;
        bool untilShown;
        bool seen;
        bool sleeps;
    } cases[] = {
        {false, false, false, false}, {true, false, false, false}, {false, true, false, true},
        {false, true, true, false},   {true, true, false, true},
    };
    for (const auto& c : cases) {
        form.rests = c.rests;
        form.canRestUntilShown = c.untilShown;
        form.setVisible(c.seen);
        form.wokenAfter_ = form.windowRefreshes;
        EXPECT_EQ(form.ProcessLeavingUnseenControls(), c.sleeps)
            << c.rests << c.untilShown << c.seen;
    }

    std::uint64_t shown = TVarkWindowShell::WindowRestEndCount();
    form.show();
    EXPECT_GT(TVarkWindowShell::WindowRestEndCount(), shown);
    QWidget owner;
    (void)new TVarkWindowShell(&owner);
    shown = TVarkWindowShell::WindowRestEndCount();
    owner.show();
    EXPECT_GT(TVarkWindowShell::WindowRestEndCount(), shown) << "shown with its owner";
}

// Escape closes a form as its title bar's close button does, from whichever control has the
// focus; a frame inside a window leaves the key to its window.
TEST(WindowShell, EscapeClosesAFormAndNotAFrame) {
    for (const TProgramWindowShell::TKind kind :
         {TProgramWindowShell::TKind::Form, TProgramWindowShell::TKind::Frame}) {
        const bool form = kind == TProgramWindowShell::TKind::Form;
        SCOPED_TRACE(form ? "form" : "frame");
        TProgramWindowShell window("TEscapeSample", kind, nullptr);
        auto* field = new QLineEdit(&window);
        window.show();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_EQ(window.isVisible(), !form);
        window.show();
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_EQ(window.isVisible(), !form);
    }
}

} // namespace
