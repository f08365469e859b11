// The binding source: which controls it collects and in what order, how often it initialises
// them, and that a written value travels to the controller and back to every control bound
// to the same number exactly once.

#include "BoundControlsRig.h"
#include "TIlxVarkBitBtn.h"
#include "TIlxVarkCheckBox.h"
#include "TIlxVarkComboBox_2wer.h"
#include "TIlxVarkGroupBox.h"
#include "TIlxVarkImage.h"
#include "TIlxVarkImageSetSwitch.h"
#include "TIlxVarkImageSwitch.h"
#include "TIlxVarkLabel.h"
#include "TIlxVarkLabelStringValue.h"
#include "TIlxVarkLabelValue.h"
#include "TIlxVarkPanel.h"
#include "TIlxVarkRXSpinEdit.h"
#include "TIlxVarkRadioButton.h"

#include <QVBoxLayout>

#include <string>
#include <vector>

namespace {

using namespace bound;

// A check box of a window's own kind; the source takes it with the check boxes.
class ChangedCheckBox : public TIlxVarkCheckBox {
public:
    using TIlxVarkCheckBox::TIlxVarkCheckBox;
};

// Puts one control of each collected class in the window, plus a nested check box and a frame with
// a source of its own. The window's source must go down into the group box but leave the frame's
// controls to the frame's source.
TEST_F(BoundControls, CollectsEveryKitClassInChildOrderButNotAFramesControls) {
    auto* first = Add<TIlxVarkCheckBox>();
    auto* group = Add<TIlxVarkGroupBox>();
    auto* nested = Add<ChangedCheckBox>(group);
    auto* last = Add<TIlxVarkCheckBox>();
    auto* frame = new QWidget(&window);
    // Owning a source is what sets this widget apart from an ordinary container such as the group
    // box above.
    TIlxVirtualVarkSource frameSource(frame);
    auto* frameBox = Add<TIlxVarkCheckBox>(frame);
    auto* frameLabel = Add<TIlxVarkLabelValue>(frame);
    auto* button = Add<TIlxVarkBitBtn>();
    auto* label = Add<TIlxVarkLabel>();
    auto* value = Add<TIlxVarkLabelValue>();
    auto* text = Add<TIlxVarkLabelStringValue>();
    auto* combo = Add<TIlxVarkComboBox_2wer>();
    auto* image = Add<TIlxVarkImage>();
    auto* panel = Add<TIlxVarkPanel>();
    auto* radio = Add<TIlxVarkRadioButton>();
    auto* spin = Add<TIlxVarkRXSpinEdit>();
    auto* setSwitch = Add<TIlxVarkImageSetSwitch>();
    auto* imageSwitch = Add<TIlxVarkImageSwitch>();
    // Inside a layout the controls are still children of the window.
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(first);

    Bind();

    // The nested box comes between the other two because the group box was added between them: its
    // children are visited before its next sibling. The derived class is listed with its base.
    EXPECT_EQ(source.CheckBoxes(), (std::vector<TIlxVarkCheckBox*>{first, nested, last}));
    EXPECT_EQ(source.GroupBoxes(), std::vector<TIlxVarkGroupBox*>{group});
    EXPECT_EQ(source.BitBtns(), std::vector<TIlxVarkBitBtn*>{button});
    EXPECT_EQ(source.Labels(), std::vector<TIlxVarkLabel*>{label});
    EXPECT_EQ(source.LabelValues(), std::vector<TIlxVarkLabelValue*>{value});
    EXPECT_EQ(source.LabelStringValues(), std::vector<TIlxVarkLabelStringValue*>{text});
    EXPECT_EQ(source.ComboBoxes(), std::vector<TIlxVarkComboBox_2wer*>{combo});
    EXPECT_EQ(source.Images(), std::vector<TIlxVarkImage*>{image});
    EXPECT_EQ(source.Panels(), std::vector<TIlxVarkPanel*>{panel});
    EXPECT_EQ(source.RadioButtons(), std::vector<TIlxVarkRadioButton*>{radio});
    EXPECT_EQ(source.SpinEdits(), std::vector<TIlxVarkRXSpinEdit*>{spin});
    EXPECT_EQ(source.ImageSetSwitches(), std::vector<TIlxVarkImageSetSwitch*>{setSwitch});
    EXPECT_EQ(source.ImageSwitches(), std::vector<TIlxVarkImageSwitch*>{imageSwitch});

    // This source has no model, which shows that collecting controls does not depend on one.
    frameSource.Initialize();
    EXPECT_EQ(frameSource.CheckBoxes(), std::vector<TIlxVarkCheckBox*>{frameBox});
    EXPECT_EQ(frameSource.LabelValues(), std::vector<TIlxVarkLabelValue*>{frameLabel});
}

// The controls are added in the reverse of the expected order, so the result can only come from
// the order of classes. None has a parameter number, and each is still called once per bind.
TEST_F(BoundControls, EachBindInitialisesEveryControlOnceClassByClass) {
    std::vector<std::string> calls;
    // Placed against the class order: panel, group box, combo box.
    auto* panel = Add<TIlxVarkPanel>();
    panel->vvOnInitialize = [&](QObject*) { calls.push_back("panel"); };
    auto* group = Add<TIlxVarkGroupBox>();
    group->vvOnInitialize = [&](QObject*) { calls.push_back("group"); };
    auto* combo = Add<TIlxVarkComboBox_2wer>();
    combo->vvOnValuesRefresh = [&](QObject*) { calls.push_back("combo"); };

    for (int bind = 1; bind <= 3; ++bind) {
        calls.clear();
        Bind();
        EXPECT_EQ(calls, (std::vector<std::string>{"combo", "group", "panel"})) << "bind " << bind;
        // The lists are rebuilt at every bind; if they were appended to, the size would follow the
        // bind number.
        EXPECT_EQ(source.Panels().size(), 1u);
    }
}

TEST_F(BoundControls, SourcesWithoutOwnerOrControlsCallNothing) {
    TIlxVirtualVarkSource ownerless;
    auto* combo = Add<TIlxVarkComboBox_2wer>();
    int refreshes = 0;
    combo->vvOnValuesRefresh = [&](QObject*) { ++refreshes; };
    ownerless.SetVirtualVark(model.get());
    // A model alone is not enough: without an owner there are no children to search, so the combo
    // box in the fixture's window is not touched.
    ownerless.Initialize();
    ownerless.Process();
    EXPECT_EQ(refreshes, 0);

    QWidget empty;
    TIlxVirtualVarkSource emptySource(&empty);
    emptySource.SetVirtualVark(model.get());
    emptySource.Initialize();
    emptySource.Process();
    EXPECT_TRUE(emptySource.CheckBoxes().empty());
}

TEST_F(BoundControls, AWriteReachesTheControllerAndRedrawsTheOtherControlOnce) {
    ControllerHolds(kInjectorTypeAt, 2);
    auto* chooser = Add<TIlxVarkComboBox_2wer>();
    auto* watcher = Add<TIlxVarkComboBox_2wer>();
    auto* shown = Add<TIlxVarkLabelStringValue>();
    for (auto* combo : {chooser, watcher}) {
        combo->SetParameterNumber(kInjectorType);
    }
    shown->SetParameterNumber(kInjectorType);
    int redraws = 0;
    // Counts redraws of the watching combo box only; those of the chooser, where the change
    // starts, are left out.
    watcher->vvOnValuesRefresh = [&](QObject*) { ++redraws; };
    Bind();
    model->RefreshAllParams();
    Cycles(2);
    ASSERT_EQ(watcher->currentIndex(), 2);
    // The first refresh has already drawn the value 2, so counting starts again from a settled
    // state.
    redraws = 0;

    Cycles(20);
    EXPECT_EQ(redraws, 0) << "no change, no redraw";

    // Changing the index from code does not emit activated, which QComboBox keeps for user
    // choices. Emitting it by hand completes the imitation of a user picking item 5.
    chooser->setCurrentIndex(5);
    emit chooser->activated(5);
    SettleWrites();
    Cycles(5);
    // Follows the value all the way round: 5 is in the controller's memory after one write
    // request, and the watcher is redrawn once, not a second time when the value is read back.
    EXPECT_EQ(sim.ImageByte(kInjectorTypeAt), 5);
    EXPECT_EQ(WritesOf(kInjectorTypeRequest), 1);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(watcher->currentIndex(), 5);
    EXPECT_EQ(shown->text(), chooser->itemText(5));
}

// A value the new model did not change in its last cycle is drawn at its binding all the same:
// a refresh redraws only what changed, and would leave the old model's value, or none.
TEST_F(BoundControls, AnotherModelsValuesAreDrawnAtItsBinding) {
    ControllerHolds(kReducerTemperatureAt, 40);
    model->RefreshAllParams();
    Cycles(2);
    Cycles(2); // nothing changes in these cycles
    auto* value = Add<TIlxVarkLabelValue>();
    value->SetParameterNumber(kReducerTemperature);
    // Having a number is not enough to be bound; the label also needs a model in which to find it.
    ASSERT_FALSE(value->IsBound()) << "no model yet";
    Bind();
    EXPECT_DOUBLE_EQ(value->GetValue(), 40.0) << "drawn by the binding, before any refresh";
    EXPECT_FALSE(value->text().isEmpty());

    source.SetVirtualVark(nullptr);
    source.Initialize();
    source.Process();
    // Planted past the control's own drawing, so the text can change only if the next binding
    // really draws, although the value is 40 both times.
    value->setText(QStringLiteral("stale"));
    Bind();
    EXPECT_NE(value->text(), QStringLiteral("stale"));
    EXPECT_DOUBLE_EQ(value->GetValue(), 40.0);
}

TEST_F(BoundControls, RefreshesThatFindNothingChangedMissNoLaterChange) {
    ControllerHolds(kReducerTemperatureAt, 40);
    ControllerHolds(kMinGasTemperatureAt, 10);
    auto* value = Add<TIlxVarkLabelValue>();
    value->SetParameterNumber(kReducerTemperature);
    Bind();
    model->RefreshAllParams();
    Cycles(2);
    ASSERT_DOUBLE_EQ(value->GetValue(), 40.0);
    // A run of cycles without changes, to show that skipping redraws does not also lose track of
    // the next change.
    Cycles(20);

    // Set by the program, not through a control.
    Par(kReducerTemperature).SetValue(60);
    SettleWrites();
    Cycles(2);
    EXPECT_DOUBLE_EQ(value->GetValue(), 60.0);

    // Bound to another number after quiet refreshes: it follows that one.
    Cycles(20);
    value->SetParameterNumber(kMinGasTemperature);
    // No cycle runs between the setter and this check, so changing the number has to fetch the
    // value 10 by itself.
    EXPECT_DOUBLE_EQ(value->GetValue(), 10.0);
    Cycles(20);
    Par(kMinGasTemperature).SetValue(-5);
    SettleWrites();
    Cycles(2);
    EXPECT_DOUBLE_EQ(value->GetValue(), -5.0);
}

// The panel has no handler during the first twenty cycles. Assigning one later must take effect
// without another bind, so a panel cannot be dropped from processing for good because it had
// nothing to do.
TEST_F(BoundControls, AContainerGivenWorkAfterQuietRefreshesDoesItWhileItsParameterIsFound) {
    auto* panel = Add<TIlxVarkPanel>();
    panel->SetParameterNumber(kReducerTemperature);
    Bind();
    model->RefreshAllParams();
    Cycles(20);
    int runs = 0;
    panel->vvOnProcess = [&runs](QObject*) { ++runs; };
    Cycles(3);
    // One run per cycle although the value does not change: a container's processing is not tied
    // to changes as a value control's redraw is.
    EXPECT_EQ(runs, 3);
    panel->SetParameterNumber(kMissing);
    Cycles(3);
    EXPECT_EQ(runs, 3) << "no work while its parameter is missing";
    panel->SetParameterNumber(kReducerTemperature);
    Cycles(3);
    // The three earlier runs plus three new ones. The cycles with the missing number are not made
    // up for, and the handler survives the change of number.
    EXPECT_EQ(runs, 6);
}

} // namespace
