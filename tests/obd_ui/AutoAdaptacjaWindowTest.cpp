// The auto-adaptation logic on controls made in code, against the simulated controller of
// generations 4, 7 and 8: what a click writes (and does not), the live indicators, the
// notices and a shown recording.

#include "../controllers/KontrolerVark_v2TestRig.h"
#include "KeysShown.h"
#include "MapBoxWiring.h"
#include "RealLogicCreatorV4.h"
#include "RealLogicCreatorV7.h"
#include "RealLogicCreatorV8.h"
#include "RecordingDialogPresenter.h"
#include "ScriptedChoicePresenter.h"
#include "TCustomIniFile.h"
#include "TDialogBox.h"
#include "TFormMsgBoxMapaNieZebrana.h"
#include "TGuiAutoAdaptacja.h"
#include "TGuiOscyloskop.h"
#include "TIlxVarkCheckBox.h"
#include "TKontrolerVark_v7.h"
#include "TLegendaWykresu.h"
#include "TShape.h"
#include "TVVPar_template3DMap.h"
#include "TVark_v4.h"
#include "TVark_v7.h"
#include "TVark_v8.h"
#include "Translate.h"

#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// This offset and 630, 1393 and 1394 index the simulator's settings image, read and written with
// ImageByte and SetImageByte. The trailing note gives the parameter number that tests pass to
// Par() and, for a flag, its bit within the byte. A flag must be changed by OR or AND with its
// mask, because other settings may share the byte.
constexpr std::size_t kCalibratedByte = 352; // 174: 0x10
constexpr std::uint8_t kCalibratedBit = 0x10;
constexpr std::size_t kObdFlagsByte = 630; // 720: 0x20
constexpr std::uint8_t kObdOnBit = 0x20;
constexpr std::size_t kUvo2FlagsByte = 1393;    // 1232: 0x01
constexpr std::size_t kMixtureThreshold = 1394; // 823
// This offset and the two after it index the live data, reached through LiveByte and SetLiveByte,
// not the settings image. A change here is seen after the next live answer, whereas a changed
// image byte needs a new settings read.
constexpr std::size_t kObdLiveByte = 69;        // 681: 0x02
constexpr std::size_t kUvo2LiveByte = 2;        // 821: 0x10
constexpr std::size_t kWarmUpLiveByte = 3;      // 827: 0x08

