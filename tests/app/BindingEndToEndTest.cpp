// The whole program on the simulated controller, as a technician works it: what a window holds
// outlives the program's bindings that keep it (a change of language, a loaded settings file,
// a recording shown and left) and goes with another controller. An rpm correction edited on the
// grid and still waiting to be written reaches the controller through them, with its cells as
// shown (a loaded settings file wins over it instead: see EditorsEndToEndTest); the
// indicators and the adaptation window keep showing a recording through the program's
// bindings and come back to live data when it is left; while an update looks for its
// controller they show no value, until it answers.

#include "ProgramRig.h"
#include "SteadyRecording.h"
#include "TFormAutoAdaptacja.h"
#include "TFormOscyloskopSearch.h"
#include "TFrameKorekcjaOdObrotow.h"
#include "TFrameOscyloskop.h"
#include "TFrameWskazniki.h"
#include "TFrameWskaznikiCzasuWtr.h"
#include "TGuiKorekcjaOdObrotow.h"
#include "TGuiOscyloskop.h"
#include "TIlxVarkLabelValue.h"
#include "TIlxVirtualVarkSource.h"
#include "TUpdateApplication.h"
#include "TVVTransmissionCombinedPacket_v2.h"

#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTabBar>
#include <QTableWidget>

#include <algorithm>
#include <functional>

namespace program {
namespace {

constexpr std::size_t kCorrectionAt = 647; // 1210, 338 cells, the column running fastest
constexpr std::uint8_t kCorrectionRequest = 0x3E;
constexpr std::size_t kGasPressureAt = 40; // live, high byte first, 0.01 bar

/// The program's own bindings that come while a window shows what it shows: a change of
/// language, a loaded settings file (saved before as `settings`), another controller's model.
void BindAsTheProgramDoes(ProgramRig& rig, const char* what, const std::string& settings) {
    const std::string binding = what;
    if (binding == "language") {
        rig.ChooseLanguage(Translate("Language") == "Polski" ? "English" : "Polski");
    } else if (binding == "settings file") {
        rig.chooser->AnswerFile(settings);
        rig.brand->LoadSettingsFileWithDialog();
    } else {
        rig.app->Disconnect();
        rig.RunFor(100);
        rig.app->Connect();
    }
    rig.RunFor(2000);
}

/// The rpm correction grid of the program's maps page, as the technician reaches it.
class RpmGridOfTheProgram : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(rig.StartAndConnect());
        ASSERT_TRUE(rig.form->SelectPage(rig.form->TabMapa));
        const std::vector<TFormMain::ETabControlMapyType>& kinds = rig.form->MapTabKinds();
        const auto rpm = std::find(kinds.begin(), kinds.end(), TFormMain::tcmKorekcjaOdObrotow);
        ASSERT_NE(rpm, kinds.end()) << "the controller has the rpm correction";
        rig.form->TabControlMapy->setCurrentIndex(static_cast<int>(rpm - kinds.begin()));
        ASSERT_TRUE(Grid().isVisible());
        Grid().CheckBoxZmieniajSasiednie->setChecked(false);
        recording = rig.DataFile("steady.osc");
        ASSERT_NO_FATAL_FAILURE(SaveSteadyRecording(rig.Model(), 3, recording));
        settings = rig.DataFile("car.ust");
        rig.chooser->AnswerFile(settings);
        rig.brand->SaveSettingsFileWithDialog();
        rig.presenter->boxes.clear();
        rig.sim.ClearRequests();
    }

    [[nodiscard]] TFrameKorekcjaOdObrotow& Grid() const { return *rig.form->RpmCorrection(); }
    [[nodiscard]] TGuiOscyloskop& Oscilloscope() const { return rig.form->Oscilloscope()->GetGuiLogic(); }
    [[nodiscard]] QString Text(int c, int r) const { return Grid().StringGrid->item(r, c)->text(); }
    /// The controller's byte of a grid cell.
    [[nodiscard]] std::uint8_t Byte(int c, int r) const {
        return rig.sim.ImageByte(kCorrectionAt + static_cast<std::size_t>((13 - r) * 26 + c - 1));
    }
    void CtrlUp() {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Up, Qt::ControlModifier);
        QApplication::sendEvent(Grid().StringGrid, &key);
    }
    void ReadTheControllerAgain() {
        (void)rig.Model()->GetSettingsReadPacket()->Enqueue();
        rig.RunFor(1000);
    }

    ProgramRig rig{GetParam()};
    std::string recording;
    std::string settings;
};

