// The OBD-adapter update window offscreen over a generation-4 model and the simulated
// adapter behind the simulated controller, on a fake clock: the search, the lists, the
// questions before an update, the update itself, its interruptions and the retry, and the
// notice the controller asks for, also while the closed window rests.

#include "AdapterV4Rig.h"
#include "DatesOfTheProgramForTest.h"
#include "MessageBoxFlags.h"
#include "PackageTestSupport.h"
#include "RecordingDialogPresenter.h"
#include "ShippedLanguageFit.h"
#include "TAVirtualVarkParamHandler.h"
#include "TAVirtualVarkParamWithString.h"
#include "TDialogBox.h"
#include "TFormAktualizacjaAdapteraOBD.h"
#include "TIlxVarkBitBtn.h"
#include "TIlxVarkGroupBox.h"
#include "TNotifyEventList.h"
#include "TUpdateApplication.h"
#include "TVark_v2.h"
#include "TVirtualVarkHardParameter.h"
#include "TechnicianActs.h"
#include "Translate.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QTableView>

#include <filesystem>
#include <stdexcept>

namespace {

using packagetest::PackageFolder;

// The application as the window sees it: whether it processes, and its ticks by hand.
class FakeApplication final : public TUpdateApplication {
public:
    explicit FakeApplication(PackageFolder& folder) : folder_(folder) {}
    void Connect() override {}
    void Disconnect() override {}
    // Suspending and resuming only flip a flag that Step() obeys, so a test can see whether the
    // window holds the program's own traffic back during an update.
    void SuspendProcessing() override { processing = false; }
    void ResumeProcessing() override {
        processing = true;
        ++resumes;
    }
    void ProcessOnce() override { ++byHand; }
    bool SaveSettingsFile(const std::string&) override { return false; }
    std::string GetDataFolder() override { return folder_.DataFolder(); }
    std::string GetProgramFolder() override { return folder_.Root(); }
    bool IsNormalWork() override { return true; }
    std::uint32_t GetHighestVersion() override { return 10; }
    TNotifyEventList& ConnectedList() override { return connected; }
    TNotifyEventList& DisconnectedList() override { return disconnected; }