// The window's controls as the next window layout will hand them, made here in code.
struct TWindowControls {
    // The form becomes the parent of the controls and so deletes them, while the logic is handed
    // their addresses. The form therefore has to stay alive for as long as the logic is driven.
    explicit TWindowControls(TGuiAutoAdaptacja& logic) {
        auto* column = new QVBoxLayout(&form);
        // The lambda is generic and returns the widget in its own type, so one call can create,
        // name and lay out a control and still be assigned to a field of the logic.
        const auto add = [column, this](auto* widget, const char* name) {
            widget->setParent(&form);
            widget->setObjectName(QString::fromLatin1(name));
            column->addWidget(widget);
            return widget;
        };
        logic.CheckBoxAdaptacjaWlaczona = add(new QCheckBox, "CheckBoxAdaptacjaWlaczona");
        logic.RadioButtonAdaptacjaOBD = add(new QRadioButton, "RadioButtonAdaptacjaOBD");
        logic.RadioButtonAdaptacjaUVO2 = add(new QRadioButton, "RadioButtonAdaptacjaUVO2");
        logic.GroupBoxAdaptacja = add(new QWidget, "GroupBoxAdaptacja");
        logic.PanelAdaptacjaOBD = add(new QWidget, "PanelAdaptacjaOBD");
        logic.PanelAdaptacjaUVO2 = add(new QWidget, "PanelAdaptacjaUVO2");
        logic.GroupBoxDaneOBD = add(new QWidget, "GroupBoxDaneOBD");
        logic.PanelStatus = add(new QWidget, "PanelStatus");
        logic.ButtonZaawansowane = add(new QToolButton, "ButtonZaawansowane");
        logic.ShapeOBDNowaRamka = add(new TShape, "ShapeOBDNowaRamka");
        logic.LabelStatus = add(new QLabel, "LabelStatus");
        logic.ShapeUVO2PetlaOtwarta = add(new TShape, "ShapeUVO2PetlaOtwarta");
        logic.LabelOfShapeUVO2PetlaOtwarta = add(new QLabel, "LabelOfShapeUVO2PetlaOtwarta");
        logic.LabelSTFT_UVO2 = add(new QLabel, "LabelSTFT_UVO2");
        logic.LabelRozgrzewanieSilnika = add(new QLabel, "LabelRozgrzewanieSilnika");
        logic.EditProgMieszankiSondyLambda = add(new QWidget, "EditProgMieszankiSondyLambda");
        logic.CheckBoxAsystentAdaptacji = add(new TIlxVarkCheckBox, "CheckBoxAsystentAdaptacji");
        // These boxes are reached by object name, not through a field of the logic, so the
        // spelling after "CheckBox" matters. The order is that of the logic's legend list:
        // counting from 0, OBDPetlaZamknieta is item 10 and UVO2_STFT is item 11. Each box gets a
        // panel with a row layout, where its legend item can join it.
        for (const char* name : {"OBDLiczbaBledow", "OBD_STFT_B1", "OBD_LTFT_B1", "OBDObroty", "STFT_B1",
                                 "LTFT_B1", "OBD_STFT_B2", "OBD_LTFT_B2", "STFT_B2", "LTFT_B2",
                                 "OBDPetlaZamknieta", "UVO2_STFT", "UVO2_Odchylka"}) {
            auto* panel = add(new QWidget, "panel");
            auto* row = new QHBoxLayout(panel);
            auto* box = new QCheckBox(panel);
            box->setObjectName(QStringLiteral("CheckBox") + QString::fromLatin1(name));
            row->addWidget(box);
        }
        // The form is handed over last, when the named check boxes already exist, so that a search
        // by object name from the form can find them.
        logic.SetForm(&form);
    }
    QWidget form;
};

// One fixture serves the three generations. The base class depends on the template parameters, so
// inherited members such as sim, port and Par need this-> inside the template; the tests below use
// concrete fixtures and can name them directly.
template <class TModel, int kGeneration, class TCreator>
class AdaptationWindowOn : public ConnectedV2On<FakeClock, TModel, kGeneration> {
protected:
    // The order matters: the dialog presenter is in place before anything can open a box, the
    // image bytes are set before the connection reads them, and the logic is told of the
    // connection after it has the model. Tests start with a calibrated controller and the
    // adaptation off, unless Prepare says otherwise.
    void SetUp() override {
        auto owned = std::make_unique<RecordingDialogPresenter>();
        // The dialog box takes ownership in the next statement, so a plain pointer is kept for
        // reading the recorded boxes. It stays valid until TearDown replaces the dialog box.
        presenter = owned.get();
        SetDialogBox(std::make_shared<TDialogBox>(std::move(owned)));
        this->sim.SetImageByte(kCalibratedByte, static_cast<std::uint8_t>(
                                                    this->sim.ImageByte(kCalibratedByte) | kCalibratedBit));
        this->sim.SetImageByte(kObdFlagsByte,
                               static_cast<std::uint8_t>(this->sim.ImageByte(kObdFlagsByte) & ~kObdOnBit));
        // The 1232 switch is cleared from generation 7 on; the tests treat generation 4 as a model
        // without UVO II.
        if (kGeneration >= 7) {
            this->sim.SetImageByte(kUvo2FlagsByte,
                                   static_cast<std::uint8_t>(this->sim.ImageByte(kUvo2FlagsByte) & ~1));
        }
        // Called after the defaults above, so a derived fixture's bytes win, and before the
        // connection, so the first settings read already finds them.
        Prepare();
        this->ConnectAndRecord();
        // A fatal assertion in ConnectAndRecord leaves that function alone and not its caller.
        // Without this check the set-up would go on with a model that did not connect.
        if (this->HasFatalFailure()) {
            return;
        }
        this->Logic().AllowWriting();
        Step();
        Bind();
        logic.OnConnected();
        Step();
        // The connection's own traffic and notices are dropped here, so an empty Wire() or an
        // empty list of boxes in a test speaks for the test's own actions.
        this->port->ClearLog();
        presenter->boxes.clear();
    }
    // Dropping the dialog box also ends the presenter, so the presenter pointer must not be used
    // after this.
    void TearDown() override { SetDialogBox({}); }

