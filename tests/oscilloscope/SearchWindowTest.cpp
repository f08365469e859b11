// The search window over a shown recording, offscreen: its rows follow the recording's
// model, a search lists the stretches where the conditions hold, and choosing or stepping
// through them moves the chart.

#include "LiveOscRig.h"
#include "ProgramBinding.h"
#include "TFormOscyloskopSearch.h"
#include "TFrameOscyloskop.h"
#include "TIlxVarkBitBtn.h"
#include "TInicjalizatorWersji.h"
#include "TModelFactoryTable.h"
#include "TOpiekunWykresu.h"
#include "TRecorderChannels.h"
#include "TVark_v2.h"
#include "TVark_v4.h"
#include "TWarunekSzukania.h"
#include "Translate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QProgressBar>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

using liveosc::Param;

// The fixture binds a viewer frame and its search window to one offline model and hands every test
// a recorded file of 100 samples whose values give the expected results. A test begins on live
// data; it has a recording only once it calls OpenFile itself.
class SearchWindow : public ::testing::Test {
protected:
    // The order matters: the two windows learn of each other and get their recorder services
    // first, then the binding is made, and only then is the file recorded from the same live
    // model. A failed save is fatal, so no test body runs without its file.
    void SetUp() override {
        InstallLogicCreators();
        // The translated text is the key with a T before it, so a test can tell which key a widget
        // used: the window title of key 1560 reads T1560.
        SetTranslateHook([](const std::string& key) { return "T" + key; });
        // As the main window hands them to each other.
        View().SetSearchWindow(
            [] { return dynamic_cast<TFormOscyloskopSearch*>(FindProgramWindow("TFormOscyloskopSearch")); });
        // Both directions are looked up when called, not stored as pointers, so neither window
        // needs the other at the time of this call.
        search.SetOscilloscope([] { return GuiLogicOf<TGuiOscyloskop>(); });
        frame.GetGuiLogic().SetRecorderServices(
            {&initialiser, [] { return std::string(); }, [] { return std::string(); }});
        // Both are windows of the program's names: its binder binds them as the program does.
        binding.emplace(View(), live);
        // Engine speed 1000 .. 1099, with 1080 and more from sample 80 on, and 3000 at 30.
        TOscyloskopCore recorder;
        (void)recorder.Bind(live);
        // Sample 30 would be 1030 by the ramp, so its 3000 makes a stretch of a single sample.
        // With the limit 1079, sample 79 is exactly 1079 and fails a strict comparison, while 80
        // to 99 pass.
        for (int i = 0; i < 100; ++i) {
            Param(*live, 1030).SetValue(i == 30 ? 3000.0 : 1000.0 + i);
            recorder.AddSample();
        }
        file = folder.filePath("r.osc").toStdString();
        ASSERT_TRUE(recorder.LiveRecording.SaveToFile(file));
    }
    // The hook is set through a free function, not on the fixture, so it would otherwise stay in
    // place for the tests that follow.
    void TearDown() override { SetTranslateHook({}); }

    [[nodiscard]] TGuiOscyloskop& View() { return frame.GetGuiLogic(); }
    /// The row's condition on engine speed (keeper 7, signal 7 of the list).
    void EngineSpeed(TWarunekSzukania& row, const char* op, double limit) {
        // The signal comes before the limit: a QDoubleSpinBox rounds and clamps a value to the
        // decimals and range it has at that moment, so they must already be those of the chosen
        // signal.
        row.ComboBoxSignal->setCurrentIndex(7);
        row.SignalChanged();
        row.ComboBoxOperator->setCurrentText(op);
        row.SpinEditValue->setValue(limit);
    }
    [[nodiscard]] std::vector<std::string> Results() const {
        std::vector<std::string> texts;
        // Counts by ResultCount and not by the grid's rows, because a search that finds nothing
        // still leaves one row, holding a message.
        for (int r = 0; r < search.ResultCount; ++r) {
            texts.push_back(search.StringGridWynik->item(r, 0)->text().toStdString());
        }
        return texts;
    }

    // The recorder services keep this object's address. Declared before the frame, it is destroyed
    // after it.
    TInicjalizatorWersji initialiser;
    std::shared_ptr<TVark_v10> live = liveosc::OfflineModel();
    QTemporaryDir folder;
    std::string file;
    TFrameOscyloskop frame{nullptr};
    TFormOscyloskopSearch search{nullptr};
    // Optional because it can be made only in SetUp, once the windows are wired. As the last
    // member it is destroyed first, while both windows and the model still exist.
    std::optional<osctest::TBoundAsTheProgram> binding;
};