    bool processing = true;
    // Counts the single ticks the window asks for itself; in a complete update there is one at the
    // click and one at the end.
    int byHand = 0;
    // Counted apart from the flag, because a second resume would leave `processing` unchanged and
    // go unnoticed.
    int resumes = 0;
    // Tests fire this list themselves to play the arrival of a controller.
    TNotifyEventList connected;
    TNotifyEventList disconnected;

private:
    PackageFolder& folder_;
};

// The default board 5 is the one the simulated adapter reports, and its hardware shows as "0.5".
// An image is always a whole number of 272-byte segments: the default three give 816 bytes.
FirmwareObjectFields AdapterImage(std::uint8_t major, std::uint8_t minor, std::uint8_t board = 5,
                                  std::size_t segments = 3) {
    FirmwareObjectFields fields;
    fields.tag = "IlxOBDFirmwareObraz";
    fields.major = major;
    fields.minor = minor;
    fields.hardware[0] = 0;
    fields.hardware[1] = 0;
    fields.hardware[2] = board;
    fields.image.resize(segments * 272);
    for (std::size_t i = 0; i < fields.image.size(); ++i) {
        // The pattern makes neighbouring segments differ, so a lost or swapped one shows. For
        // version 2.11 the first segment starts with 13 and the second with 189, since 272 * 11
        // leaves 176 modulo 256.
        fields.image[i] = static_cast<std::uint8_t>(i * 11 + major + minor);
    }
    return fields;
}

// The window runs over the rig's model, with the fake clock moved by Step(). Some tests call
// TearDown and SetUp again for each of their cases, so that every case starts with a new model,
// window and presenter.
class AdapterWindow : public AdapterV4Rig {
protected:
    void SetUp() override {
        AdapterV4Rig::SetUp();
        auto owned = std::make_unique<RecordingDialogPresenter>();
        presenter = owned.get();
        SetDialogBox(std::make_shared<TDialogBox>(std::move(owned)));
        // Only the failure text gets a place for a reason, so a failure box reads "#1031_4 "
        // followed by the key of the cause.
        SetTranslateHook([](const std::string& key) { return "#" + key + (key == "1031_4" ? " %s" : ""); });
        Logic().UseModelPortForFirmware();
        SetIgnition(true);
        // The adapter starts at version 2.10 on board 5. Packages of 2.11 are therefore newer and
        // those of 2.9 older.
        sim.Adapter().SetIdentity(2, 10, 5);
        form = std::make_unique<TFormAktualizacjaAdapteraOBD>(nullptr);
        auto app = std::make_unique<FakeApplication>(folder);
        // The window's logic owns the application after the move, so this pointer is good only
        // until the form is destroyed.
        application = app.get();
        Gui().SetApplication(std::move(app));
        // The opener only counts, so a test sees that the window would have been opened without
        // its being shown.
        Gui().SetWindowOpener([this] { ++opened; });
        // The rig owns the model.
        shared = std::shared_ptr<TAVirtualVark>(model.get(), [](TAVirtualVark*) {});
        form->SetVirtualVark(shared);
    }
    void TearDown() override {
        // The window goes first, while the dialog box and the texts it may still use are in place.
        form.reset();
        SetDialogBox(nullptr);
        SetTranslateHook({});
    }
    [[nodiscard]] TGuiAktualizacjaAdapteraOBD& Gui() const { return form->GetGuiLogic(); }
    // One 20 ms step of the program: the application's tick while it processes (with a live
    // read every 100 ms), the window's refresh (the logic's, or the program's when
    // `programRefresh`) and its update timer.
    void Step() {
        Tick(20);
        // With 20 ms steps the division by 20 numbers the steps, and every fifth one reads live
        // data: at 200 ms, 300 ms and so on. During an update the application is suspended, and
        // neither this read nor the processing below it takes place.
        if (application->processing && (clock.NowMs() / 20) % 5 == 0) {
            (void)model->RequestLiveData();
        }
        if (programRefresh) {
            form->ProcessLeavingUnseenControls();
        } else {
            Gui().Process();
        }
        // Asked after the refresh, so a timer that the refresh switched on or off counts in this
        // same step.
        if (Gui().IsUpdateTimerEnabled()) {
            Gui().OnUpdateTimer();
        }
    }
    // The condition is tested before each step, so one that already holds costs no time. The
    // default of 6000 steps is 120 s on the fake clock; the 20000 used for updates are 400 s.
    template <class TCondition> bool StepUntil(TCondition done, int steps = 6000) {
        for (int i = 0; i < steps && !done(); ++i) {
            Step();
        }
        return done();
    }
    // The ignition as the live block reports it, read at the next live polls.
    void Ignition(bool on) {
        // Only the lowest bit of this live byte carries the ignition, so the others are kept. The
        // 20 steps afterwards are 400 ms, enough for four live reads while the application
        // processes.
        const std::uint8_t byte = sim.LiveByte(1);
        sim.SetLiveByte(1,
                        on ? static_cast<std::uint8_t>(byte | 0x01) : static_cast<std::uint8_t>(byte & 0xFE));
        for (int i = 0; i < 20; ++i) {
            Step();
        }
    }
    void OpenAndFind() {
        // Boxes of an earlier opening are forgotten, so Boxes() afterwards tells about this one
        // alone.
        presenter->boxes.clear();
        form->show();
        // A failed ASSERT leaves only this helper, not the test that called it; callers that
        // depend on the window check its visibility themselves.
        ASSERT_TRUE(StepUntil([this] { return !Gui().IsSearching(); }));
        // Qt events queued during the steps are delivered here, so that the visibility checked
        // next is the final one.
        QCoreApplication::processEvents();
    }
    // Clicks update and steps until the window reported the end.
    void UpdateToTheEnd() {
        Gui().OnUpdateClick();
        (void)StepUntil([this] { return !Gui().IsUpdateTimerEnabled(); }, 20000);
        QCoreApplication::processEvents();
    }
    [[nodiscard]] std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& box : presenter->boxes) {
            texts.push_back(box.text);
        }
        return texts;
    }
    [[nodiscard]] std::string Cell(const TTextTableModel& table, int row, int column) const {
        return table.Text(row, column).toStdString();
    }
    [[nodiscard]] std::vector<TBytes> SegmentsOf(const std::vector<std::uint8_t>& image) const {
        std::vector<TBytes> segments;
        // The image length must be a multiple of 272, because each round takes a full segment; a
        // shorter rest would reach past the end.
        for (std::size_t at = 0; at < image.size(); at += 272) {
            segments.emplace_back(image.begin() + static_cast<std::ptrdiff_t>(at),
                                  image.begin() + static_cast<std::ptrdiff_t>(at + 272));
        }
        return segments;
    }
    void AddPackage(const FirmwareObjectFields& fields, const std::string& name) {
        (void)folder.Package(name, {FirmwareObject(fields)});
    }

    PackageFolder folder;
    std::shared_ptr<TAVirtualVark> shared;
    std::unique_ptr<TFormAktualizacjaAdapteraOBD> form;
    FakeApplication* application = nullptr;
    RecordingDialogPresenter* presenter = nullptr;
    // How often the logic asked for the window to be opened.
    int opened = 0;
    // Selects the refresh the program uses, which may leave a closed window at rest, in place of
    // the logic's own.
    bool programRefresh = false;
};