    // Simulator settings before the connection.
    virtual void Prepare() {}

    void Bind() {
        // The shared pointer is built over an empty owner: it points at the model but does not
        // count or delete it. The fixture keeps ownership, and the model must outlive its use by
        // the logic.
        logic.SetVirtualVark(std::shared_ptr<TAVirtualVark>(std::shared_ptr<void>(), this->model.get()));
    }
    // One tick as the application runs it: the windows refresh, then the model works.
    void Step() {
        // Process has to come before the acknowledgement below. In the other order the sample
        // would already be marked as taken when the logic looks for it, and the live indicators
        // would miss it.
        logic.Process();
        // The application takes each live sample once, for its oscilloscope.
        if (this->Logic().IsLiveDataUpdated()) {
            this->Logic().AcknowledgeLiveDataUpdate();
        }
        this->Tick();
    }
    void StepUntilIdle() {
        // Both queues must be empty before the loop ends. The limit of 2000 ticks turns a packet
        // that never finishes into a failed expectation instead of a test that hangs.
        for (int i = 0; i < 2000 && (this->model->GetMainQueue().HasPendingPackets() ||
                                     this->model->GetSecondQueue().HasPendingPackets());
             ++i) {
            Step();
        }
        // The packet that empties the queues is handled in Tick, after that step's Process.
        // Further steps are needed for the logic to see the result and for anything it then queues
        // to get a turn.
        Step();
        Step();
    }
    void LiveAnswer() {
        // A failed request ends this helper but not the calling test, which goes on to its own
        // expectations.
        ASSERT_TRUE(this->model->RequestLiveData());
        StepUntilIdle();
    }
    // Bytes set directly in the simulator do not reach the model by themselves. This queues a
    // settings read and runs it to the end, after which Par() gives the controller's present
    // values.
    void Reread() {
        (void)this->model->GetSettingsReadPacket()->Enqueue();
        StepUntilIdle();
    }
    [[nodiscard]] std::vector<std::string> Notices() const {
        std::vector<std::string> texts;
        for (const auto& box : presenter->boxes) {
            texts.push_back(box.text);
        }
        return texts;
    }

    // The switched-on box on an uncalibrated controller: a warning, nothing written.
    void UncalibratedTickWritesNothing() {
        // The fixture connects to a calibrated controller, so the bit is taken away afterwards and
        // read again. The assertion on 174 makes sure that the model knows of it before the click.
        this->sim.SetImageByte(kCalibratedByte, static_cast<std::uint8_t>(
                                                    this->sim.ImageByte(kCalibratedByte) & ~kCalibratedBit));
        Reread();
        ASSERT_EQ(this->Par(174).GetValue(), 0.0);
        // The reread has itself used the wire, so the log must be cleared after it; otherwise the
        // check for an empty wire would fail on the read traffic.
        this->port->ClearLog();
        presenter->boxes.clear();
        // click() toggles the box first and then signals, as a user's click does. The box is
        // therefore checked for a moment, and finding it unchecked at the end shows that the logic
        // put it back.
        logic.CheckBoxAdaptacjaWlaczona->click();
        StepUntilIdle();
        EXPECT_EQ(Notices(), std::vector<std::string>{"#1920_1"});
        EXPECT_FALSE(logic.CheckBoxAdaptacjaWlaczona->isChecked());
        EXPECT_TRUE(this->Wire().empty());
    }