// Ctrl+Up twice on a cell, then within the write's second something binds the windows again.
TEST_P(RpmGridOfTheProgram, AnEditWaitingToBeWrittenReachesTheControllerThroughEveryBindingThatKeepsIt) {
    const struct {
        const char* what;
        std::function<void()> before;
        std::function<void()> inside;
    } cases[] = {
        {"a change of language", [] {}, [this] { rig.ChooseLanguage("English"); }},
        {"a recording shown", [] {}, [this] { ASSERT_TRUE(Oscilloscope().OpenFile(recording)); }},
        {"a recording left", [this] { ASSERT_TRUE(Oscilloscope().OpenFile(recording)); },
         [this] { Oscilloscope().CloseFile(); }},
    };
    int row = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(c.before());
        ++row;
        Grid().GetGuiLogic().SetSelection({10, row, 10, row});
        const QString before = Text(10, row);
        const std::uint8_t byte = Byte(10, row);
        CtrlUp();
        CtrlUp();
        const QString edited = Text(10, row);
        ASSERT_NE(edited, before);
        rig.RunFor(400);
        rig.sim.ClearRequests();
        ASSERT_NO_FATAL_FAILURE(c.inside());
        rig.RunFor(100);
        EXPECT_EQ(Text(10, row), edited) << "the cell as edited";
        rig.RunFor(1500);
        EXPECT_GE(rig.RequestsOf(kCorrectionRequest), 1) << "the map is written";
        EXPECT_NE(Byte(10, row), byte) << "the controller holds the edit";
        ReadTheControllerAgain();
        EXPECT_EQ(Text(10, row), edited) << "the cell shows what the controller holds";
        if (Oscilloscope().IsFileMode()) {
            Oscilloscope().CloseFile();
        }
    }
    EXPECT_TRUE(rig.presenter->boxes.empty());
}

// Another controller's model starts anew: the edit meant for the controller before is not
// written to it, and the cells show what the controller holds.
TEST_P(RpmGridOfTheProgram, AnEditWaitingToBeWrittenGoesWithTheControllerItWasMeantFor) {
    Grid().GetGuiLogic().SetSelection({10, 4, 10, 4});
    const QString before = Text(10, 4);
    const std::uint8_t byte = Byte(10, 4);
    CtrlUp();
    CtrlUp();
    rig.RunFor(400);
    rig.app->Disconnect();
    rig.RunFor(100);
    rig.sim.ClearRequests();
    rig.app->Connect();
    rig.RunFor(3000);
    ASSERT_TRUE(rig.Model()->IsConnected());
    EXPECT_EQ(rig.RequestsOf(kCorrectionRequest), 0);
    EXPECT_EQ(Byte(10, 4), byte);
    EXPECT_EQ(Text(10, 4), before);
}

INSTANTIATE_TEST_SUITE_P(Generations, RpmGridOfTheProgram, testing::Values(2, 4),
                         [](const testing::TestParamInfo<int>& generation) {
                             return "Generation" + std::to_string(generation.param);
                         });

/// The live gas pressure at 1,11 bar recorded ("steady.osc") and the settings saved
/// ("car.ust"), then the live pressure at 1,50 bar, as `pressure` reads it; called inside
/// ASSERT_NO_FATAL_FAILURE.
void RecordAtOneElevenThenLiveAtOneFifty(ProgramRig& rig, const std::function<std::string()>& pressure,
                                         std::string& recording, std::string& settings) {
    rig.sim.SetLiveBytes(kGasPressureAt, {0, 111});
    rig.RunFor(1000);
    ASSERT_EQ(pressure(), "1,11");
    recording = rig.DataFile("steady.osc");
    ASSERT_NO_FATAL_FAILURE(SaveSteadyRecording(rig.Model(), 3, recording));
    settings = rig.DataFile("car.ust");
    rig.chooser->AnswerFile(settings);
    rig.brand->SaveSettingsFileWithDialog();
    rig.sim.SetLiveBytes(kGasPressureAt, {0, 150});
    rig.RunFor(1000);
    ASSERT_EQ(pressure(), "1,50");
}

/// The program connected to a generation 2 controller, with its indicators and injection times.
class IndicatorsOfTheProgram : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(rig.StartAndConnect());
        indicators = dynamic_cast<TFrameWskazniki*>(FindProgramWindow("TFrameWskazniki"));
        times = dynamic_cast<TFrameWskaznikiCzasuWtr*>(FindProgramWindow("TFrameWskaznikiCzasuWtr"));
        ASSERT_NE(indicators, nullptr);
        ASSERT_NE(times, nullptr);
    }

    ProgramRig rig{2};
    TFrameWskazniki* indicators = nullptr;
    TFrameWskaznikiCzasuWtr* times = nullptr;
};