TEST_F(AdapterWindow, TheSearchFindsTheAdapterOrGivesUp) {
    AddPackage(AdapterImage(2, 11), "a.fpg");
    // Each of the first three widths is its share of 590, cut to a whole number, less 2: 165.2
    // gives 163, 76.7 gives 74 and 159.3 gives 157. The last column has no share of its own and
    // gets 189, which makes 583 in all.
    EXPECT_EQ(DesignColumnWidths(590, {0.28, 0.13, 0.27}), (std::vector<int>{163, 74, 157, 189}));
    // An adapter that is present but without ignition ends in the same box as a missing one.
    const struct {
        const char* name;
        bool present;
        bool ignition;
        std::vector<std::string> boxes;
    } cases[] = {{"found", true, true, {}},
                 {"not found", false, true, {"#1041"}},
                 {"ignition off", true, false, {"#1041"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim.Adapter().SetPresent(c.present);
        Ignition(c.ignition);
        const TMillis start = clock.NowMs();
        OpenAndFind();
        EXPECT_EQ(Boxes(), c.boxes);
        // The window stays open only if the search ended without a box; giving up also closes it.
        EXPECT_EQ(form->isVisible(), c.boxes.empty());
        // Only the missing adapter is held to the full search time; with the ignition off the test
        // does not say how soon the search ends.
        if (!c.present) {
            EXPECT_GT(clock.NowMs() - start, 35000) << "searched for 35 s";
        }
        form->close();
    }
    // The last found adapter's row and the images.
    sim.Adapter().SetPresent(true);
    // The last case left the ignition off, so it is switched on again before the window is opened
    // for the tables.
    Ignition(true);
    OpenAndFind();
    const TTextTableModel& adapter = Gui().AdapterTable();
    TAVirtualVarkParamHandler* handler = nullptr;
    ASSERT_TRUE(model->GetParamHandler(2100, handler));
    EXPECT_EQ(Cell(adapter, 0, 0), dynamic_cast<TAVirtualVarkParamWithString*>(handler)->GetValueText());
    EXPECT_EQ(Cell(adapter, 0, 1), "0.5");
    // The adapter's row has no build date, unlike the row of a package.
    EXPECT_EQ(Cell(adapter, 0, 2), "");
    EXPECT_EQ(Cell(adapter, 0, 3), "2.10");
    ASSERT_EQ(Gui().PackageTable().rowCount(), 1);
    EXPECT_EQ(Cell(Gui().PackageTable(), 0, 1), "0.5");
    EXPECT_EQ(Cell(Gui().PackageTable(), 0, 3), "2.11");
    EXPECT_TRUE(form->ButtonAktualizuj->isEnabled());
    // The package's build as it gives it, whatever the PC's zone, in the form of the
    // program's language whatever the system's.
    DatesOfTheProgramForTest dates;
    // The system's language and the program's are set against each other in both pairs, so a date
    // that followed the system would show the wrong separators.
    for (const auto& [language, shown] :
         {std::pair{DatesOfTheProgramForTest::Case{"en_US", "/p/Lang/Polish.lng", ""}, "12.03.2015 10:20:30"},
          std::pair{DatesOfTheProgramForTest::Case{"pl_PL", "/p/Lang/English.lng", ""},
                    "12/03/2015 10:20:30"}}) {
        dates.Use(language);
        for (const char* zone : DatesOfTheProgramForTest::kZonesWithHistory) {
            SCOPED_TRACE(std::string(zone) + " " + language.languageFile);
            dates.UseZone(zone);
            // The texts are made anew after each change of language or zone; without this the cell
            // would still show what the previous round left.
            Gui().RefreshGrids();
            EXPECT_EQ(Cell(Gui().PackageTable(), 0, 2), shown);
        }
    }
}

// The key is looked for at every opening: missing at the first, installed before the
// second, gone again before the third.
TEST_F(AdapterWindow, TheMissingKeyIsToldAsItStandsAtEachOpening) {
    AddPackage(AdapterImage(2, 11), "a.fpg");
    std::filesystem::remove(folder.KeyFiles()[0]);
    // The order matters: a key remembered from the second opening would hide the box due at the
    // third.
    for (const bool keyThere : {false, true, false}) {
        SCOPED_TRACE(keyThere ? "key installed" : "no key");
        if (keyThere) {
            // The line break at the end of the key file must not spoil the key.
            PackageFolder::WriteText(folder.KeyFiles()[0], packagetest::kKeyLine + "\n");
        } else {
            // In the first round the file is gone already; removing a missing file is no error.
            std::filesystem::remove(folder.KeyFiles()[0]);
        }
        OpenAndFind();
        EXPECT_EQ(Boxes(), keyThere ? std::vector<std::string>{} : std::vector<std::string>{"#1030_3"});
        if (keyThere) {
            EXPECT_EQ(Gui().PackageTable().rowCount(), 1);
        }
        form->close();
        QCoreApplication::processEvents();
    }
}

// The window speaks of the adapter, not of the controller, in its caption and in the group
// of the adapter's identity.
TEST_F(AdapterWindow, ItsCaptionAndItsGroupNameTheAdapter) {
    EXPECT_NE(form->windowTitle().toStdString().find("AdUpd_Caption"), std::string::npos)
        << form->windowTitle().toStdString();
    // rfind with place 0 tests the beginning only, so the title must start with this key and not
    // just contain it.
    EXPECT_EQ(form->GroupBox1->title().toStdString().rfind("AdUpd_Group", 0), 0U)
        << form->GroupBox1->title().toStdString();
}

// While the adapter is searched for and once it was found, in each shipped language, at its
// own size and larger.
TEST_F(AdapterWindow, EveryTextIsWholeAndNothingOverlapsInEachLanguageAtEverySize) {
    AddPackage(AdapterImage(2, 11), "a.fpg");
    // A package for another board, so that the list has two rows; images for foreign boards are
    // shown too and are questioned only at the update.
    AddPackage(AdapterImage(2, 9, 6), "b.fpg");
    form->show();
    // The form is shown directly, not through OpenAndFind, because the first sweep needs the
    // window while it still searches.
    ASSERT_TRUE(Gui().IsSearching());
    std::vector<std::string> faults =
        mainwindow::FaultsInShippedLanguages(*form, [this] { form->SetVirtualVark(shared); });
    ASSERT_TRUE(StepUntil([this] { return !Gui().IsSearching(); }));
    ASSERT_TRUE(form->GroupBox1->isVisible());
    for (std::string& line : mainwindow::FaultsInShippedLanguages(*form, [this] {
             form->SetVirtualVark(shared);
             Gui().RefreshGrids();
         })) {
        // Faults of both states are collected and reported one by one, so a single run shows them
        // all.
        faults.push_back(std::move(line));
    }
    EXPECT_EQ(Gui().PackageTable().rowCount(), 2);
    for (const std::string& line : faults) {
        ADD_FAILURE() << line;
    }
}

TEST_F(AdapterWindow, ASmallImageGoesToTheAdapterAndItsNewVersionIsChecked) {
    const FirmwareObjectFields image = AdapterImage(2, 11, 5, 2);
    AddPackage(image, "a.fpg");
    OpenAndFind();
    // What the adapter heard during the search is dropped, so that the segments compared at the
    // end belong to this update.
    sim.Adapter().ClearHeard();
    std::vector<int> gauge;
    Gui().OnUpdateClick();
    // From the click on the live reads are held back, since they use the same link, and both
    // buttons are locked until the end.
    EXPECT_FALSE(application->processing);
    EXPECT_EQ(application->byHand, 1);
    EXPECT_FALSE(form->ButtonAktualizuj->isEnabled());
    EXPECT_FALSE(form->ButtonWczytajAkt->isEnabled());
    // The adapter restarts with the new firmware.
    sim.Adapter().SetIdentity(2, 11, 5);
    (void)StepUntil(
        [&] {
            // StepUntil asks its condition before each step, so the gauge is sampled at every step
            // and once more at the end.
            gauge.push_back(form->CGauge1->value());
            return !Gui().IsUpdateTimerEnabled();
        },
        20000);
    QCoreApplication::processEvents();
    // The whole list is compared, so here a segment sent twice or out of order would fail.
    EXPECT_EQ(sim.Adapter().Segments(), SegmentsOf(image.image));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"#AdUpd_Succeeded"});
    EXPECT_NE(std::find(gauge.begin(), gauge.end(), 1), gauge.end());
    EXPECT_EQ(gauge.back(), 100);
    EXPECT_TRUE(application->processing);
    // One tick by hand at the click and another when processing resumed.
    EXPECT_EQ(application->byHand, 2);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(AdapterWindow, OlderVersionsAndOtherBoardsAskFirst) {
    // `answer` is what the presenter gives to a question, and `started` tells whether the update
    // must then be running. Where no box is expected the answer is never used.
    const struct {
        const char* name;
        FirmwareObjectFields image;
        int answer;
        std::vector<std::string> boxes;
        int flags;
        bool started;
    } cases[] = {
        {"older by number", AdapterImage(2, 9), IDNO, {"#1031_2"}, MB_YESNO, false},
        {"newer by number", AdapterImage(2, 11), IDOK, {}, 0, true},
        {"the same version", AdapterImage(2, 10), IDOK, {}, 0, true},
        {"another board, no", AdapterImage(2, 11, 7), IDNO, {"#1031_7"}, MB_YESNO | MB_DEFBUTTON2, false},
        {"another board, yes", AdapterImage(2, 11, 7), IDYES, {"#1031_7"}, MB_YESNO | MB_DEFBUTTON2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        // TearDown destroyed the presenter this pointer led to, so it is cleared until SetUp gives
        // the next one.
        presenter = nullptr;
        SetUp();
        // The folder is not remade by SetUp, so each case writes its image under the same name.
        AddPackage(c.image, "a.fpg");
        OpenAndFind();
        presenter->Answer(c.answer);
        Gui().OnUpdateClick();
        EXPECT_EQ(Boxes(), c.boxes);
        if (!c.boxes.empty()) {
            // The mask keeps the button set (0x00F) and the default button (0x300) and drops the
            // icon bits, which this test leaves open.
            EXPECT_EQ(presenter->boxes[0].flags & 0x30F, c.flags);
        }
        EXPECT_EQ(Gui().IsUpdateTimerEnabled(), c.started);
        EXPECT_EQ(LogicV4().IsAdapterUpdateRunning(), c.started);
        // A started update is broken off and stepped to its end, so that no transfer is under way
        // when the next case tears the rig down.
        LogicV4().AbortAdapterUpdate();
        (void)StepUntil([this] { return !Gui().IsUpdateTimerEnabled(); });
    }
}

TEST_F(AdapterWindow, AnInterruptedUpdateIsReportedAndARetryCompletes) {
    using TReply = SimulatedObdAdapter::TSegmentReply;
    // `interrupt` sets the adapter up to fail before the update starts, while `during` steps in 2
    // s after the click. Each case uses one of them and leaves the other empty.
    const struct {
        const char* name;
        std::function<void()> interrupt; // before the click
        std::function<void()> during;    // a few steps after it
    } cases[] = {
        {"at the update request", [this] { sim.Adapter().Ignore(0x7F); }, nullptr},
        {"at a middle segment",
         [this] {
             // The first segment is acknowledged and the seven silences after it leave the second
             // of three unanswered, whatever is tried again.
             sim.Adapter().ScriptSegmentReplies({TReply::Acknowledge, TReply::Silent, TReply::Silent,
                                                 TReply::Silent, TReply::Silent, TReply::Silent,
                                                 TReply::Silent, TReply::Silent});
         },
         nullptr},
        {"by closing the window, answered Yes", nullptr,
         [this] {
             // The answer has to be given beforehand, because close() asks its question and waits
             // inside the call.
             presenter->Answer(IDYES);
             form->close();
         }},
        {"by a lost link", nullptr, [this] { Logic().HandleLinkLost(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        presenter = nullptr;
        SetUp();
        const FirmwareObjectFields image = AdapterImage(2, 11, 5, 3);
        AddPackage(image, "a.fpg");
        OpenAndFind();
        if (c.interrupt) {
            c.interrupt();
        }
        Gui().OnUpdateClick();
        if (c.during) {
            // 100 steps are 2 s, long enough for the update to be under way when it is disturbed.
            for (int i = 0; i < 100; ++i) {
                Step();
            }
            c.during();
            QCoreApplication::processEvents();
        }
        (void)StepUntil([this] { return !Gui().IsUpdateTimerEnabled(); }, 20000);
        QCoreApplication::processEvents();
        ASSERT_FALSE(presenter->boxes.empty());
        const std::string& failure = presenter->boxes.back().text;
        // Closing by hand asks first.
        EXPECT_EQ(presenter->boxes.size(),
                  std::string(c.name).find("closing") != std::string::npos ? 2u : 1u);
        // The failure text must come first, with the reason put in its place after the space.
        EXPECT_EQ(failure.rfind("#1031_4 ", 0), 0u) << failure;
        // The adapter's update keeps no backup, and the box says none.
        EXPECT_NE(failure.find("#AdUpd_Retry"), std::string::npos) << failure;
        EXPECT_EQ(failure.find("Kept"), std::string::npos) << failure;
        EXPECT_TRUE(application->processing) << "processing resumed";
        EXPECT_FALSE(form->isVisible());

        // The retry.
        sim.Adapter().Ignore(0x7F, false);
        // An empty script gives the adapter back its normal replies, including any silences not
        // yet used up.
        sim.Adapter().ScriptSegmentReplies({});
        // Only the lost link leaves the model disconnected; the other cases go on with the one
        // they have.
        if (!model->IsConnected()) {
            // The program recognises the controller anew and binds its new model.
            form->SetVirtualVark(nullptr);
            (void)port->Open();
            // Only the base fixture is set up again, which replaces the model while this case's
            // window, presenter and application stay. The window was unbound first, so it does not
            // hold the model being replaced.
            ConnectedAndRecorded::SetUp();
            port->SetWaitClock(&clock);
            shared = std::shared_ptr<TAVirtualVark>(model.get(), [](TAVirtualVark*) {});
            form->SetVirtualVark(shared);
            Logic().UseModelPortForFirmware();
            Ignition(true);
        }
        for (int i = 0; i < 200; ++i) {
            Step();
        }
        // The interrupted update did not take, so the adapter still reports the old version when
        // it is searched for.
        sim.Adapter().SetIdentity(2, 10, 5);
        sim.Adapter().ClearHeard();
        OpenAndFind();
        ASSERT_TRUE(form->isVisible()) << "the adapter is found again";
        // The simulated adapter does not change its version by itself; it has to be set before the
        // check that follows the transfer.
        sim.Adapter().SetIdentity(2, 11, 5);
        UpdateToTheEnd();
        EXPECT_EQ(presenter->boxes.back().text, "#AdUpd_Succeeded");
        const std::vector<TBytes> segments = sim.Adapter().Segments();
        ASSERT_GE(segments.size(), 3u);
        // Only the last three are compared, because a segment may go out more than once before the
        // transfer is through.
        EXPECT_EQ(std::vector<TBytes>(segments.end() - 3, segments.end()), SegmentsOf(image.image));
    }
}

// Escape, or the close answered as given, while the image goes to the adapter (at 70 % of
// sixty segments) or once it has taken every segment and is searched for again. Escape does
// nothing; the close asks first, and only Yes while segments still go out stops the update.
TEST_F(AdapterWindow, NoKeyOrUnansweredCloseEndsTheUpdate) {
    // `searchedAgain` picks the moment of the act: false for the running transfer, true for the
    // time after the last segment. The boxes differ with it, since before that moment Yes breaks
    // the update off, and after it only closes the window.
    const struct {
        const char* name;
        bool searchedAgain;
        TAct act;
        std::vector<std::string> boxes;
    } cases[] = {
        {"Escape at 70 %", false, TAct::Escape, {"#AdUpd_Succeeded"}},
        {"Escape while searched again", true, TAct::Escape, {"#AdUpd_Succeeded"}},
        {"closed at 70 %, No", false, TAct::CloseAnsweredNo, {"#AdUpd_AskAbort", "#AdUpd_Succeeded"}},
        {"closed at 70 %, Yes",
         false,
         TAct::CloseAnsweredYes,
         {"#AdUpd_AskAbort", "#1031_4 #Upd_FailAborted\n#AdUpd_Retry"}},
        {"closed while searched again, No",
         true,
         TAct::CloseAnsweredNo,
         {"#AdUpd_AskCloseWaiting", "#AdUpd_Succeeded"}},
        {"closed while searched again, Yes: the search goes on behind it",
         true,
         TAct::CloseAnsweredYes,
         {"#AdUpd_AskCloseWaiting", "#AdUpd_Succeeded"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        presenter = nullptr;
        SetUp();
        // Sixty segments are 16,320 bytes, so 70 % is reached at about 42 of them and plenty are
        // left to be stopped.
        const FirmwareObjectFields image = AdapterImage(2, 11, 5, 60);
        AddPackage(image, "a.fpg");
        OpenAndFind();
        ASSERT_TRUE(form->isVisible());
        sim.Adapter().SetIdentity(2, 11, 5);
        // The adapter's list keeps growing, so the segments of this update are counted as the
        // difference from here.
        const auto before = static_cast<std::ptrdiff_t>(sim.Adapter().Segments().size());
        Gui().OnUpdateClick();
        ASSERT_TRUE(Gui().IsUpdateTimerEnabled());
        // After the last segment the gauge stands at 100 and the transfer no longer runs, but the
        // update timer goes on until the adapter is found again.
        const auto reached = [&] {
            return c.searchedAgain ? !LogicV4().IsAdapterUpdateRunning() && form->CGauge1->value() == 100
                                   : form->CGauge1->value() >= 70;
        };
        ASSERT_TRUE(StepUntil(reached, 20000));
        const std::size_t segments = sim.Adapter().Segments().size();
        Act(c.act, *form, *presenter);
        if (c.act == TAct::Escape) {
            EXPECT_TRUE(form->isVisible()) << "Escape closed the window";
        } else {
            ASSERT_FALSE(presenter->boxes.empty());
            // The question comes before the outcome in the list. Its default is No, so Enter alone
            // does not stop an update.
            EXPECT_EQ(presenter->boxes.front().flags & 0xF0F, MB_YESNO | MB_DEFBUTTON2);
            // Yes hides the window at once, even where the update itself goes on behind it.
            EXPECT_EQ(form->isVisible(), c.act == TAct::CloseAnsweredNo);
        }
        EXPECT_EQ(sim.Adapter().Segments().size(), segments) << "nothing was sent meanwhile";
        (void)StepUntil([this] { return !Gui().IsUpdateTimerEnabled(); }, 20000);
        QCoreApplication::processEvents();
        EXPECT_EQ(Boxes(), c.boxes);
        EXPECT_FALSE(form->isVisible());
        EXPECT_TRUE(application->processing);
        // A segment may go twice where its reply could not be told from the other channel's.
        const std::vector<TBytes> all = sim.Adapter().Segments();
        const std::vector<TBytes> whole = SegmentsOf(image.image);
        const auto taken = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(all.size()) - before);
        // Success must be told exactly when all sixty segments went out, and a broken-off update
        // must have sent fewer.
        EXPECT_EQ(taken >= whole.size(), c.boxes.back() == "#AdUpd_Succeeded") << taken;
        if (taken >= whole.size()) {
            EXPECT_EQ(std::vector<TBytes>(all.end() - 3, all.end()),
                      std::vector<TBytes>(whole.end() - 3, whole.end()));
        }
    }
}

// The update goes on while the close's question is open, to the search for the adapter and
// its end; the outcome is told only once the question is answered, never over it.
TEST_F(AdapterWindow, TheOutcomeWaitsForTheQuestionOfTheClose) {
    AddPackage(AdapterImage(2, 11, 5, 20), "a.fpg");
    OpenAndFind();
    sim.Adapter().SetIdentity(2, 11, 5);
    Gui().OnUpdateClick();
    ASSERT_TRUE(StepUntil([this] { return form->CGauge1->value() >= 50; }, 20000));
    // The steps run while the question is still open, and only then is No given; the result tells
    // whether any other box appeared over it.
    EXPECT_TRUE(CloseAnsweringAfter(TAct::CloseAnsweredNo, *form, *presenter, [this] {
        // 4000 steps are 80 s, enough to bring the remaining half of the 20 segments to its end
        // before the answer.
        for (int i = 0; i < 4000; ++i) {
            Step();
        }
    })) << "a box stood over the question";
    EXPECT_FALSE(LogicV4().IsAdapterUpdateRunning()) << "the transfer went on meanwhile";
    (void)StepUntil([this] { return !Gui().IsUpdateTimerEnabled(); }, 20000);
    QCoreApplication::processEvents();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"#AdUpd_AskAbort", "#AdUpd_Succeeded"}));
}

// A transfer that fails while the close's question is open gives the link back to the live
// reads once; resumed at every tick, their timers would start anew each time and never fire.
TEST_F(AdapterWindow, AFailureWaitingForTheQuestionResumesTheLinkOnce) {
    using TReply = SimulatedObdAdapter::TSegmentReply;
    AddPackage(AdapterImage(2, 11, 5, 20), "a.fpg");
    OpenAndFind();
    // Forty silences are twice the number of segments, so no part of this transfer can get a reply
    // by running out of script.
    sim.Adapter().ScriptSegmentReplies(std::vector<TReply>(40, TReply::Silent));
    Gui().OnUpdateClick();
    ASSERT_FALSE(application->processing);
    int resumesMeanwhile = 0;
    EXPECT_TRUE(CloseAnsweringAfter(TAct::CloseAnsweredNo, *form, *presenter, [&] {
        const int before = application->resumes;
        ASSERT_TRUE(StepUntil([this] { return LogicV4().IsAdapterUpdateFinished(); }, 20000));
        // The failure is already settled but cannot be told yet. These 200 ticks are where a
        // resume at every tick would count up to 200 in place of 1.
        for (int i = 0; i < 200; ++i) {
            Step();
        }
        resumesMeanwhile = application->resumes - before;
    }));
    EXPECT_EQ(resumesMeanwhile, 1);
    // The live reads are back before the outcome is told, since only the box waits for the
    // question.
    EXPECT_TRUE(application->processing);
    (void)StepUntil([this] { return !Gui().IsUpdateTimerEnabled(); }, 20000);
    QCoreApplication::processEvents();
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{"#AdUpd_AskAbort", "#1031_4 #AdUpd_FailTransfer\n#AdUpd_Retry"}));
}

TEST_F(AdapterWindow, TheControllersRequestIsShownOncePerConnection) {
    // Sets the bit by which the controller asks for an adapter update, then steps until a box
    // appears or 400 ms have passed. Stopping right at the box keeps the short opening delay from
    // running out unnoticed.
    auto setRequired = [this](bool on) {
        sim.SetLiveByte(69, on ? 0x20 : 0x00);
        // The refresh follows the processing tick in which the value changed.
        const std::size_t before = presenter->boxes.size();
        for (int i = 0; i < 20 && presenter->boxes.size() == before; ++i) {
            Step();
        }
    };
    setRequired(true);
    EXPECT_TRUE(Boxes().empty()) << "not before a controller was connected";
    // The bit is cleared first, so that setting it after the connection is a change again.
    setRequired(false);
    application->connected.Fire(nullptr);
    setRequired(true);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"#1905"});
    EXPECT_TRUE(Gui().IsOpenTimerEnabled());
    EXPECT_EQ(opened, 0);
    // Only the clock moves and the refresh is called by hand: no window was asked for at the box,
    // and one is asked for 101 ms later.
    clock.Advance(101);
    Gui().Process();
    EXPECT_EQ(opened, 1);
    setRequired(false);
    setRequired(true);
    EXPECT_EQ(Boxes().size(), 1u) << "once per connection";
}