    // Ticked in the OBD mode: 720 := 1 and, where the model has it, 1232 := 0 at the controller.
    void TickInObdModeSwitchesObdOn(bool hasUvo2) {
        // With both switches off at the controller, the OBD radio is expected to be the chosen
        // one. The helper depends on this, since it does not choose a mode itself.
        ASSERT_TRUE(logic.RadioButtonAdaptacjaOBD->isChecked());
        logic.CheckBoxAdaptacjaWlaczona->click();
        StepUntilIdle();
        EXPECT_FALSE(this->Wire().empty());
        // The bit is looked up in the simulator's image, which proves that the write arrived and
        // not merely that the model changed its own copy.
        EXPECT_EQ(this->sim.ImageByte(kObdFlagsByte) & kObdOnBit, kObdOnBit);
        if (hasUvo2) {
            EXPECT_EQ(this->sim.ImageByte(kUvo2FlagsByte) & 1, 0);
        }
        // Reading back from the controller guards against a box that stays ticked only because of
        // the click: after this, 720 and the tick must agree with what the controller stores.
        Reread();
        EXPECT_EQ(this->Par(720).GetValue(), 1.0);
        EXPECT_TRUE(logic.CheckBoxAdaptacjaWlaczona->isChecked());
        // isVisibleTo asks whether the panel would be visible if the form were. The fixture's form
        // is not shown here, so plain isVisible would be false for every control.
        EXPECT_TRUE(logic.PanelAdaptacjaOBD->isVisibleTo(&controls.form));
        EXPECT_TRUE(presenter->boxes.empty());
    }

    // Held for the whole test; the notices are compared as keys such as #1920_1.
    KeysShown keys;
    TCreator creatorOfGeneration;
    RecordingDialogPresenter* presenter = nullptr;
    TGuiAutoAdaptacja logic;
    // Declared after logic because its constructor fills in the logic's fields. Members are
    // destroyed in reverse order, so the form and its controls go before the logic.
    TWindowControls controls{logic};
};

using Generation4 = AdaptationWindowOn<TVark_v4, 4, RealLogicCreatorV4>;
using Generation7 = AdaptationWindowOn<TVark_v7, 7, RealLogicCreatorV7>;
using Generation8 = AdaptationWindowOn<TVark_v8, 8, RealLogicCreatorV8>;

TEST_F(Generation4, UncalibratedControllerRefusesTheSwitch) {
    UncalibratedTickWritesNothing();
}
TEST_F(Generation7, UncalibratedControllerRefusesTheSwitch) {
    UncalibratedTickWritesNothing();
}
TEST_F(Generation8, UncalibratedControllerRefusesTheSwitch) {
    UncalibratedTickWritesNothing();
}

TEST_F(Generation4, TickInObdModeWritesTheObdSwitch) {
    // Without UVO II the second mode cannot be chosen, so the helper is told not to look at the
    // 1232 bit.
    EXPECT_FALSE(logic.RadioButtonAdaptacjaUVO2->isEnabled());
    EXPECT_TRUE(logic.GroupBoxDaneOBD->isVisibleTo(&controls.form));
    TickInObdModeSwitchesObdOn(false);
}
TEST_F(Generation7, TickInObdModeWritesBothSwitches) {
    TickInObdModeSwitchesObdOn(true);
}
TEST_F(Generation8, TickInObdModeWritesBothSwitches) {
    TickInObdModeSwitchesObdOn(true);
}

