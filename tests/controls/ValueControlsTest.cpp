// The value controls and pictures: what each shows for the parameter's value, what a user's
// action writes to the controller, and that a veto or a key that changes nothing writes
// nothing.

#include "BoundControlsRig.h"
#include "TIlxVarkCheckBox.h"
#include "TIlxVarkComboBox_2wer.h"
#include "TIlxVarkImage.h"
#include "TIlxVarkImageSetSwitch.h"
#include "TIlxVarkImageSwitch.h"
#include "TIlxVarkLabelStringValue.h"
#include "TIlxVarkLabelValue.h"
#include "TIlxVarkRXSpinEdit.h"
#include "TIlxVarkRadioButton.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <vector>

namespace {

using namespace bound;

// Checks the controls in both directions between the screen and a simulated controller. A test
// sets a byte in the controller, binds the controls through the shared source, and calls
// Przerysuj() to draw the parameter's value. It then acts as a user would, lets SettleWrites()
// carry pending writes out, and looks at the controller's byte, the count of requests or the whole
// wire traffic. Settling comes before those checks, because a write still pending would make an
// empty wire prove nothing. The combo box's width and colour rules are tested as plain functions
// without a window.
TEST_F(BoundControls, CheckBoxShowsCheckedThenUncheckedValueAndLeavesOthers) {
    struct Case {
        double checked, unchecked;
        std::uint8_t value;
        bool before, after;
    };
    const Case cases[] = {
        {1, 0, 1, false, true}, {1, 0, 0, true, false},
        {3, 0, 3, false, true}, {1, 1, 1, true, false},  // equal values: unchecked
        {1, 0, 3, true, true},  {1, 0, 3, false, false}, // a third value changes nothing
    };
    auto* box = Add<TIlxVarkCheckBox>();
    box->SetParameterNumber(kInjectorType);
    Bind();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.checked << "/" << c.unchecked << " value " << int(c.value));
        ControllerHolds(kInjectorTypeAt, c.value);
        box->SetOnValue(c.checked);
        box->SetOffValue(c.unchecked);
        {
            const QSignalBlocker quiet(box);
            box->setChecked(c.before);
        }
        box->Przerysuj();
        EXPECT_EQ(box->isChecked(), c.after);
        SettleWrites();
        EXPECT_TRUE(Wire().empty()) << "a redraw writes nothing";
    }
}

TEST_F(BoundControls, CheckBoxStateSetByClickOrCodeIsWritten) {
    ControllerHolds(kSwitchesAt, 0);
    auto* box = Add<TIlxVarkCheckBox>();
    box->SetParameterNumber(kContinuousErrorSignal);
    Bind();
    box->Przerysuj();
    ASSERT_FALSE(box->isChecked());

    box->click();
    SettleWrites();
    // Masked to the one bit this parameter uses, so the check does not depend on the rest of the
    // byte.
    EXPECT_EQ(sim.ImageByte(kSwitchesAt) & kContinuousErrorSignalBit, kContinuousErrorSignalBit);

    box->setChecked(false);
    SettleWrites();
    EXPECT_EQ(sim.ImageByte(kSwitchesAt) & kContinuousErrorSignalBit, 0);

    // Checked again first, so that the grey state below has a set bit to clear; from an already
    // cleared bit the result would look the same without a write.
    box->setChecked(true);
    SettleWrites();
    box->setTristate(true);
    box->setCheckState(Qt::PartiallyChecked); // grey writes the unchecked value
    SettleWrites();
    EXPECT_EQ(sim.ImageByte(kSwitchesAt) & kContinuousErrorSignalBit, 0);
    // One write for each change of state: the click, the uncheck, the check and the grey state.
    EXPECT_EQ(WritesOf(kContinuousErrorSignalRequest), 4);
}

