// The LED-threshold window: the LED picture follows the number of lit level LEDs, the
// thresholds typed are written (blanks read as 0) while keys that change nothing write
// nothing, a refresh keeps the caret, the confirmation of the special sensor types, the
// fast sensor reading while shown, the edits hidden while a generation-8 logic reads the
// thresholds, the closed window resting through the program's refreshes, and the live
// readouts blank from a lost link.

#include "TAKontrolerVark_v8.h"
#include "TFormUstawienieLED.h"
#include "TIlxVarkBitBtn.h"
#include "TIlxVarkComboBox_2wer.h"
#include "TIlxVarkLabelValue.h"
#include "TIlxVarkPanel.h"
#include "TShape.h"
#include "TVCLControlWrapper.h"
#include "Translate.h"
#include "ViewsRig.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <string>
#include <vector>

namespace {

// The four thresholds lie in consecutive bytes, so edit i of the window belongs to byte 343 + i. A
// byte of 60 reads as 60 * 0.02 = 1.20 V.
constexpr std::size_t kThresholdsAt = 343; // 150 .. 153, 0.02 V per step
// Bit 0x02 also turns the signs beside the thresholds from ">" to "<".
constexpr std::size_t kSensorTypeAt = 347; // bits of 160
constexpr std::size_t kLitLedsAt = 52;     // live block
constexpr std::uint8_t kThresholdsRequest = 0x0D;

using LedWindow = DialogRig<TFormUstawienieLED>;

// The index counts from 0, so led 3 is the shape the cases call Shape4.
QColor Colour(const TFormUstawienieLED& form, int led) {
    return form.Shapes[static_cast<std::size_t>(led)]->GetBrushColor();
}

TEST_F(LedWindow, LedsShowTheNumberOfLitLevels) {
    // An unlit LED takes the panel's own colour, so the expectation is read from the panel and
    // does not assume a fixed one.
    const QColor off = TVCLControlWrapper(form->IlxVarkPanel1).GetColor();
    const QColor red(255, 0, 0);
    const QColor green(0, 128, 0);
    struct Case {
        std::uint8_t lit;
        std::vector<QColor> leds; // Shape1 .. Shape5
    };
    // Shape1 is red when no level is lit and off otherwise. From one level on, the green starts at
    // Shape2: 3 lit levels colour Shape2 to Shape4 and leave Shape5 off.
    const Case cases[] = {
        {0, {red, off, off, off, off}},
        {1, {off, green, off, off, off}},
        {3, {off, green, green, green, off}},
        {4, {off, green, green, green, green}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.lit));
        sim.SetLiveByte(kLitLedsAt, c.lit);
        ASSERT_TRUE(model->RequestLiveData());
        Refresh();
        for (int led = 0; led < 5; ++led) {
            EXPECT_EQ(Colour(*form, led), c.leds[static_cast<std::size_t>(led)]) << "Shape" << led + 1;
        }
    }
}

TEST_F(LedWindow, VoltageAndLedsAreBlankFromALostLinkUntilTheNextLiveAnswer) {
    const QColor off = TVCLControlWrapper(form->IlxVarkPanel1).GetColor();
    // Gives six flags, true meaning blank: the voltage text first, then the five LEDs in order.
    const auto blank = [this, &off] {
        std::vector<bool> none{form->IlxVarkLabelValue1->text().isEmpty()};
        for (int led = 0; led < 5; ++led) {
            none.push_back(Colour(*form, led) == off);
        }
        return none;
    };
    // With 3 levels lit the voltage has text (false), Shape1 is off (true), Shape2 to Shape4 are
    // green (false) and Shape5 is off (true).
    const std::vector<bool> lit = {false, true, false, false, false, true}; // three LEDs lit
    sim.SetLiveByte(kLitLedsAt, 3);
    ASSERT_TRUE(model->RequestLiveData());
    Refresh();
    ASSERT_EQ(blank(), lit);

    ASSERT_FALSE(model->Disconnect()); // as the controller logic does when the link is lost
    form->Process();
    EXPECT_EQ(blank(), std::vector<bool>(6, true));

    // The application connects again and binds the new model; its first live answer counts.
    std::unique_ptr<TVark_v2> lost = std::move(model);
    port = std::make_shared<InMemoryPort>();
    // The same simulated controller answers again and still holds 3 lit levels, so the blanks
    // expected below show that the window waits for the new model's own live answer.
    model = ConnectedModel(port, sim);
    ASSERT_NE(model, nullptr);
    form->SetVirtualVark(Shared());
    form->Process();
    EXPECT_EQ(blank(), std::vector<bool>(6, true)) << "connected again, before a live answer";
    ASSERT_TRUE(model->RequestLiveData());
    Refresh();
    EXPECT_EQ(blank(), lit);
    // The lost model is a local and dies at the end of this body, while the form is a fixture
    // member that would outlive it.
    form.reset(); // before the lost model it was bound to
}