TEST_F(Generation7, ModeSwitchWithTheAdaptationOffWritesNothing) {
    // While the adaptation is off, a radio chooses which panel is shown and nothing more. Both
    // directions are tried, and the log is not cleared between them, so the second check covers
    // both clicks.
    logic.RadioButtonAdaptacjaUVO2->click();
    StepUntilIdle();
    EXPECT_TRUE(Wire().empty());
    EXPECT_TRUE(logic.PanelAdaptacjaUVO2->isVisibleTo(&controls.form));
    EXPECT_FALSE(logic.PanelAdaptacjaOBD->isVisibleTo(&controls.form));
    logic.RadioButtonAdaptacjaOBD->click();
    StepUntilIdle();
    EXPECT_TRUE(Wire().empty());
    EXPECT_TRUE(logic.PanelAdaptacjaOBD->isVisibleTo(&controls.form));

    // With the adaptation on, the radio moves it: the UVO II switch on, the OBD one off.
    logic.CheckBoxAdaptacjaWlaczona->click();
    StepUntilIdle();
    logic.RadioButtonAdaptacjaUVO2->click();
    StepUntilIdle();
    // Both bits are checked because a mode change is two writes: 720 goes from 1 to 0 and 1232
    // from 0 to 1. Checking one of them would miss a controller left with both modes on.
    EXPECT_EQ(sim.ImageByte(kObdFlagsByte) & kObdOnBit, 0);
    EXPECT_EQ(sim.ImageByte(kUvo2FlagsByte) & 1, 1);
    EXPECT_TRUE(logic.CheckBoxAdaptacjaWlaczona->isChecked());
}

TEST_F(Generation4, NewFrameShapeBlinksWithEachLiveAnswerWhileFramesComeIn) {
    const QColor red(255, 0, 0);
    sim.SetLiveByte(kObdLiveByte, static_cast<std::uint8_t>(sim.LiveByte(kObdLiveByte) | 0x02));
    // This answer comes before the counter is attached, so the new bit has already reached the
    // model and the four counted answers all start from the same state.
    LiveAnswer();
    EventCount answers;
    answers.Attach(Logic().OnLiveDataUpdated);
    std::vector<bool> reds;
    // The shape has to change once per answer, not once per tick: LiveAnswer runs several ticks,
    // and a change on each of them would break the strict alternation.
    for (int i = 0; i < 4; ++i) {
        LiveAnswer();
        reds.push_back(logic.ShapeOBDNowaRamka->GetBrushColor() == red);
    }
    EXPECT_EQ(answers.count, 4);
    EXPECT_EQ(Par(681).GetValue(), 1.0);
    // Either phase is accepted. The four values may be red, not red, red, not red or the reverse,
    // since the starting colour depends on the answer taken before the loop.
    EXPECT_EQ(reds, (std::vector<bool>{reds[0], !reds[0], reds[0], !reds[0]}));
    sim.SetLiveByte(kObdLiveByte, static_cast<std::uint8_t>(sim.LiveByte(kObdLiveByte) & ~0x02));
    // Had the blinking gone on, at least one of three answers in a row would be red, so three are
    // enough to show that it stopped.
    for (int i = 0; i < 3; ++i) {
        LiveAnswer();
        EXPECT_NE(logic.ShapeOBDNowaRamka->GetBrushColor(), red);
    }
}

TEST_F(Generation8, LoopAndWarmUpBitsDriveTheUvo2Indicator) {
    // The two bits are combined in all four ways to show that they act separately: the loop bit
    // alone picks M1 or M2, and the warm-up bit alone decides the warm-up label and greys the STFT
    // label.
    const struct {
        std::uint8_t loopByte;
        std::uint8_t warmUpByte;
        const char* mark;
        bool warmingUp;
    } cases[] = {{0x00, 0x00, "M1", false},
                 {0x10, 0x00, "M2", false},
                 {0x10, 0x08, "M2", true},
                 {0x00, 0x08, "M1", true}};
    for (const auto& c : cases) {
        // One bit is replaced and the rest of the byte kept: a byte of 0x31 with a loopByte of
        // 0x00 becomes 0x21.
        sim.SetLiveByte(kUvo2LiveByte,
                        static_cast<std::uint8_t>((sim.LiveByte(kUvo2LiveByte) & ~0x10) | c.loopByte));
        sim.SetLiveByte(kWarmUpLiveByte,
                        static_cast<std::uint8_t>((sim.LiveByte(kWarmUpLiveByte) & ~0x08) | c.warmUpByte));
        LiveAnswer();
        EXPECT_EQ(logic.LabelOfShapeUVO2PetlaOtwarta->text().toStdString(), c.mark);
        // Two truth values are compared, so the test fails both when the yellow is missing at M1
        // and when it stays on at M2.
        EXPECT_EQ(logic.ShapeUVO2PetlaOtwarta->GetBrushColor() == QColor(254, 223, 10),
                  std::string(c.mark) == "M1");
        EXPECT_EQ(logic.LabelRozgrzewanieSilnika->isVisibleTo(&controls.form), c.warmingUp) << c.mark;
        EXPECT_EQ(logic.LabelSTFT_UVO2->isEnabled(), !c.warmingUp) << c.mark;
    }
}