TEST_F(BoundControls, AVetoPutsTheDisplayBackAndSendsNothing) {
    ControllerHolds(kSwitchesAt, 0);
    ControllerHolds(kInjectorTypeAt, 2);
    // The handler answers through its reference arguments: clearing allow refuses the change, and
    // the third argument, the value, is left alone here.
    const auto veto = [](QObject*, bool& allow, double&) { allow = false; };
    auto* box = Add<TIlxVarkCheckBox>();
    box->SetParameterNumber(kContinuousErrorSignal);
    box->vvOnValueSet = veto;
    auto* combo = Add<TIlxVarkComboBox_2wer>();
    combo->SetParameterNumber(kInjectorType);
    combo->vvOnValueSet = veto;
    auto* imageSwitch = Add<TIlxVarkImageSwitch>();
    imageSwitch->SetParameterNumber(kContinuousErrorSignal);
    imageSwitch->SetValue1(0);
    imageSwitch->SetValue2(1);
    imageSwitch->SetValue1Picture(Picture(Qt::red));
    imageSwitch->SetValue2Picture(Picture(Qt::green));
    imageSwitch->vvOnValueSet = veto;
    Bind();
    for (auto* control : source.CheckBoxes()) {
        control->Przerysuj();
    }
    combo->Przerysuj();
    imageSwitch->Przerysuj();

    box->click();
    // setCurrentIndex() does not emit activated(), which Qt keeps for a user's choice, so the two
    // lines together imitate picking entry 7.
    combo->setCurrentIndex(7);
    emit combo->activated(7);
    QTest::mouseClick(imageSwitch, Qt::LeftButton);
    SettleWrites();

    // Each control must return to what the controller still holds: bit 0 for the check box, code 2
    // for the combo box, and value 1 with its red picture for the image switch.
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_TRUE(Shows(imageSwitch->GetPicture(), Qt::red));
    EXPECT_TRUE(Wire().empty());
}

TEST_F(BoundControls, RadioButtonsWriteOnlyTheValueOfTheButtonThatBecomesChecked) {
    ControllerHolds(kInjectorTypeAt, 1);
    auto* one = Add<TIlxVarkRadioButton>();
    auto* two = Add<TIlxVarkRadioButton>();
    one->SetParameterNumber(kInjectorType);
    one->SetOnValue(1);
    two->SetParameterNumber(kInjectorType);
    two->SetOnValue(2);
    // A value neither button stands for when checked. If this button wrote its off value, the byte
    // or the write count below would give it away.
    two->SetOffValue(99);
    Bind();
    one->Przerysuj();
    two->Przerysuj();
    ASSERT_TRUE(one->isChecked());

    two->click();
    SettleWrites();
    EXPECT_EQ(sim.ImageByte(kInjectorTypeAt), 2);
    // The click changes two buttons, since the first one loses its check, yet one request goes
    // out: becoming unchecked writes nothing.
    EXPECT_EQ(WritesOf(kInjectorTypeRequest), 1);
    EXPECT_FALSE(one->isChecked());
}

// What is done to the spin edit after its first drawing. UpVetoed is the same step as Up, with a
// refusing handler installed just before it.
enum class Action { Shift, Up, Down, PageUp, PageDown, Home, End, UpVetoed };