TEST_F(LedWindow, SignsFollowTheSensorDirection) {
    for (const auto& [bits, sign] : std::vector<std::pair<std::uint8_t, QString>>{{0x00, ">"}, {0x02, "<"}}) {
        sim.SetImageByte(kSensorTypeAt, bits);
        ReadSettingsLive();
        for (QLabel* label : form->LabelZnaki) {
            EXPECT_EQ(label->text(), sign) << int(bits);
        }
    }
}

// Each case types into a different edit and checks the byte at the same index, so no case depends
// on what another wrote.
TEST_F(LedWindow, TypedThresholdIsWrittenWithBlanksReadAsZero) {
    struct Case {
        int edit;
        const char* typed;
        std::uint8_t written;
    };
    // The byte is the voltage divided by 0.02: "1,5" counts as 1.50 and gives 75, " ,44" as 0.44
    // and gives 22, and 5.10 gives 255. 9.99 would need 499.5, which no byte holds, so it ends at
    // 255.
    const Case cases[] = {
        {0, "1,5", 75},   // the last place left blank
        {1, " ,44", 22},  // the volts left blank
        {3, "5,10", 255}, // the highest threshold
        {2, "9,99", 255}, // above the limit: the limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit* edit = form->MaskEdits[static_cast<std::size_t>(c.edit)];
        edit->setText(QString::fromLatin1(c.typed));
        const QString asTyped = edit->displayText();
        // Qt inserts characters on the key press, so a bare release leaves the text alone and just
        // lets the window react to what setText put there.
        QTest::keyRelease(edit, Qt::Key_0);
        EXPECT_EQ(edit->displayText(), asTyped) << "the edit keeps the text as typed";
        Refresh();
        EXPECT_EQ(sim.ImageByte(kThresholdsAt + static_cast<std::size_t>(c.edit)), c.written);
    }
}

TEST_F(LedWindow, KeyThatChangesNoThresholdWritesNothing) {
    // 60 steps of 0.02 V make the 1,20 expected in the edit.
    sim.SetImageByte(kThresholdsAt, 60);
    ReadSettingsLive();
    // Cleared after the settings are read, so that the count at the end covers the key releases
    // alone.
    port->ClearLog();
    QLineEdit* edit = form->MaskEdits[0];
    EXPECT_EQ(edit->text(), "1,20");
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_End, Qt::Key_Tab}) {
        QTest::keyRelease(edit, key);
    }
    Refresh();
    EXPECT_EQ(WritesOf(kThresholdsRequest), 0);
}

TEST_F(LedWindow, RefreshOfAThresholdKeepsTheCaret) {
    QLineEdit* edit = form->MaskEdits[2];
    // QLineEdit::setText moves the caret to the end, here position 4 of "2,00", so a refresh has
    // to put it back at 2 or it would disturb someone typing.
    edit->setCursorPosition(2);
    sim.SetImageByte(kThresholdsAt + 2, 100);
    ReadSettingsLive();
    EXPECT_EQ(edit->text(), "2,00");
    EXPECT_EQ(edit->cursorPosition(), 2);
}