// Connects with UVO II switched on and a zero mixture threshold already stored. Notices raised
// while connecting are cleared at the end of SetUp and do not count in the test.
class Generation8Uvo2Threshold0 : public Generation8 {
protected:
    void Prepare() override {
        sim.SetImageByte(kUvo2FlagsByte, static_cast<std::uint8_t>(sim.ImageByte(kUvo2FlagsByte) | 1));
        sim.SetImageByte(kMixtureThreshold, 0);
    }
};

TEST_F(Generation8Uvo2Threshold0, ZeroMixtureThresholdWarnedOncePerConnection) {
    ASSERT_EQ(Par(1232).GetValue(), 1.0);
    ASSERT_EQ(Par(823).GetValue(), 0.0);
    // The threshold changes to 0 again on this connection: one warning.
    sim.SetImageByte(kMixtureThreshold, 51);
    Reread();
    sim.SetImageByte(kMixtureThreshold, 0);
    Reread();
    // The whole list is compared, so a repeated warning or any additional notice fails the test as
    // well as a missing one.
    EXPECT_EQ(Notices(), std::vector<std::string>{"#1826"});
    EXPECT_TRUE(logic.PanelAdaptacjaUVO2->isVisibleTo(&controls.form));

    // The controller's adaptation event tells the map notice through the map box.
    TFormMsgBoxMapaNieZebrana mapBox(nullptr);
    logic.SetMapBox(MapBoxOf(mapBox));
    mapBox.SetVirtualVark(std::shared_ptr<TAVirtualVark>(std::shared_ptr<void>(), model.get()));
    // The event is fired by hand, without a matching controller answer. The cast to a reference
    // throws if the generation 8 controller logic is not derived from the generation 7 one, so a
    // wrong type cannot pass unnoticed.
    dynamic_cast<TKontrolerVark_v7&>(*model->GetControllerLogic()).OnAdaptationReady.Fire();
    Step();
    EXPECT_TRUE(mapBox.isVisible());
    EXPECT_EQ(mapBox.RichEdit1->toPlainText().toStdString(), "#1892");
}

TEST_F(Generation7, RecordingWithoutAdaptationDataHidesTheWindowAndClicksWriteNothing) {
    auto oscilloscope = std::make_shared<TGuiOscyloskop>();
    TGuiAutoAdaptacja following;
    // The logic asks for the oscilloscope through a function. The lambda holds its own shared
    // pointer, so the oscilloscope lives at least as long as that function does.
    following.SetOscilloscope([oscilloscope] { return oscilloscope; });
    TWindowControls window(following);
    following.SetVirtualVark(std::shared_ptr<TAVirtualVark>(std::shared_ptr<void>(), model.get()));
    // Here the form is really shown, because the test is about isVisible of the window itself.
    window.form.show();

    // The connected model also plays the recording's model. That makes the check below a strict
    // one: a write caused by a click could actually get out through the port.
    oscilloscope->SetFileModel(std::shared_ptr<TAVirtualVark>(std::shared_ptr<void>(), model.get()));
    oscilloscope->OnFileShown.Fire(oscilloscope.get());
    EXPECT_FALSE(window.form.isVisible());

    port->ClearLog();
    following.CheckBoxAdaptacjaWlaczona->click();
    following.RadioButtonAdaptacjaUVO2->click();
    // Step drives the fixture's own logic, not this second one, so its Process is called by hand
    // before the model's queues are run.
    following.Process();
    RunUntilIdle();
    EXPECT_TRUE(Wire().empty());
    EXPECT_FALSE(following.CheckBoxAdaptacjaWlaczona->isChecked()) << "the box shows the recording's values";
    EXPECT_TRUE(following.PanelAdaptacjaUVO2->isVisibleTo(&window.form)) << "the radio chose what is shown";

    // A recording with adaptation data shows the window, which stays after it.
    oscilloscope->OnAdaptationDataShown.Fire(oscilloscope.get());
    EXPECT_TRUE(window.form.isVisible());
    // The recording's model is taken away before the event is fired, so the handler already finds
    // no file model.
    oscilloscope->SetFileModel({});
    oscilloscope->OnFileClosed.Fire(oscilloscope.get());
    EXPECT_FALSE(window.form.isVisible()) << "it was hidden when the recording came";
}