TEST_F(BoundControls, SpinEditClampsShowsAndWritesByItsLimitsAndKeys) {
    // One row sets up a spin edit, acts once and states the outcome. shownBefore is what the edit
    // displays after drawing, already clamped to min and max, while after is the value expected in
    // the parameter and in the controller. writes counts the requests of that row alone, not a
    // running total.
    struct Case {
        const char* name;
        int number;
        std::size_t at;
        std::uint8_t request;
        std::int8_t controller;
        double min, max, increment;
        bool byVark;
        double pageIncrement;
        Action action;
        double shownBefore, after;
        int writes;
    };
    // Equal limits mean no limits: 5 with 0..0 stays 5, while 5 with 15..100 is shown as 15, and
    // even a key that changes no text then sends 15. With byVark set, a page moves by the whole
    // part of pageIncrement, so 2.9 takes 20 to 22 and 0.5 moves nothing and writes nothing.
    // Otherwise a page is ten increments: 20 - 10 * 2 = 0. Home and End go to the edit's limits if
    // they differ, else to the parameter's own, -30 and 100.
    const Case cases[] = {
        {"limits lift 5 to 15", kMinGasTemperature, kMinGasTemperatureAt, kMinGasTemperatureRequest, 5, 15,
         100, 1, false, 10, Action::Shift, 15, 15, 1},
        {"up from the shown 15", kMinGasTemperature, kMinGasTemperatureAt, kMinGasTemperatureRequest, 5, 15,
         100, 1, false, 10, Action::Up, 15, 16, 1},
        {"down by the increment", kMinGasTemperature, kMinGasTemperatureAt, kMinGasTemperatureRequest, 20, 0,
         0, 2, false, 10, Action::Down, 20, 18, 1},
        {"equal limits do not clamp", kMinGasTemperature, kMinGasTemperatureAt, kMinGasTemperatureRequest, 5,
         0, 0, 1, false, 10, Action::Shift, 5, 5, 0},
        {"a key sends nothing for a value out of the parameter's range", kReducerTemperature,
         kReducerTemperatureAt, kReducerTemperatureRequest, 5, 0, 0, 1, false, 10, Action::Shift, 5, 5, 0},
        {"a key sends nothing for a value in range", kMinGasTemperature, kMinGasTemperatureAt,
         kMinGasTemperatureRequest, 40, 15, 100, 1, false, 10, Action::Shift, 40, 40, 0},
        {"page up by parameter 10", kMinGasTemperature, kMinGasTemperatureAt, kMinGasTemperatureRequest, 20,
         0, 0, 1, true, 10, Action::PageUp, 20, 30, 1},
        {"page up by parameter 2.9", kMinGasTemperature, kMinGasTemperatureAt, kMinGasTemperatureRequest, 20,
         0, 0, 1, true, 2.9, Action::PageUp, 20, 22, 1},
        {"page up by parameter 0.5", kMinGasTemperature, kMinGasTemperatureAt, kMinGasTemperatureRequest, 20,
         0, 0, 1, true, 0.5, Action::PageUp, 20, 20, 0},
        {"page down by increment", kMinGasTemperature, kMinGasTemperatureAt, kMinGasTemperatureRequest, 20, 0,
         0, 2, false, 10, Action::PageDown, 20, 0, 1},
        {"home: the parameter's minimum", kMinGasTemperature, kMinGasTemperatureAt, kMinGasTemperatureRequest,
         20, 0, 0, 1, false, 10, Action::Home, 20, -30, 1},
        {"end: the parameter's maximum", kMinGasTemperature, kMinGasTemperatureAt, kMinGasTemperatureRequest,
         20, 0, 0, 1, false, 10, Action::End, 20, 100, 1},
        {"home within limits 15..100", kMinGasTemperature, kMinGasTemperatureAt, kMinGasTemperatureRequest,
         20, 15, 100, 1, false, 10, Action::Home, 20, 15, 1},
        // The step is written before the window is asked; a veto writes the old value back.
        {"a vetoed up keeps the value", kMinGasTemperature, kMinGasTemperatureAt, kMinGasTemperatureRequest,
         20, 0, 0, 1, false, 10, Action::UpVetoed, 20, 20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerHolds(c.at, static_cast<std::uint8_t>(c.controller));
        // A new edit for each row, so no limit, increment or handler carries over. It lives on the
        // stack and leaves its parent window at the end of the iteration.
        TIlxVarkRXSpinEdit spin(&window);
        spin.SetVirtualVarkSource(&source);
        spin.SetMinValue(c.min);
        spin.SetMaxValue(c.max);
        spin.SetIncrement(c.increment);
        spin.SetPageUpDownIncrement(c.pageIncrement);
        spin.SetIncrementByVark(c.byVark);
        spin.SetParameterNumber(c.number);
        // Number and limits are already set when the model arrives. This edit is prepared by hand,
        // so Initialize() and the first drawing are called here explicitly, in that order.
        source.SetVirtualVark(model.get());
        spin.Initialize();
        spin.Przerysuj();
        EXPECT_DOUBLE_EQ(spin.value(), c.shownBefore);
        switch (c.action) {
        case Action::Shift:
            // Shift edits no text, so what is sent comes from the key handling itself and not from
            // a changed number.
            QTest::keyClick(&spin, Qt::Key_Shift);
            break;
        case Action::UpVetoed:
            // Installed after the first drawing, so the veto meets the step and not the setup.
            spin.vvOnValueSet = [](QObject*, bool& allow, double&) { allow = false; };
            [[fallthrough]];
        case Action::Up:
            spin.stepUp();
            break;
        case Action::Down:
            spin.stepDown();
            break;
        case Action::PageUp:
            QTest::keyClick(&spin, Qt::Key_PageUp);
            break;
        case Action::PageDown:
            QTest::keyClick(&spin, Qt::Key_PageDown);
            break;
        case Action::Home:
            QTest::keyClick(&spin, Qt::Key_Home);
            break;
        case Action::End:
            QTest::keyClick(&spin, Qt::Key_End);
            break;
        }
        SettleWrites();
        EXPECT_DOUBLE_EQ(Par(c.number).GetValue(), c.after);
        // The byte is read as signed: for Home the controller holds 0xE2, which must compare as
        // -30 and not as 226.
        EXPECT_EQ(static_cast<std::int8_t>(sim.ImageByte(c.at)), static_cast<std::int8_t>(c.after));
        EXPECT_EQ(WritesOf(c.request), c.writes);
    }
}

TEST_F(BoundControls, LabelValueFormatsByItsPattern) {
    // The parameter counts in tenths, so the raw 126 is 12.6. The pattern without decimals rounds
    // it to 13, and the one with two decimals gives 12,60.
    ControllerHolds(kInjectionOpeningAt, 126);
    auto* label = Add<TIlxVarkLabelValue>();
    label->SetFloatFormat("0;-0;0");
    EXPECT_EQ(label->text(), "0") << "unbound: the stored value";
    label->SetParameterNumber(kInjectionOpening);
    Bind();
    label->Przerysuj();
    EXPECT_EQ(label->text(), "13");
    // A new pattern takes effect at once; no redraw is asked for before the next check.
    label->SetFloatFormat("0.00;-0.00;0.00");
    EXPECT_EQ(label->text(), "12,60");
}

TEST_F(BoundControls, ImageShowsAbovePictureFromTheSwitchValueOn) {
    auto* image = Add<TIlxVarkImage>();
    image->SetAbovePicture(Picture(Qt::green));
    image->SetBelowPicture(Picture(Qt::red));
    image->SetSwitchValue(50);
    image->SetParameterNumber(kMinGasTemperature);
    Bind();
    // The switch value itself belongs to the upper side, so 50 is already green. 0xE2 is -30 as a
    // signed byte; read as unsigned it would be 226 and wrongly show the upper picture.
    const std::vector<std::pair<std::uint8_t, Qt::GlobalColor>> cases = {
        {49, Qt::red}, {50, Qt::green}, {51, Qt::green}, {0xE2, Qt::red}};
    for (const auto& [value, color] : cases) {
        ControllerHolds(kMinGasTemperatureAt, value);
        image->Przerysuj();
        EXPECT_TRUE(Shows(image->GetPicture(), color)) << int(value);
    }
}

TEST_F(BoundControls, ImageSwitchTogglesBetweenItsTwoValues) {
    ControllerHolds(kSwitchesAt, 0);
    auto* imageSwitch = Add<TIlxVarkImageSwitch>();
    imageSwitch->SetValue1(0);
    imageSwitch->SetValue2(1);
    imageSwitch->SetValue1Picture(Picture(Qt::red));
    imageSwitch->SetValue2Picture(Picture(Qt::green));
    imageSwitch->SetParameterNumber(kContinuousErrorSignal);
    Bind();
    imageSwitch->Przerysuj();
    EXPECT_TRUE(Shows(imageSwitch->GetPicture(), Qt::red));

    QTest::mouseClick(imageSwitch, Qt::LeftButton);
    SettleWrites();
    EXPECT_EQ(sim.ImageByte(kSwitchesAt) & kContinuousErrorSignalBit, kContinuousErrorSignalBit);
    // The picture is checked after a redraw, so it reflects the value that was written and not
    // just the click.
    imageSwitch->Przerysuj();
    EXPECT_TRUE(Shows(imageSwitch->GetPicture(), Qt::green));

    QTest::mouseClick(imageSwitch, Qt::LeftButton);
    SettleWrites();
    EXPECT_EQ(sim.ImageByte(kSwitchesAt) & kContinuousErrorSignalBit, 0);

    // The parameter is 0 after the second click, so both values now match it and picture 2 wins.
    // The setter redraws by itself.
    imageSwitch->SetValue2(0); // equal values: picture 2
    EXPECT_TRUE(Shows(imageSwitch->GetPicture(), Qt::green));
}

TEST_F(BoundControls, ImageSetSwitchWritesTheValueItsHandlerReplaced) {
    ControllerHolds(kInjectorTypeAt, 1);
    auto* setSwitch = Add<TIlxVarkImageSetSwitch>();
    setSwitch->SetPictureWhenEqualValue(Picture(Qt::green));
    setSwitch->SetPictureWhenNotEqualValue(Picture(Qt::red));
    setSwitch->SetValue(5);
    setSwitch->SetParameterNumber(kInjectorType);
    // The value arrives by reference, so the handler can replace it before it is sent: the control
    // offers 5 and the controller gets 3.
    setSwitch->vvOnValueSet = [](QObject*, bool&, double& value) { value = 3; };
    Bind();
    setSwitch->Przerysuj();
    EXPECT_TRUE(Shows(setSwitch->GetPicture(), Qt::red));

    QTest::mouseClick(setSwitch, Qt::LeftButton);
    SettleWrites();
    EXPECT_EQ(sim.ImageByte(kInjectorTypeAt), 3);
    // The replacement also becomes the control's own value. That is why the redraw below finds 3
    // equal to 3 and turns green; had the control kept 5, it would stay red.
    EXPECT_EQ(setSwitch->GetValue(), 3);
    setSwitch->Przerysuj();
    EXPECT_TRUE(Shows(setSwitch->GetPicture(), Qt::green));
}

TEST_F(BoundControls, TheWheelOverAControlWithoutFocusWritesNothing) {
    ControllerHolds(kInjectorTypeAt, 4);
    ControllerHolds(kMinGasTemperatureAt, 20);
    auto* combo = Add<TIlxVarkComboBox_2wer>();
    combo->SetParameterNumber(kInjectorType);
    auto* spin = Add<TIlxVarkRXSpinEdit>();
    spin->SetParameterNumber(kMinGasTemperature);
    Bind();
    combo->Przerysuj();
    spin->Przerysuj();
    // The list type is spelled out because the two pointers have different classes and no common
    // type would be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{combo, spin}) {
        // An angle delta of -120 is one notch downwards, enough to move a combo box or a spin box
        // that accepts the wheel.
        QWheelEvent wheel(QPointF(5, 5), control->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // Delivered directly to the control, so the event reaches it although nothing has given it
        // the focus.
        QApplication::sendEvent(control, &wheel);
    }
    SettleWrites();
    EXPECT_EQ(combo->currentIndex(), 4);
    EXPECT_DOUBLE_EQ(spin->value(), 20);
    EXPECT_TRUE(Wire().empty());
}

// A code the parameter's table does not know is shown as unknown, never as the last choice.
TEST_F(BoundControls, AnUnknownCodeShowsAsUnknownInTheComboBoxAndTheTextLabel) {
    ControllerHolds(kInjectorTypeAt, 4);
    auto* combo = Add<TIlxVarkComboBox_2wer>();
    combo->SetParameterNumber(kInjectorType);
    auto* label = Add<TIlxVarkLabelStringValue>();
    label->SetParameterNumber(kInjectorType);
    Bind();
    combo->Przerysuj();
    // A known choice has to be selected first; otherwise the -1 below could simply be the state of
    // a box that was never drawn.
    ASSERT_EQ(combo->currentIndex(), 4);

    ControllerHolds(kInjectorTypeAt, 200);
    combo->Przerysuj();
    label->Przerysuj();
    // With index -1 a QComboBox paints its placeholder text, which is how the unknown code gets
    // onto the screen without becoming an entry of the list.
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->placeholderText(), "200 ?");
    EXPECT_EQ(label->text(), "200 ?");

    ControllerHolds(kInjectorTypeAt, 3);
    combo->Przerysuj();
    EXPECT_EQ(combo->currentIndex(), 3);
    SettleWrites();
    // Index changes made by drawing, 4 to -1 to 3, must not count as a user's choice. A write here
    // would overwrite a code the program merely failed to recognise.
    EXPECT_EQ(WritesOf(kInjectorTypeRequest), 0);
    EXPECT_EQ(sim.ImageByte(kInjectorTypeAt), 3);
}