// The program shows a recording: the indicators and the injection times show its values at the
// chart's cursor and keep them through every binding of the program (for them the same model
// again); left, they show the live values again.
TEST_F(IndicatorsOfTheProgram, KeepARecordingsValuesThroughTheProgramsBindingsUntilItIsLeft) {
    const auto pressure = [this] { return indicators->LabelValueCisnienieGazu->text().toStdString(); };
    std::string recording;
    std::string settings;
    ASSERT_NO_FATAL_FAILURE(RecordAtOneElevenThenLiveAtOneFifty(rig, pressure, recording, settings));

    TGuiOscyloskop& oscilloscope = rig.form->Oscilloscope()->GetGuiLogic();
    ASSERT_TRUE(oscilloscope.OpenFile(recording));
    rig.RunFor(200);
    EXPECT_EQ(pressure(), "1,11") << "the recording's value at the cursor";
    for (const char* binding : {"language", "settings file", "another controller"}) {
        SCOPED_TRACE(binding);
        BindAsTheProgramDoes(rig, binding, settings);
        EXPECT_TRUE(indicators->ShowsRecording());
        EXPECT_TRUE(times->ShowsRecording());
        EXPECT_EQ(pressure(), "1,11");
    }
    ASSERT_TRUE(rig.Model()->IsConnected());
    oscilloscope.CloseFile();
    rig.RunFor(1000);
    EXPECT_FALSE(indicators->ShowsRecording());
    EXPECT_FALSE(times->ShowsRecording());
    EXPECT_EQ(pressure(), "1,50") << "live again";
}

// An update's last segment accepted, the controller restarts and the program looks for it
// quietly, one look straight after another. While none answers, the indicators and the
// injection times show no value, as after a lost link, and no box; the same model stays
// bound. The controller back, they show its live values again.
TEST_F(IndicatorsOfTheProgram, ShowNoValueWhileAnUpdateLooksForTheControllerAndLiveOnesWhenItIsBack) {
    const std::vector<const TIlxVarkLabelValue*> displays = {
        indicators->LabelValueCisnienieGazu, indicators->LabelValueRPM, indicators->LabelValueNapiecieZasilanie,
        times->LabelValueBenz[0]};
    const auto shown = [&displays](bool current) {
        return std::all_of(displays.begin(), displays.end(), [current](const TIlxVarkLabelValue* display) {
            return display->HasNoCurrentValue() != current;
        });
    };
    ASSERT_TRUE(shown(true));
    const std::shared_ptr<TVark_v2> model = rig.Model();
    const std::unique_ptr<TUpdateApplication> update = MakeUpdateApplication(*rig.app);

    rig.sim.SetSilent(true);
    for (int look = 1; look <= 3; ++look) {
        SCOPED_TRACE(look);
        update->LookForController();
        rig.app->Process();
        EXPECT_TRUE(shown(false)) << "no value shown as live";
    }
    EXPECT_EQ(rig.Model(), model);
    EXPECT_TRUE(rig.presenter->boxes.empty());

    rig.sim.AnswerNormally();
    update->LookForController();
    rig.RunFor(3000);
    ASSERT_TRUE(rig.Model()->IsConnected());
    EXPECT_TRUE(shown(true)) << "live again";
    EXPECT_TRUE(rig.presenter->boxes.empty());
}

// A recorder file is read through its own controller's model: the program binds the
// oscilloscope and the search window to it while it is shown, hands it to them again through
// its own bindings, and binds the oscilloscope to the live model again when it is left.
TEST(OscilloscopeOfTheProgram, ReadsARecorderFileThroughItsModelUntilItIsLeft) {
    ProgramRig rig(2);
    ASSERT_NO_FATAL_FAILURE(rig.StartAndConnect());
    TGuiOscyloskop& oscilloscope = rig.form->Oscilloscope()->GetGuiLogic();
    const std::shared_ptr<TAVirtualVark> live = rig.Model();
    ASSERT_EQ(oscilloscope.VirtualVark, live);
    ASSERT_TRUE(oscilloscope.OpenFile(std::string(ZEMO_SOURCE_DIR) +
                                      "/tests/oscilloscope/fixtures/recorder_gen7.rej"));
    ASSERT_TRUE(oscilloscope.IsRecorderFile());
    EXPECT_EQ(oscilloscope.VirtualVark, oscilloscope.GetFileModel());
    rig.ChooseLanguage("English");
    EXPECT_EQ(oscilloscope.VirtualVark, oscilloscope.GetFileModel()) << "the same model again";
    oscilloscope.CloseFile();
    EXPECT_EQ(oscilloscope.VirtualVark, live);
}