TEST_F(Generation7, LegendItemsFollowTheirCheckBoxesAndTheIniSection) {
    const std::vector<QPointer<TLegendaWykresu>>& legends = logic.GetLegends();
    // A fatal check, because the lines below index up to 11. The 13 items match the 13 names given
    // in TWindowControls.
    ASSERT_EQ(legends.size(), 13u);
    // The colour value holds blue, green and red from the high byte down: 0x0ADFFE is red 254,
    // green 223, blue 10, the same yellow as the open-loop shape.
    EXPECT_EQ(legends[10]->GetColor(), 0x0ADFFEu);
    EXPECT_TRUE(legends[10]->IsDotted());
    EXPECT_EQ(legends[10]->GetAttachedCheckBox()->objectName(), QStringLiteral("CheckBoxOBDPetlaZamknieta"));
    // Generation 7 has UVO II: its items are enabled, the OBD ones wait for the OBD link.
    EXPECT_TRUE(legends[11]->isEnabled());
    // Item 1 is OBD_STFT_B1. No OBD link is up in this fixture, so it has to be disabled while the
    // UVO II item above is enabled.
    EXPECT_FALSE(legends[1]->isEnabled());
}

// Both settings live in image byte 1393, so they are changed in one expression: a byte of 0x20
// becomes 0x21 with the first mask and 0x01 with the second.
class Generation7AssistantOn : public Generation7 {
protected:
    void Prepare() override {
        // 1232 on; 813 is kept inverted: a clear bit is the assistant on.
        sim.SetImageByte(kUvo2FlagsByte,
                         static_cast<std::uint8_t>((sim.ImageByte(kUvo2FlagsByte) | 1) & ~0x20));
    }
};

TEST_F(Generation7AssistantOn, MapBoxOpensByItselfOncePerConnection) {
    ASSERT_EQ(Par(1232).GetValue(), 1.0);
    ASSERT_EQ(Par(813).GetValue(), 1.0);
    TFormMsgBoxMapaNieZebrana mapBox(nullptr);
    mapBox.SetVirtualVark(std::shared_ptr<TAVirtualVark>(std::shared_ptr<void>(), model.get()));
    TVVPar_template3DMap& petrol = dynamic_cast<TVark_v7&>(*model).GetPetrolMap3D();
    // Each pair is (partly collected, wholly collected). The box is expected for the first two and
    // not for the third.
    const std::vector<std::pair<bool, bool>> states = {{false, false}, {true, false}, {true, true}};
    for (const auto& [partly, whole] : states) {
        petrol.SetStatusA(partly ? 1 : 0, 1);
        petrol.SetStatusB(whole ? 1 : 0, 1);
        // A new connection is announced for each state, because the box opens by itself once per
        // connection; without this the second state could not open it.
        mapBox.OnControllerConnected();
        mapBox.OnPetrolMapStateIncomplete();
        EXPECT_EQ(mapBox.isVisible(), !whole) << partly << whole;
        // Hidden by hand, so that a box seen after the next event could only have been opened
        // again by that event.
        mapBox.hide();
        // Not again before the next connection.
        mapBox.OnPetrolMapStateIncomplete();
        EXPECT_FALSE(mapBox.isVisible());
    }
    // The assistant switched off: never by itself.
    petrol.SetStatusA(0, 1);
    petrol.SetStatusB(0, 1);
    Par(813).SetValue(0.0);
    // The map is back in the empty state that opened the box in the first round and the connection
    // is new, so the assistant being off is all that can keep the box closed.
    mapBox.OnControllerConnected();
    mapBox.OnPetrolMapStateIncomplete();
    EXPECT_FALSE(mapBox.isVisible());
}