TEST(ComboBoxDrawing, DropDownWidthFollowsTheWidestTextAndTheScrollBar) {
    struct Case {
        std::vector<int> widths;
        int dropDownCount;
        int expected;
    };
    // The running maximum already includes a padding of 10: 120 makes it 130, and the following
    // 125 does not exceed that, so the result is 130 and not 135. More items than dropDownCount
    // add 15 for the scroll bar, giving 130 + 15 = 145 and 50 + 10 + 15 = 75. No items give 0.
    const Case cases[] = {
        {{100, 120}, 8, 130}, {{100, 120}, 1, 145}, {{120, 125}, 8, 130}, {{}, 8, 0}, {{50}, 0, 75},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TIlxVarkComboBox_2wer::DropDownWidth(c.widths, c.dropDownCount), c.expected);
    }
}

TEST(ComboBoxDrawing, SelectedItemTextTurnsToItsOpposite) {
    // Each channel is turned on its own to one of the extremes: up to 128 it becomes 255, from 129
    // on it becomes 0. The two cases put 128 and 129 on either side of that border.
    EXPECT_EQ(TIlxVarkComboBox_2wer::SelectedTextColor(QColor(0, 0, 128)), QColor(255, 255, 255));
    EXPECT_EQ(TIlxVarkComboBox_2wer::SelectedTextColor(QColor(129, 128, 255)), QColor(0, 255, 0));
}