TEST_F(AdapterWindow, AClosedWindowRestsOnlyWhileTheRequestNeedsNoLookingFor) {
    // The program's refresh is the one that may skip a resting window, so the test has to go
    // through it.
    programRefresh = true;
    EXPECT_TRUE(Gui().CanRestUnseen()) << "no connection to look in";
    application->connected.Fire(nullptr);
    EXPECT_FALSE(Gui().CanRestUnseen()) << "its change is seen in one refresh only";
    // One refresh is enough to look at the request's present state; from then on only a change of
    // it needs the window awake.
    form->ProcessLeavingUnseenControls();
    EXPECT_TRUE(Gui().CanRestUnseen()) << "looked for: unchanged until it changes";
    CountParamChange();
    auto& injectionTime = dynamic_cast<TVirtualVarkHardParameter&>(*model->GetParamObject(1001));
    // Adding 40 changes the byte whatever it was, as a sum above 255 wraps round. This gives a
    // real change of a live value that has nothing to do with the request.
    injectionTime.SetByte(0, static_cast<std::uint8_t>(injectionTime.GetByte(0) + 40));
    model->Process();
    EXPECT_TRUE(Gui().CanRestUnseen()) << "the changes of a running car's live values are not its business";
    // The window was at rest just before, so the box below proves that the change of the request
    // woke it.
    sim.SetLiveByte(69, 0x20);
    for (int i = 0; i < 20 && presenter->boxes.empty(); ++i) {
        Step();
    }
    EXPECT_EQ(Boxes(), std::vector<std::string>{"#1905"});
    EXPECT_FALSE(Gui().CanRestUnseen()) << "the window opens shortly";
    clock.Advance(101);
    form->ProcessLeavingUnseenControls();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(Gui().CanRestUnseen()) << "told for this connection";
}

} // namespace