TEST(AutoAdaptacjaSettings, WindowPlaceAndSizeComeBackWithinTheirLimits) {
    TCustomIniFile ini;
    TGuiAutoAdaptacja logic;
    TWindowControls controls(logic);
    // The minimum width of 165 is what makes the stored width of 100 unusable in the table below.
    // The minimum height of 100 enters the expected height in the same way.
    controls.form.setMinimumSize(165, 100);
    controls.form.resize(450, 300);
    logic.SetVirtualVark({});
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The height comes from the logic's own layout decision, raised to the form's minimum, and not
    // from the ini file, so one expected value serves all the cases.
    const int height = std::max(logic.GetDecisions().View().clientHeight, 100);
    // A place of (-1, -1) stands for centred on the screen. A width above the limit is cut, 1200
    // to 1000, but one below the minimum or not a number is ignored: the form keeps its present
    // 450 and is not set to 165.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> values;
        QPoint place;
        int width;
    } cases[] = {
        {"kept", {{"Left", "10"}, {"Top", "20"}, {"ClientWidth", "400"}}, QPoint(10, 20), 400},
        {"too wide", {{"Left", "10"}, {"Top", "20"}, {"ClientWidth", "1200"}}, QPoint(10, 20), 1000},
        {"below the minimum", {{"Left", "10"}, {"Top", "20"}, {"ClientWidth", "100"}}, QPoint(10, 20), 450},
        {"no number", {{"Left", "10"}, {"Top", "20"}, {"ClientWidth", "wide"}}, QPoint(10, 20), 450},
        {"no top", {{"Left", "10"}, {"ClientWidth", "450"}}, QPoint(-1, -1), 450},
        {"off every screen", {{"Left", "-5000"}, {"Top", "20"}, {"ClientWidth", "450"}}, QPoint(-1, -1), 450},
    };
    for (const auto& c : cases) {
        // The keys and the width are reset for each case; otherwise the 1000 left by the too wide
        // case would pass for the present width in the next one.
        ini.clear();
        controls.form.resize(450, 300);
        for (const auto& [key, value] : c.values) {
            ini.setValue(QStringLiteral("FormAutoAdaptacja/") + QString::fromLatin1(key),
                         QString::fromLatin1(value));
        }
        logic.LoadSettings(ini);
        // Worked out after loading, since the centre depends on the loaded size. On an area 1920
        // wide starting at 0, the centres are 959 and, for a form 450 wide, 224, so the left edge
        // is at 735.
        const QPoint expected =
            c.place == QPoint(-1, -1) ? screen.center() - controls.form.rect().center() : c.place;
        EXPECT_EQ(controls.form.pos(), expected) << c.name;
        EXPECT_EQ(controls.form.width(), c.width) << c.name;
        EXPECT_EQ(controls.form.height(), height) << c.name;
    }

    // Saved and loaded again: place, size and the legend items' keys.
    controls.form.move(30, 40);
    // The keys of the last case are removed, so what is read below can only have been written by
    // SaveSettings.
    ini.clear();
    logic.SaveSettings(ini);
    EXPECT_EQ(ini.value(QStringLiteral("FormAutoAdaptacja/Left")).toInt(), 30);
    // Nobody has chosen a colour or ticked the box here, so the item saves its default colour and
    // the hidden state 0.
    EXPECT_EQ(ini.value(QStringLiteral("FormAutoAdaptacja/UVO2_OdchylkaColor")).toInt(), 0xD9006C);
    EXPECT_EQ(ini.value(QStringLiteral("FormAutoAdaptacja/UVO2_OdchylkaState")).toInt(), 0);
}

} // namespace