TEST_F(SearchWindow, RowsOfferTheSignalsOfAShownRecording) {
    ASSERT_EQ(search.Conditions.size(), 1u);
    TWarunekSzukania& row = *search.Conditions[0];
    EXPECT_EQ(row.ComboBoxSignal->count(), 0) << "live data offer no signals";
    ASSERT_TRUE(View().OpenFile(file));
    EXPECT_EQ(search.windowTitle(), "T1560");
    EXPECT_EQ(row.ComboBoxSignal->count(), 47);
    EXPECT_EQ(row.ComboBoxOperator->currentText(), ">");
    EXPECT_EQ(row.ComboBoxSignal->itemText(7).toStdString(), "T640");
    // Index 7 and "=" both differ from what a fresh row shows, so a row reset by the later model
    // change would be noticed.
    EngineSpeed(row, "=", 1000.0);
    EXPECT_EQ(row.SpinEditValue->decimals(), 0);

    // A model of generation 4 leaves the row as it was.
    search.SetVirtualVark(std::make_shared<TVark_v4>(nullptr, ""));
    EXPECT_EQ(row.ComboBoxSignal->currentIndex(), 7);
    EXPECT_EQ(row.ComboBoxOperator->currentText(), "=");
}

TEST_F(SearchWindow, ASearchListsTheStretchesAndStepsThroughThem) {
    ASSERT_TRUE(View().OpenFile(file));
    EngineSpeed(*search.Conditions[0], ">", 1079.0);
    search.ButtonSearchClick();
    // The second number is one past the last matching sample: sample 30 alone reads 30 - 31, and
    // samples 80 to 99 read 80 - 100.
    EXPECT_EQ(Results(), (std::vector<std::string>{"30 - 31", "80 - 100"}));
    EXPECT_DOUBLE_EQ(View().View.cursorX, 30.0) << "the chart goes to the first stretch";
    search.SelectNextResult();
    EXPECT_DOUBLE_EQ(View().View.cursorX, 80.0);
    search.SelectNextResult();
    EXPECT_DOUBLE_EQ(View().View.cursorX, 80.0) << "the last stays";
    // Two steps back from the second of two stretches: the first reaches 30, the second has
    // nowhere to go.
    search.SelectPreviousResult();
    search.SelectPreviousResult();
    EXPECT_DOUBLE_EQ(View().View.cursorX, 30.0) << "the first stays";

    // Any of two conditions; then all of none.
    search.ButtonAddClick();
    // Only samples 0 and 1, at 1000 and 1001, lie below 1002, which adds the stretch 0 - 2 ahead
    // of the two known ones.
    EngineSpeed(*search.Conditions[1], "<", 1002.0);
    search.RadioButtonOR->setChecked(true);
    search.ButtonSearchClick();
    EXPECT_EQ(Results(), (std::vector<std::string>{"0 - 2", "30 - 31", "80 - 100"}));
    search.Conditions[0]->CheckBoxCondition->setChecked(false);
    search.Conditions[1]->CheckBoxCondition->setChecked(false);
    // With no condition ticked, "all hold" is true of every sample, so the whole recording is one
    // stretch.
    search.RadioButtonAND->setChecked(true);
    search.ButtonSearchClick();
    EXPECT_EQ(Results(), (std::vector<std::string>{"0 - 100"}));
}