TEST_F(BoundControls, ComboBoxFillsFromTheParameterAndWidensItsList) {
    ControllerHolds(kInjectorTypeAt, 4);
    auto* combo = Add<TIlxVarkComboBox_2wer>();
    combo->SetDropDownCount(3);
    combo->SetParameterNumber(kInjectorType);
    Bind();
    // Nobody added items: the twelve entries come from the parameter during binding. For entry 4
    // the index and the code agree.
    ASSERT_EQ(combo->count(), 12);
    EXPECT_EQ(combo->ItemValue(4)->GetValue(), 4);
    combo->Przerysuj();
    EXPECT_EQ(combo->currentIndex(), 4);

    combo->showPopup();
    std::vector<int> widths;
    for (int i = 0; i < combo->count(); ++i) {
        // Measured with the box's own font, so the expected width follows the machine the test
        // runs on instead of a fixed number. Twelve items against a count of 3 bring in the scroll
        // bar's share.
        widths.push_back(combo->fontMetrics().horizontalAdvance(combo->itemText(i)));
    }
    EXPECT_EQ(combo->GetDroppedWidth(), TIlxVarkComboBox_2wer::DropDownWidth(widths, 3));
    combo->hidePopup();
}

// A window holds many lists that are never dropped down: a list is made when it first drops
// down, and then draws its items as the box says (here their owner-drawn height).
TEST_F(BoundControls, AComboBoxMakesItsListWhenItFirstDropsDown) {
    ControllerHolds(kInjectorTypeAt, 4);
    auto* combo = Add<TIlxVarkComboBox_2wer>();
    combo->SetStyle(TIlxVarkComboStyle::csOwnerDrawFixed);
    combo->SetParameterNumber(kInjectorType);
    Bind();
    combo->Przerysuj();
    (void)combo->sizeHint();
    (void)combo->grab();
    // Searched among the children and not asked for with view(), because QComboBox::view() would
    // itself create the list.
    EXPECT_EQ(combo->findChild<QAbstractItemView*>(), nullptr)
        << "shown and drawn closed, the box has no list";

    combo->showPopup();
    QAbstractItemView* list = combo->view();
    ASSERT_NE(combo->findChild<QAbstractItemView*>(), nullptr);
    // Rules out a match on an unset height, so the comparison below really speaks for the
    // delegate.
    ASSERT_GT(combo->GetItemHt(), 0);
    EXPECT_EQ(list->sizeHintForRow(0), combo->GetItemHt()) << "the items have the box's own delegate";
    combo->hidePopup();
}

} // namespace