// The adaptation window: the same model again keeps it open; a recording shown binds it to the
// recording, which it keeps through the program's bindings; left, it shows the live controller
// again; another controller's model with both adaptations hides it until its OBD link shows it.
TEST(AdaptationWindowOfTheProgram, FollowsEveryReasonOfItsBindings) {
    ProgramRig rig(7);
    ASSERT_NO_FATAL_FAILURE(rig.StartAndConnect());
    auto* window = dynamic_cast<TFormAutoAdaptacja*>(FindProgramWindow("TFormAutoAdaptacja"));
    ASSERT_NE(window, nullptr);
    const std::string recording = rig.DataFile("steady.osc");
    ASSERT_NO_FATAL_FAILURE(SaveSteadyRecording(rig.Model(), 3, recording));
    const std::string settings = rig.DataFile("car.ust");
    rig.chooser->AnswerFile(settings);
    rig.brand->SaveSettingsFileWithDialog();

    window->ShowNormal();
    for (const char* binding : {"language", "settings file"}) {
        SCOPED_TRACE(binding);
        BindAsTheProgramDoes(rig, binding, settings);
        EXPECT_TRUE(window->isVisible()) << "the same model again";
        EXPECT_EQ(window->GetKeptModel(), std::shared_ptr<TAVirtualVark>(rig.Model()));
    }

    TGuiOscyloskop& oscilloscope = rig.form->Oscilloscope()->GetGuiLogic();
    ASSERT_TRUE(oscilloscope.OpenFile(recording));
    EXPECT_TRUE(window->ShowsRecording());
    for (const char* binding : {"language", "settings file", "another controller"}) {
        SCOPED_TRACE(binding);
        BindAsTheProgramDoes(rig, binding, settings);
        EXPECT_TRUE(window->ShowsRecording());
    }
    oscilloscope.CloseFile();
    EXPECT_FALSE(window->ShowsRecording());
    EXPECT_EQ(window->GetKeptModel(), std::shared_ptr<TAVirtualVark>(rig.Model()));

    window->ShowNormal();
    BindAsTheProgramDoes(rig, "another controller", settings);
    EXPECT_FALSE(window->isVisible()) << "another controller's model with both adaptations";
}

/// Runs `look` whenever the widget is about to be painted.
class OnPaint final : public QObject {
public:
    OnPaint(QWidget* widget, std::function<void()> look) : widget_(widget), look_(std::move(look)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Paint) {
            look_();
        }
        return false;
    }

private:
    QWidget* widget_;
    std::function<void()> look_;
};