TEST_F(SearchWindow, ASearchWithoutAResultLeavesTheRecordingsModelAtTheCursor) {
    // A recorder file's records are decoded by the shown model where a signal depends on the
    // records before (the UVO II deviation from generation 7 on): the search leaves the model
    // on its last record. An oscilloscope file's search reads its channels only.
    const struct {
        std::string file;
        int parameter;
        double cursor;
        double rpm;
    } cases[] = {{file, 1030, 20.0, 1020.0},
                 {std::string(ZEMO_OSC_FIXTURES) + "/recorder_gen7.rej", 807, 1.0, 2650.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(View().OpenFile(c.file));
        // Moving the cursor sets the model to that sample. The check of the speed below proves it,
        // so that the same check after the search means something.
        View().MouseMoved(c.cursor, false, false);
        // The reference is used only within this pass, before the next OpenFile replaces the shown
        // recording.
        TAVirtualVark& recording = *View().GetFileModel();
        ASSERT_DOUBLE_EQ(Param(recording, 1030).GetValue(), c.rpm);
        TWarunekSzukania& row = *search.Conditions[0];
        // A position in KeeperIndices is the signal's index in the combo box, and the value there
        // is an index into the view's keepers. The parameter number is therefore looked up through
        // both.
        const auto signal = std::find_if(row.KeeperIndices.begin(), row.KeeperIndices.end(), [&](int keeper) {
            return View().Keepers[static_cast<std::size_t>(keeper)]->ParameterNumber == c.parameter;
        });
        ASSERT_NE(signal, row.KeeperIndices.end());
        row.ComboBoxSignal->setCurrentIndex(static_cast<int>(signal - row.KeeperIndices.begin()));
        row.SignalChanged();
        row.ComboBoxOperator->setCurrentText(">");
        // "Greater than" the highest limit the box accepts matches no sample, so the search reads
        // the whole recording and finds nothing.
        row.SpinEditValue->setValue(row.SpinEditValue->maximum());
        // Guards the purpose of the second case: if the channel could be decoded without the
        // model, the search would not move the model and the last check would prove nothing.
        if (View().IsRecorderFile()) {
            ASSERT_FALSE(TRecorderChannels::Decodable(dynamic_cast<TVark_v2&>(recording), c.parameter))
                << "the search reads the signal through the shown model";
        }
        search.ButtonSearchClick();
        EXPECT_EQ(search.ResultCount, 0);
        EXPECT_DOUBLE_EQ(View().View.cursorX, c.cursor) << "the cursor stays";
        EXPECT_DOUBLE_EQ(Param(recording, 1030).GetValue(), c.rpm) << "the model shows the cursor's sample";
    }
}

TEST_F(SearchWindow, TheResultsSayWhenNothingWasFoundAndANewRecordingStartsWithAnEmptyBar) {
    SetTranslateHook([](const std::string& key) { return key == "1565_1" ? "nothing" : "T" + key; });
    ASSERT_TRUE(View().OpenFile(file));
    EngineSpeed(*search.Conditions[0], ">", 1079.0);
    search.ButtonSearchClick();
    ASSERT_EQ(search.ResultCount, 2);
    // The bar must be full here, or finding it empty after the next OpenFile would show nothing.
    ASSERT_EQ(search.ProgressBarSearch->value(), search.ProgressBarSearch->maximum());

    // The bar of the search before is not the progress of the next: a new recording starts
    // with it empty, as every search does.
    ASSERT_TRUE(View().OpenFile(file));
    // Accepts the minimum or anything below it, since QProgressBar::reset() puts the value under
    // the minimum.
    EXPECT_LT(search.ProgressBarSearch->value(), search.ProgressBarSearch->minimum() + 1);
    EXPECT_TRUE(search.StringGridWynik->selectedItems().isEmpty()) << "no empty row is highlighted";
    // The highest recorded value is 3000, so nothing exceeds this limit.
    EngineSpeed(*search.Conditions[0], ">", 5000.0);
    search.ButtonSearchClick();
    EXPECT_EQ(search.ResultCount, 0);
    ASSERT_EQ(search.StringGridWynik->rowCount(), 1);
    QTableWidgetItem* said = search.StringGridWynik->item(0, 0);
    EXPECT_EQ(said->text(), "nothing");
    EXPECT_FALSE(said->flags() & Qt::ItemIsSelectable);
    // Stepping with no results must not treat the message row as a result and select it.
    search.SelectNextResult();
    search.SelectPreviousResult();
    EXPECT_TRUE(search.StringGridWynik->selectedItems().isEmpty());

    // Said in the language chosen since; gone with the next search's results.
    SetTranslateHook([](const std::string& key) { return key == "1565_1" ? "none found" : "T" + key; });
    // Handing over the same model again makes the window rewrite its texts through the new hook
    // without a new search.
    search.SetVirtualVark(View().GetFileModel());
    EXPECT_EQ(search.StringGridWynik->item(0, 0)->text(), "none found");
    EngineSpeed(*search.Conditions[0], ">", 1079.0);
    search.ButtonSearchClick();
    EXPECT_EQ(Results(), (std::vector<std::string>{"30 - 31", "80 - 100"}));
}

TEST_F(SearchWindow, ASearchRunsInSlicesBetweenWhichTheProgramIsServedAndCanBeStopped) {
    ASSERT_TRUE(View().OpenFile(file));
    EngineSpeed(*search.Conditions[0], ">", 1079.0);
    // Ten samples a slice: the clock says every slice is over as soon as it has begun.
    search.SearchChunk = 10;
    auto now = std::chrono::steady_clock::time_point();
    // Each reading moves the clock on by a second, so the outcome doesn't depend on the machine's
    // speed. The lambda refers to a local of this test, so no search may outlast it.
    search.SearchClock = [&now] { return now += std::chrono::seconds(1); };
    int served = 0;
    std::vector<int> progress;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++served;
        progress.push_back(search.ProgressBarSearch->value());
    });
    tick.start(0);
    // The call returns only when the search is over; the zero-interval timer fires from within it,
    // during the pauses.
    search.ButtonSearchClick();
    EXPECT_EQ(Results(), (std::vector<std::string>{"30 - 31", "80 - 100"}));
    // Fatal, because front() and back() below need a progress list that isn't empty.
    ASSERT_EQ(served, 9) << "the timers are served between the ten slices";
    EXPECT_EQ(progress.front(), 10);
    EXPECT_EQ(progress.back(), 90) << "the bar shows how far the search has got";
    EXPECT_FALSE(search.IsSearching());

    // Stopped by the search button, or by another recording shown: nothing is listed.
    const std::pair<const char*, std::function<void()>> stops[] = {
        {"another recording", [this] { ASSERT_TRUE(View().OpenFile(file)); }},
        {"the button", [this] { search.ButtonSearchClick(); }},
    };
    for (const auto& [name, stop] : stops) {
        SCOPED_TRACE(name);
        // Set anew in each pass, because the pass before may have opened the file again.
        View().MouseMoved(20.0, false, false);
        EngineSpeed(*search.Conditions[0], ">", 1079.0);
        served = 0;
        // Without this the earlier handler would still run and count each tick a second time.
        QObject::disconnect(&tick, nullptr, nullptr, nullptr);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            // Exactly the third tick, so the stop happens once. The stop runs nested inside the
            // ButtonSearchClick below, and for the button case the same method is entered again.
            if (++served == 3) {
                stop();
            }
        });
        search.ButtonSearchClick();
        EXPECT_FALSE(search.IsSearching());
        EXPECT_EQ(search.ResultCount, 0);
        EXPECT_EQ(served, 3) << "the search ends at the first slice after the stop";
    }
    EXPECT_DOUBLE_EQ(Param(*View().GetFileModel(), 1030).GetValue(), 1020.0)
        << "after a stopped search the model shows the cursor's sample";
}