TEST_F(LedWindow, SpecialSensorTypesAskForConfirmation) {
    struct Case {
        double type;
        int answer;
        bool asked, allowed;
    };
    // 11.7 asks although 12 does not, so the value must not be rounded to the nearest whole type
    // before the check.
    const Case cases[] = {
        {14, IDCANCEL, true, false},   {14, IDOK, true, true}, {10, IDCANCEL, true, false},
        {11.7, IDCANCEL, true, false}, {16, IDOK, true, true}, {12, IDCANCEL, false, true},
        {2, IDCANCEL, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        presenter->boxes.clear();
        // An answer is scripted just for the cases that open a box, so none is left over for the
        // next case.
        if (c.asked) {
            presenter->Answer(c.answer);
        }
        // Starts as false, so a true afterwards can come from the handler alone, also for the
        // types that open no box.
        bool allowed = false;
        double value = c.type;
        form->CheckBoxTypCzujnika->vvOnValueSet(form->CheckBoxTypCzujnika, allowed, value);
        EXPECT_EQ(allowed, c.allowed);
        // Must stop the test on a mismatch, since boxes[0] is read next.
        ASSERT_EQ(presenter->boxes.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(presenter->boxes[0].text, Translate("80_V1"));
            EXPECT_EQ(presenter->boxes[0].flags & MB_TYPEMASK, MB_OKCANCEL);
        }
    }
}

TEST_F(LedWindow, ChoosingAnOrdinarySensorTypeWritesItWithoutAsking) {
    TIlxVarkComboBox_2wer* box = form->CheckBoxTypCzujnika;
    ASSERT_EQ(box->count(), 4);
    int typeTwo = -1;
    // The entry is looked up by its value, so the test does not depend on the order of the list;
    // -1 means that no entry has type 2.
    for (int i = 0; i < box->count(); ++i) {
        typeTwo = box->ItemValue(i)->GetValue() == 2 ? i : typeTwo;
    }
    ASSERT_GE(typeTwo, 0);
    box->OnSelectEvent(typeTwo);
    Refresh();
    EXPECT_TRUE(presenter->boxes.empty());
    // The mask keeps the two low bits; the other bits of the byte are not checked here.
    EXPECT_EQ(sim.ImageByte(kSensorTypeAt) & 0x03, 0x02);
}

TEST_F(LedWindow, SensorIsReadFastWhileTheWindowIsShown) {
    form->show();
    Refresh();
    EXPECT_TRUE(sim.IsFastGasLevelReading());
    form->ButtonClose->click();
    Refresh();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(sim.IsFastGasLevelReading());
}

TEST_F(LedWindow, AClosedWindowRestsAndShowsWhatItMissedOnItsFirstRefresh) {
    const QColor green(0, 128, 0);
    sim.SetLiveByte(kLitLedsAt, 1);
    ASSERT_TRUE(model->RequestLiveData());
    ProgramRefresh();
    // Shape4 tells the two states apart: it is off with 1 level lit and green with 3, while Shape2
    // is green in both.
    const QColor before = Colour(*form, 3);
    ASSERT_NE(before, green);
    ASSERT_EQ(form->LabelZnaki[0]->text(), ">");

    sim.SetLiveByte(kLitLedsAt, 3);
    ASSERT_TRUE(model->RequestLiveData());
    sim.SetImageByte(kSensorTypeAt, 0x02);
    sim.SetImageByte(kThresholdsAt + 1, 100);
    (void)model->GetSettingsReadPacket()->Enqueue();
    ProgramRefresh();
    EXPECT_EQ(Colour(*form, 3), before) << "closed, its logic is left out";
    EXPECT_EQ(form->LabelZnaki[0]->text(), ">");

    form->show();
    // A single refresh has to bring the LEDs, the signs and the threshold up to date together.
    form->ProcessLeavingUnseenControls();
    EXPECT_EQ(Colour(*form, 1), green);
    EXPECT_EQ(Colour(*form, 3), green) << "the change it missed is drawn";
    EXPECT_EQ(form->LabelZnaki[0]->text(), "<");
    EXPECT_EQ(form->MaskEdits[1]->text(), "2,00");
}

// A controller logic of generation 8 as the window sees it: the generation-2 logic with the
// two events of the threshold read, which a test fires by hand.
class LedLogicV8 final : public TKontrolerVark_v2, public TAKontrolerVark_v8 {};

class LedWindowV8 : public LedWindow {
protected:
    void SetUp() override {
        // The creator has to be in place before the base set-up, so that the controller logic made
        // there is of generation 8.
        SetKontrolerVark_v2Creator([] { return std::make_unique<LedLogicV8>(); });
        LedWindow::SetUp();
    }
    [[nodiscard]] TAKontrolerVark_v8& LogicV8() const {
        // A cast to a reference throws std::bad_cast if the model holds another logic, so a wrong
        // set-up fails at once.
        return dynamic_cast<TAKontrolerVark_v8&>(*model->GetControllerLogic());
    }
    [[nodiscard]] bool EditsHidden() const {
        int hidden = 0;
        for (QLineEdit* edit : form->MaskEdits) {
            // isHidden tells whether the edit itself was hidden; isVisible would also be false for
            // every edit of a window that is not shown.
            hidden += edit->isHidden() ? 1 : 0;
        }
        // A count of 1 to 3 fails the test here, and the method then returns false.
        EXPECT_TRUE(hidden == 0 || hidden == 4) << "the edits hide and show together";
        return hidden == 4;
    }
};

TEST_F(LedWindowV8, EditsHideFromTheReadSentUntilTheRefreshAfterItsEnd) {
    ASSERT_FALSE(EditsHidden());
    // Fire runs the window's handler directly, so the edits are hidden before any refresh.
    LogicV8().OnLedThresholdsReadSent.Fire();
    EXPECT_TRUE(EditsHidden());
    form->Process();
    EXPECT_TRUE(EditsHidden()) << "no answer yet";
    LogicV8().OnLedThresholdsReadFinished.Fire();
    EXPECT_TRUE(EditsHidden()) << "back only at the next refresh";
    form->Process();
    EXPECT_FALSE(EditsHidden());
}

TEST_F(LedWindowV8, AClosedWindowStillBringsItsEditsBackAfterARead) {
    LogicV8().OnLedThresholdsReadSent.Fire();
    form->ProcessLeavingUnseenControls();
    EXPECT_TRUE(EditsHidden());
    LogicV8().OnLedThresholdsReadFinished.Fire();
    // Unlike the LEDs and signs, the return of the edits must not wait until the window is seen.
    form->ProcessLeavingUnseenControls();
    EXPECT_FALSE(EditsHidden());
}

TEST_F(LedWindowV8, ABindToAnotherModelLeavesTheOldLogicsEvents) {
    auto offline = std::make_shared<TVark_v2>(nullptr, "");
    offline->Initialize(nullptr);
    form->SetVirtualVark(offline);
    // LogicV8 goes through the fixture's model, so this fires the event of the logic the window
    // has just left.
    LogicV8().OnLedThresholdsReadSent.Fire();
    EXPECT_FALSE(EditsHidden());
    EXPECT_EQ(LogicV8().OnLedThresholdsReadSent.GetCount(), 0);
    form->SetVirtualVark(Shared());
    // Exactly 1: binding back subscribes once, and no earlier subscription remains beside it.
    EXPECT_EQ(LogicV8().OnLedThresholdsReadSent.GetCount(), 1);
    // The fixture still holds the model, so the count can be read after the form is gone. A
    // handler left behind would point to a destroyed window.
    form.reset();
    EXPECT_EQ(LogicV8().OnLedThresholdsReadSent.GetCount(), 0) << "a closed window leaves too";
}

} // namespace