// A recording opened with the oscilloscope on screen: the chart is painted first, and only then
// are the other windows told of it and bound to it, also when the program binds its windows,
// the recording is closed or the link changes before that paint; meanwhile none of them draws
// the live values. They end up as when everything was done in the open.
TEST(RecordingOfTheProgram, ItsOtherWindowsAreBoundOnceItsChartIsPaintedWhateverComesFirst) {
    using TMeanwhile = std::function<void(ProgramRig&, TGuiOscyloskop&, const std::string& settings)>;
    const struct {
        const char* what;
        TMeanwhile meanwhile;
        /// The recording is shown at the end.
        bool shown;
    } cases[] = {
        {"nothing", [](ProgramRig&, TGuiOscyloskop&, const std::string&) {}, true},
        {"the program's refresh",
         [](ProgramRig& rig, TGuiOscyloskop&, const std::string&) { rig.RunFor(200); }, true},
        {"a change of language",
         [](ProgramRig& rig, TGuiOscyloskop&, const std::string&) {
             rig.ChooseLanguage(Translate("Language") == "Polski" ? "English" : "Polski");
         },
         true},
        {"a settings file loaded",
         [](ProgramRig& rig, TGuiOscyloskop&, const std::string& settings) {
             rig.chooser->AnswerFile(settings);
             rig.brand->LoadSettingsFileWithDialog();
         },
         true},
        {"the recording closed",
         [](ProgramRig&, TGuiOscyloskop& oscilloscope, const std::string&) { oscilloscope.CloseFile(); },
         false},
        {"another controller",
         [](ProgramRig& rig, TGuiOscyloskop&, const std::string&) {
             rig.app->Disconnect();
             rig.RunFor(100);
             rig.app->Connect();
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRig rig(7);
        ASSERT_NO_FATAL_FAILURE(rig.StartAndConnect());
        auto* indicators = dynamic_cast<TFrameWskazniki*>(FindProgramWindow("TFrameWskazniki"));
        auto* times = dynamic_cast<TFrameWskaznikiCzasuWtr*>(FindProgramWindow("TFrameWskaznikiCzasuWtr"));
        auto* adaptation = dynamic_cast<TFormAutoAdaptacja*>(FindProgramWindow("TFormAutoAdaptacja"));
        auto* search = dynamic_cast<TFormOscyloskopSearch*>(FindProgramWindow("TFormOscyloskopSearch"));
        ASSERT_TRUE(indicators != nullptr && times != nullptr && adaptation != nullptr && search != nullptr);
        const auto pressure = [&] { return indicators->LabelValueCisnienieGazu->text().toStdString(); };
        std::string recording;
        std::string settings;
        ASSERT_NO_FATAL_FAILURE(RecordAtOneElevenThenLiveAtOneFifty(rig, pressure, recording, settings));
        adaptation->ShowNormal();
        ASSERT_TRUE(rig.form->SelectPage(rig.form->TabAutoKalibracja));
        TGuiOscyloskop& oscilloscope = rig.form->Oscilloscope()->GetGuiLogic();
        ASSERT_TRUE(rig.form->Oscilloscope()->ChartOscyloskop->isVisible());
        QApplication::processEvents();

        ASSERT_TRUE(oscilloscope.OpenFile(recording));
        EXPECT_TRUE(oscilloscope.IsShowWaiting()) << "the chart is painted first";
        EXPECT_FALSE(indicators->ShowsRecording());
        EXPECT_FALSE(adaptation->ShowsRecording());
        EXPECT_EQ(search->GetSource()->GetVirtualVark(), nullptr);
        // The live value moves on: no window waiting for the recording draws it.
        std::vector<std::string> painted;
        const OnPaint label(indicators->LabelValueCisnienieGazu, [&] { painted.push_back(pressure()); });
        // Told first when nothing else comes before: the chart's first paint finds the rest
        // still waiting.
        int chartPaints = 0;
        bool waitedForThePaint = false;
        const OnPaint chart(rig.form->Oscilloscope()->ChartOscyloskop->viewport(), [&] {
            waitedForThePaint = waitedForThePaint || (chartPaints == 0 && oscilloscope.IsShowWaiting() &&
                                                      !indicators->ShowsRecording());
            ++chartPaints;
        });
        rig.sim.SetLiveBytes(kGasPressureAt, {0, 160});
        c.meanwhile(rig, oscilloscope, settings);
        QApplication::processEvents();
        EXPECT_GE(chartPaints, 1);
        if (std::string(c.what) == "nothing") {
            EXPECT_TRUE(waitedForThePaint);
        }
        EXPECT_FALSE(oscilloscope.IsShowWaiting()) << "the chart was painted";
        rig.RunFor(1000);
        QApplication::processEvents();

        EXPECT_FALSE(oscilloscope.IsShowWaiting());
        EXPECT_EQ(oscilloscope.IsFileMode(), c.shown);
        ASSERT_TRUE(rig.Model()->IsConnected());
        const std::shared_ptr<TAVirtualVark> live = rig.Model();
        const std::shared_ptr<TAVirtualVark> shown = c.shown ? oscilloscope.GetFileModel() : live;
        ASSERT_TRUE(shown != nullptr);
        EXPECT_EQ(indicators->ShowsRecording(), c.shown);
        EXPECT_EQ(times->ShowsRecording(), c.shown);
        EXPECT_EQ(adaptation->ShowsRecording(), c.shown);
        EXPECT_EQ(adaptation->GetKeptModel(), shown);
        EXPECT_EQ(search->GetSource()->GetVirtualVark(), c.shown ? shown.get() : nullptr);
        EXPECT_EQ(oscilloscope.VirtualVark, live) << "an oscilloscope file is read through the live model";
        EXPECT_EQ(pressure(), c.shown ? "1,11" : "1,60");
        if (c.shown) {
            for (const std::string& text : painted) {
                EXPECT_NE(text, "1,60") << "a live value drawn while the recording is shown";
            }
        }
    }
}

} // namespace
} // namespace program