namespace {

// A generation-4 logic whose segment transfer fails while armed.
class BreakingAdapterLogic : public TKontrolerVark_v4 {
public:
    // Static, because the logic is made by the creator inside SetUp and the test gets no hand on
    // the object.
    static inline bool armed = false;
    void StepAdapterTransfer() override {
        // It throws before the real step, so nothing more goes to the adapter in the failing tick.
        if (armed) {
            throw std::runtime_error("transfer step broken");
        }
        TKontrolerVark_v4::StepAdapterTransfer();
    }
};

class AdapterWindowBroken : public AdapterWindow {
protected:
    void SetUp() override {
        // The creator must be in place before the base SetUp, which is where the logic is made.
        SetKontrolerVark_v4Creator(
            [] { return std::unique_ptr<TAKontrolerVark_v2>(new BreakingAdapterLogic()); });
        AdapterWindow::SetUp();
    }
    void TearDown() override {
        // Disarmed first, since an ASSERT that ends the test early could leave the flag set for
        // the next one.
        BreakingAdapterLogic::armed = false;
        AdapterWindow::TearDown();
    }
};

TEST_F(AdapterWindowBroken, AFailingTickEndsTheUpdateAndTheProgramRunsOn) {
    AddPackage(AdapterImage(2, 11, 5, 3), "a.fpg");
    OpenAndFind();
    Gui().OnUpdateClick();
    // The fault is armed only after a segment went out, so it strikes a transfer that has really
    // begun.
    ASSERT_TRUE(StepUntil([this] { return !sim.Adapter().Segments().empty(); }, 20000));
    BreakingAdapterLogic::armed = true;
    // Called directly, so exactly one tick fails. The exception must be caught inside it: passing
    // out of the timer would end the test here.
    Gui().OnUpdateTimer();
    BreakingAdapterLogic::armed = false;
    QCoreApplication::processEvents();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"#1031_4 #Upd_FailError\n#AdUpd_Retry"});
    EXPECT_FALSE(Gui().IsUpdateTimerEnabled());
    EXPECT_TRUE(application->processing);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(LogicV4().IsAdapterUpdateRunning());
    // Another 2 s of normal steps with the live reads back: the fault must not have cost the
    // connection to the controller.
    for (int i = 0; i < 100; ++i) {
        Step();
    }
    EXPECT_TRUE(model->IsConnected());
}

TEST_F(AdapterWindow, AnOlderGenerationStartsNothing) {
    auto older = std::make_shared<TVark_v2>(nullptr, "");
    older->Initialize(nullptr);
    form->SetVirtualVark(older);
    sim.Adapter().ClearHeard();
    form->show();
    // Only the window's own refresh runs, so anything the adapter heard would come from the
    // window.
    for (int i = 0; i < 50; ++i) {
        Gui().Process();
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(Gui().IsSearching());
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(Heard().empty());
    EXPECT_TRUE(Boxes().empty());
    // `older` ends with this test body while the form lives on until TearDown, so the window is
    // unbound from it first.
    form->SetVirtualVark(nullptr);
}

} // namespace