TEST_F(SearchWindow, DeleteRemovesOnlyTheRowBeingEdited) {
    search.ButtonAddClick();
    search.ButtonAddClick();
    search.ButtonDeleteClick();
    EXPECT_EQ(search.Conditions.size(), 3u) << "no row being edited";
    // The raw pointer identifies the row after the deletion: the list holds rows through smart
    // pointers, so a row keeps its address when its place changes.
    TWarunekSzukania* last = search.Conditions[2].get();
    search.Conditions[1]->Entered = true;
    search.ButtonDeleteClick();
    ASSERT_EQ(search.Conditions.size(), 2u);
    EXPECT_EQ(search.Conditions[1].get(), last);
    EXPECT_EQ(search.DrawGridWarunki->rowCount(), 2);
    // The row that moved up from place 2 must also learn its new index, not just shift in the list
    // and the grid.
    EXPECT_EQ(last->RowIndex, 1);
}

TEST_F(SearchWindow, TheSearchActsOnlyOnAShownRecordingAndPlayClosesIt) {
    search.ButtonSearchClick();
    EXPECT_EQ(search.ResultCount, 0) << "live data are not searched";
    ASSERT_TRUE(View().OpenFile(file));
    frame.ButtonLupka->click();
    EXPECT_TRUE(search.isVisible());
    // With no condition ticked the whole recording is one stretch, which gives a result for the
    // next OpenFile to clear.
    search.Conditions[0]->CheckBoxCondition->setChecked(false);
    search.ButtonSearchClick();
    EXPECT_EQ(search.ResultCount, 1);
    ASSERT_TRUE(View().OpenFile(file));
    EXPECT_EQ(search.ResultCount, 0) << "a newly shown recording clears the results";
    frame.ButtonPlay->click();
    EXPECT_FALSE(search.isVisible());
}

} // namespace
