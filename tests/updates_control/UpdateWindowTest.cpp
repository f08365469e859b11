// The controller update window offscreen: its tables filled from the packages, the update
// started from the chosen row with its progress shown, the package picked by hand, the key
// missing, the window closed during an upload, and the closed window resting.

#include "ControllerUpdateRig.h"
#include "ScriptedChoicePresenter.h"
#include "ShippedLanguageFit.h"
#include "TechnicianActs.h"
#include "TFormAktualizacjaSter.h"
#include "TIlxVarkBitBtn.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QTableView>

namespace {

using namespace updaterig;

class UpdateWindow : public ControllerUpdateRig {
protected:
    void AfterSetUp() override {
        form = std::make_unique<TFormAktualizacjaSter>(nullptr);
        auto chooserOwned = std::make_unique<ScriptedChoicePresenter>();
        chooser = chooserOwned.get();
        Logic().SetFileChooser(std::move(chooserOwned));
        Logic().SetUpdate(std::move(owned));
        app->bindWindow = [this](const std::shared_ptr<TVark_v2>& model) { form->SetVirtualVark(model); };
    }
    void TearDown() override {
        form.reset();
        ControllerUpdateRig::TearDown();
    }
    [[nodiscard]] TGuiAktualizacjaSter& Logic() const { return form->GetGuiLogic(); }
    void ConnectAndBind() { ConnectNow(); }
    // The window's 50 ms timer with the application's ticks, as long as it runs.
    void RunTimer(int maxSteps = 3000) {
        RunTimerUntil([this] { return !Logic().IsUpdateTimerEnabled(); }, maxSteps);
    }
    void RunTimerUntil(const std::function<bool()>& done, int maxSteps = 3000) {
        for (int i = 0; i < maxSteps && !done(); ++i) {
            clock.Advance(50);
            Logic().OnUpdateTimer();
            app->Tick();
        }
    }
    // The connected controller's update to an image of this many segments, which it takes,
    // started from the shown window without a settings backup.
    FirmwareObjectFields StartUpdateThatTakes(std::size_t segments) {
        const FirmwareObjectFields fields = ImageFields(2, 7, segments);
        AddPackage(fields);
        ExpectImage(fields);
        ConnectAndBind();
        form->show();
        presenter->Answer(kNo);
        Logic().OnUpdateClick();
        return fields;
    }
    [[nodiscard]] std::string Cell(const TTextTableModel& table, int row, int column) const {
        return table.Text(row, column).toStdString();
    }

    std::unique_ptr<TFormAktualizacjaSter> form;
    ScriptedChoicePresenter* chooser = nullptr;
};

TEST_F(UpdateWindow, TheTablesShowTheControllerAndEveryImageForIt) {
    std::vector<std::vector<std::uint8_t>> members;
    for (std::uint8_t minor = 0; minor < 120; ++minor) {
        members.push_back(FirmwareObject(ImageFields(2, minor, 1)));
    }
    (void)folder.Package("many.fpg", members);
    ConnectAndBind();
    const TTextTableModel& controller = Logic().ControllerTable();
    ASSERT_EQ(controller.rowCount(), 1);
    EXPECT_EQ(Cell(controller, 0, 1), "3.0.1");
    EXPECT_EQ(Cell(controller, 0, 2), "14.03.2012 10:20:30");
    EXPECT_EQ(Cell(controller, 0, 3), "2.5");
    const TTextTableModel& packages = Logic().PackageTable();
    ASSERT_EQ(packages.rowCount(), 120) << "no limit of 99 rows";
    EXPECT_EQ(Cell(packages, 0, 3), "2.119") << "newest first";
    EXPECT_EQ(Cell(packages, 0, 1), "3.0.1");
    EXPECT_EQ(Cell(packages, 0, 2), "12.03.2020 10:20:30");
    EXPECT_TRUE(form->ButtonAktualizuj->isEnabled());
}

// The controller's build and the package's are shown as their fields give them, whatever
// the PC's zone made of 1899, when the day count of such dates begins, in the form of the
// program's language.
TEST_F(UpdateWindow, BuildDatesAreShownAsTheControllerAndThePackageGiveThem) {
    // Firmware 2.5 built 20.01.2009 09:15:30.
    sim.SetImageBytes(0, {2, 5, 20, 1, 0x07, 0xD9, 9, 15, 30, 3, 0, 1});
    FirmwareObjectFields fields = ImageFields(2, 7);
    fields.day = 1;
    fields.month = 6;
    fields.year = 2017;
    fields.hour = 8;
    fields.minute = 0;
    fields.second = 0;
    AddPackage(fields);
    DatesOfTheProgramForTest dates;
    // In the one form of the program's language, whatever the system's.
    const struct {
        DatesOfTheProgramForTest::Case language;
        const char* controller;
        const char* package;
    } languages[] = {
        {{"en_US", "/p/Lang/Polish.lng", ""}, "20.01.2009 09:15:30", "01.06.2017 08:00:00"},
        {{"pl_PL", "/p/Lang/English.lng", ""}, "20/01/2009 09:15:30", "01/06/2017 08:00:00"},
    };
    for (const auto& language : languages) {
        dates.Use(language.language);
        for (const char* zone : DatesOfTheProgramForTest::kZonesWithHistory) {
            SCOPED_TRACE(std::string(zone) + " " + language.language.languageFile);
            dates.UseZone(zone);
            if (app->model) {
                form->SetVirtualVark(app->model);
            } else {
                ConnectAndBind();
            }
            EXPECT_EQ(Cell(Logic().ControllerTable(), 0, 2), language.controller);
            ASSERT_EQ(Logic().PackageTable().rowCount(), 1);
            EXPECT_EQ(Cell(Logic().PackageTable(), 0, 2), language.package);
        }
    }
}

// Filled for a connected controller, in each shipped language, at its own size and larger.
TEST_F(UpdateWindow, EveryTextIsWholeAndNothingOverlapsInEachLanguageAtEverySize) {
    AddPackage(ImageFields(2, 7));
    (void)folder.Package("b.fpg", {FirmwareObject(ImageFields(2, 6))});
    ConnectAndBind();
    const std::vector<std::string> faults =
        mainwindow::FaultsInShippedLanguages(*form, [this] { form->SetVirtualVark(app->model); });
    EXPECT_EQ(Logic().ControllerTable().rowCount(), 1);
    EXPECT_EQ(Logic().PackageTable().rowCount(), 2);
    for (const std::string& line : faults) {
        ADD_FAILURE() << line;
    }
}

TEST_F(UpdateWindow, WithoutPackagesNothingCanBeStarted) {
    ConnectAndBind();
    EXPECT_EQ(Logic().PackageTable().rowCount(), 0);
    EXPECT_FALSE(form->ButtonAktualizuj->isEnabled());
    Logic().OnUpdateClick();
    EXPECT_TRUE(presenter->boxes.empty());
    EXPECT_TRUE(app->processing);
}

TEST_F(UpdateWindow, TheChosenRowIsUploadedWithItsProgressShownAndTheWindowCloses) {
    const FirmwareObjectFields older = ImageFields(2, 6, 2);
    const FirmwareObjectFields newer = ImageFields(2, 7, 3);
    AddPackage(older, "old.fpg");
    AddPackage(newer, "new.fpg");
    ConnectAndBind();
    form->show();
    ASSERT_EQ(Logic().PackageTable().rowCount(), 2);
    form->DrawGrid2->selectRow(1);
    sim.ExpectFirmware(older.image.size(), 2, 6);
    presenter->Answer(kNo);
    std::vector<int> progress;
    presenter->whileShown = [&] { progress.push_back(form->CGauge1->value()); };
    Logic().OnUpdateClick();
    EXPECT_FALSE(form->ButtonAktualizuj->isEnabled());
    EXPECT_FALSE(form->ButtonWczytajAkt->isEnabled());
    EXPECT_FALSE(form->DrawGrid2->isEnabled());
    int highest = 0;
    for (int i = 0; i < 3000 && Logic().IsUpdateTimerEnabled(); ++i) {
        clock.Advance(50);
        Logic().OnUpdateTimer();
        highest = std::max(highest, form->CGauge1->value());
        app->Tick();
    }
    EXPECT_EQ(sim.CapturedImage(), older.image);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"1031_5", "1031_3", "Upd_RestoredFactory"}));
    EXPECT_GE(highest, 50);
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible()) << "the window closes after the box";
    EXPECT_TRUE(form->ButtonWczytajAkt->isEnabled());
}

TEST_F(UpdateWindow, AClosedWindowRestsButRestoresTheSettingsAfterAnUpdate) {
    const FirmwareObjectFields fields = ImageFields(2, 7);
    AddPackage(fields);
    ChangeSettings();
    ConnectAndBind();
    // The program's refresh of the closed window is the only one the update gets.
    app->update = nullptr;
    EXPECT_TRUE(Logic().CanRestUnseen());
    sim.ExpectFirmware(fields.image.size(), 2, 7);
    presenter->Answer(kYes);
    ASSERT_TRUE(update->StartUpdate(0));
    EXPECT_FALSE(Logic().CanRestUnseen()) << "an upload runs";
    RunUpdate();
    for (int i = 0; i < 500; ++i) {
        clock.Advance(20);
        app->Tick();
        form->ProcessLeavingUnseenControls();
    }
    EXPECT_TRUE(SettingsKept()) << "the backup went back into the controller";
    EXPECT_FALSE(BackupsExist());
    EXPECT_TRUE(Logic().CanRestUnseen());
}

// Twice a second it would wake the idle program for nothing. The closed window's refresh
// by the program starts it once a connection came, also after the window was bound.
TEST_F(UpdateWindow, TheOffersTimerRunsOnlyWhileAnOfferOfNewerFirmwareMayBeDue) {
    AddPackage(ImageFields(2, 6), "newer.fpg");
    ConnectAndBind();
    ASSERT_FALSE(form->isVisible());
    form->ProcessLeavingUnseenControls();
    EXPECT_FALSE(Logic().IsNotifyTimerEnabled()) << "no offer wanted";

    update->SetAutoNotify(true);
    for (const char* when : {"the offer wanted", "the next connection"}) {
        SCOPED_TRACE(when);
        form->ProcessLeavingUnseenControls();
        ASSERT_TRUE(Logic().IsNotifyTimerEnabled()) << "an offer may be due";
        presenter->Answer(kNo);
        Logic().OnNotifyTimer();
        EXPECT_FALSE(Logic().IsNotifyTimerEnabled()) << "nothing more to offer";
        form->ProcessLeavingUnseenControls();
        EXPECT_FALSE(Logic().IsNotifyTimerEnabled());
        EXPECT_TRUE(Logic().CanRestUnseen());
        app->Disconnect();
        ConnectAndBind();
    }
    EXPECT_EQ(presenter->boxes.size(), 2U) << "offered once a connection";
}

TEST_F(UpdateWindow, APickedPackageIsReadOrRefusedWithItsReason) {
    ConnectAndBind();
    const std::string good = folder.Root() + "picked.fpg";
    {
        std::string error;
        ASSERT_TRUE(UpdatePackageWriter::WriteSingle(packagetest::kPassword, FirmwareObject(ImageFields(2, 9)), good,
                                                     error))
            << error;
    }
    const std::string otherDevice = folder.Root() + "other.fpg";
    {
        FirmwareObjectFields fields = ImageFields(2, 9);
        fields.hardware[0] = 9;
        std::string error;
        ASSERT_TRUE(UpdatePackageWriter::WriteSingle(packagetest::kPassword, FirmwareObject(fields), otherDevice, error))
            << error;
    }
    const std::string otherKey = folder.Root() + "otherkey.fpg";
    {
        std::string error;
        ASSERT_TRUE(UpdatePackageWriter::WriteSingle("another password", FirmwareObject(ImageFields(2, 9)), otherKey,
                                                     error))
            << error;
    }
    const std::string broken = folder.Root() + "broken.fpg";
    packagetest::PackageFolder::WriteText(broken, "no zip archive");

    const struct {
        std::string path;
        std::vector<std::string> keys;
        int rows;
    } cases[] = {
        {broken, {"1030_2"}, 0},
        {otherDevice, {"Upd_NoImageForDevice"}, 0},
        {otherKey, {"Upd_KeyDoesNotOpen"}, 0},
        {good, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        presenter->boxes.clear();
        chooser->AnswerFile(c.path);
        Logic().OnLoadClick();
        EXPECT_EQ(Keys(), c.keys);
        EXPECT_EQ(Logic().PackageTable().rowCount(), c.rows);
    }
    ASSERT_FALSE(chooser->questions.empty());
    EXPECT_EQ(chooser->questions.front().filter, "[1030_1] %s");
    EXPECT_EQ(chooser->questions.front().proposed, folder.Firmware());
}

TEST_F(UpdateWindow, AMissingKeyIsToldWhenTheWindowOpensNotAtBinding) {
    QFile::remove(QString::fromStdString(folder.DataFolder() + "PackageKey"));
    AddPackage(ImageFields(2, 7));
    ConnectAndBind();
    EXPECT_TRUE(presenter->boxes.empty());
    form->show();
    EXPECT_EQ(Keys(), (std::vector<std::string>{"1030_3"}));
}

// Escape, or the title bar's close answered as given, at a point of an update of ten
// segments, from the connected controller or from its bootloader. Escape does nothing while
// the update runs; the close asks first, and only Yes while segments still go out stops the
// upload. An upload whose every segment was taken ends as the controller reports it.
enum class TWhen { At20Percent, At60Percent, InTheEndDelay, WhileAwaitingTheReturn };

struct KeyOrCloseCase {
    const char* what;
    bool bootloader;
    TWhen when;
    TAct act;
    /// The boxes after the click.
    std::vector<std::string> keys;
};

void PrintTo(const KeyOrCloseCase& c, std::ostream* os) {
    *os << c.what;
}

class KeyOrClose : public UpdateWindow, public testing::WithParamInterface<KeyOrCloseCase> {};

TEST_P(KeyOrClose, EndsNothingUnaskedAndNoUploadTakenWholeIsReportedInterrupted) {
    const KeyOrCloseCase& c = GetParam();
    const FirmwareObjectFields fields = ImageFields(2, 7, 10);
    AddPackage(fields);
    ExpectImage(fields);
    if (c.bootloader) {
        sim.EnterBootloader();
        app->Connect();
        app->Tick();
        ASSERT_FALSE(app->normal);
    } else {
        ConnectAndBind();
        presenter->Answer(kNo); // no settings backup
    }
    form->show();
    QCoreApplication::processEvents();
    Logic().OnUpdateClick();
    ASSERT_TRUE(Logic().IsUpdateTimerEnabled());
    TKontrolerVark_v2& logic = ControllerUpdateRig::Logic();
    const std::function<bool()> reached[] = {
        [&] { return form->CGauge1->value() >= 20; },
        [&] { return form->CGauge1->value() >= 60; },
        [&] { return logic.IsFirmwareUpdateRunning() && logic.IsFirmwareUpdateSucceeded(); },
        [&] { return update->IsBusy() && !update->IsUploading(); },
    };
    for (int i = 0; i < 3000 && !reached[static_cast<int>(c.when)](); ++i) {
        clock.Advance(50);
        Logic().OnUpdateTimer();
        app->Tick();
    }
    ASSERT_TRUE(reached[static_cast<int>(c.when)]());
    const int segmentsBefore = sim.SegmentsHeard();
    Act(c.act, *form, *presenter);
    if (c.act == TAct::Escape) {
        EXPECT_TRUE(form->isVisible()) << "Escape closed the window";
    } else {
        // The question is asked with No as its default.
        EXPECT_EQ(presenter->boxes.back().flags & 0xF0F, MB_YESNO | MB_DEFBUTTON2);
        EXPECT_EQ(form->isVisible(), c.act == TAct::CloseAnsweredNo);
    }
    EXPECT_EQ(sim.SegmentsHeard(), segmentsBefore) << "nothing was sent meanwhile: the test stands still";
    RunTimer();
    RunApplication(500);
    QCoreApplication::processEvents();
    EXPECT_EQ(Keys(), c.keys);
    const bool stopped = c.keys.back() == "1031_4";
    if (stopped) {
        EXPECT_NE(presenter->boxes.back().text.find("Upd_FailAborted"), std::string::npos);
        EXPECT_NE(sim.CapturedImage(), fields.image);
        EXPECT_TRUE(sim.InBootloader());
    } else {
        EXPECT_EQ(sim.CapturedImage(), fields.image);
        EXPECT_FALSE(sim.InBootloader());
        EXPECT_EQ(sim.ImageBytes(0, 2), (TBytes{2, 7}));
    }
    EXPECT_FALSE(form->isVisible()) << "the window closes once the update has ended";
    EXPECT_TRUE(app->processing);
    EXPECT_FALSE(update->IsBusy());
}

const std::vector<std::string> kTookConnected{"1031_5", "1031_3", "Upd_RestoredFactory"};
const std::vector<std::string> kTookFromBootloader{"1031_3"};

INSTANTIATE_TEST_SUITE_P(
    UpdateWindow, KeyOrClose,
    testing::Values(KeyOrCloseCase{"Escape at 20 %", false, TWhen::At20Percent, TAct::Escape, kTookConnected},
                    KeyOrCloseCase{"Escape at 60 %", false, TWhen::At60Percent, TAct::Escape, kTookConnected},
                    KeyOrCloseCase{"Escape in the end delay", false, TWhen::InTheEndDelay, TAct::Escape,
                                   kTookConnected},
                    KeyOrCloseCase{"Escape while the return is awaited", false, TWhen::WhileAwaitingTheReturn,
                                   TAct::Escape, kTookConnected},
                    KeyOrCloseCase{"Escape at 20 % from the bootloader", true, TWhen::At20Percent,
                                   TAct::Escape, kTookFromBootloader},
                    KeyOrCloseCase{"Escape at 60 % from the bootloader", true, TWhen::At60Percent,
                                   TAct::Escape, kTookFromBootloader},
                    KeyOrCloseCase{"Escape in the end delay from the bootloader", true, TWhen::InTheEndDelay,
                                   TAct::Escape, kTookFromBootloader},
                    KeyOrCloseCase{"closed at 60 %, No",
                                   false,
                                   TWhen::At60Percent,
                                   TAct::CloseAnsweredNo,
                                   {"1031_5", "Upd_AskAbort", "1031_3", "Upd_RestoredFactory"}},
                    KeyOrCloseCase{"closed at 60 %, Yes",
                                   false,
                                   TWhen::At60Percent,
                                   TAct::CloseAnsweredYes,
                                   {"1031_5", "Upd_AskAbort", "1031_4"}},
                    KeyOrCloseCase{"closed at 60 % from the bootloader, No",
                                   true,
                                   TWhen::At60Percent,
                                   TAct::CloseAnsweredNo,
                                   {"Upd_AskAbort", "1031_3"}},
                    KeyOrCloseCase{"closed at 60 % from the bootloader, Yes",
                                   true,
                                   TWhen::At60Percent,
                                   TAct::CloseAnsweredYes,
                                   {"Upd_AskAbort", "1031_4"}},
                    KeyOrCloseCase{"closed in the end delay, No",
                                   false,
                                   TWhen::InTheEndDelay,
                                   TAct::CloseAnsweredNo,
                                   {"1031_5", "Upd_AskCloseWaiting", "1031_3", "Upd_RestoredFactory"}},
                    KeyOrCloseCase{"closed in the end delay, Yes: the return is awaited behind it",
                                   false,
                                   TWhen::InTheEndDelay,
                                   TAct::CloseAnsweredYes,
                                   {"1031_5", "Upd_AskCloseWaiting", "1031_3", "Upd_RestoredFactory"}},
                    KeyOrCloseCase{"closed in the end delay from the bootloader, Yes",
                                   true,
                                   TWhen::InTheEndDelay,
                                   TAct::CloseAnsweredYes,
                                   {"Upd_AskCloseWaiting", "1031_3"}},
                    KeyOrCloseCase{"closed while the return is awaited, Yes",
                                   false,
                                   TWhen::WhileAwaitingTheReturn,
                                   TAct::CloseAnsweredYes,
                                   {"1031_5", "Upd_AskCloseWaiting", "1031_3", "Upd_RestoredFactory"}}));

// The transfer goes on while the question is open: when the last segment is taken before the
// technician answers Yes, nothing is left to stop; the window closes, and the upload ends as
// the controller says.
TEST_F(UpdateWindow, AYesThatComesAfterTheLastSegmentStopsNothing) {
    const FirmwareObjectFields fields = StartUpdateThatTakes(10);
    RunTimerUntil([this] { return form->CGauge1->value() >= 60; });
    TKontrolerVark_v2& logic = ControllerUpdateRig::Logic();
    // Yes, stop the update.
    EXPECT_TRUE(CloseAnsweringAfter(TAct::CloseAnsweredYes, *form, *presenter,
                                    [&] { RunTimerUntil([&] { return logic.IsFirmwareUpdateSucceeded(); }); }));
    EXPECT_FALSE(form->isVisible());
    RunTimer();
    RunApplication(500);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"1031_5", "Upd_AskAbort", "1031_3", "Upd_RestoredFactory"}));
    EXPECT_EQ(sim.CapturedImage(), fields.image);
}

// The upload goes on while the close's question is open, to its end and the controller's
// return; its outcome is told only once the question is answered, never over it.
TEST_F(UpdateWindow, TheOutcomeWaitsForTheQuestionOfTheClose) {
    const FirmwareObjectFields fields = StartUpdateThatTakes(10);
    RunTimerUntil([this] { return form->CGauge1->value() >= 60; });
    int ticksBack = 20;
    EXPECT_TRUE(CloseAnsweringAfter(TAct::CloseAnsweredNo, *form, *presenter, [&] {
        // Up to the controller's return; the rig reads no live values, so a longer wait would
        // see its link time out.
        for (int i = 0; i < 400 && ticksBack > 0; ++i) {
            clock.Advance(50);
            Logic().OnUpdateTimer();
            app->Tick();
            ticksBack -= !update->IsUploading() && app->model->IsConnected() ? 1 : 0;
        }
    })) << "a box stood over the question";
    EXPECT_EQ(ticksBack, 0) << "the controller is back meanwhile";
    RunTimer();
    RunApplication(500);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"1031_5", "Upd_AskAbort", "1031_3", "Upd_RestoredFactory"}));
    EXPECT_EQ(sim.CapturedImage(), fields.image);
}

// The window closed while the return is awaited, the wait goes on behind it and its box
// promises the outcome: quitting the program meanwhile asks first, as it does while segments
// go out, with No the default; once the update has ended nothing is asked.
TEST_F(UpdateWindow, QuittingWhileUpdateWorkRunsAsksFirst) {
    StartUpdateThatTakes(10);
    const auto quit = [this](int answer) {
        app->closeBlocked = false;
        presenter->Answer(answer);
        app->closing.Fire(nullptr);
        return !app->closeBlocked;
    };
    RunTimerUntil([this] { return form->CGauge1->value() >= 30; });
    EXPECT_FALSE(quit(kNo));
    EXPECT_EQ(presenter->boxes.back().flags & MB_DEFBUTTON2, MB_DEFBUTTON2) << "No is the default";
    ASSERT_TRUE(update->IsSending()) << "the upload goes on";
    // The controller takes the rest and restarts slowly.
    cutAfter = [this](const TBytes& frame) { return frame.size() == 273 && sim.SegmentsHeard() == 10; };
    RunTimerUntil([this] { return update->IsBusy() && !update->IsUploading(); });
    presenter->Answer(kYes);
    ASSERT_TRUE(form->close()) << "closed while the return is awaited";
    EXPECT_FALSE(quit(kNo));
    EXPECT_TRUE(quit(kYes));
    ASSERT_TRUE(update->IsBusy());
    sim.SetSilent(false);
    RunTimer();
    RunApplication(500);
    EXPECT_TRUE(quit(kNo)) << "nothing runs any more";
    EXPECT_EQ(Keys(), (std::vector<std::string>{"1031_5", "Upd_AskQuitSending", "Upd_AskCloseWaiting",
                                                "Upd_AskQuitWaiting", "Upd_AskQuitWaiting", "1031_3",
                                                "Upd_RestoredFactory"}));
}

// The program reconnects only once a box is answered: a question left open longer than the
// bound of the controller's return does not make its return late.
TEST_F(UpdateWindow, TheBoundOfTheReturnCountsFromTheAnswer) {
    const FirmwareObjectFields fields = StartUpdateThatTakes(3);
    RunTimerUntil(
        [this] { return update->IsBusy() && ControllerUpdateRig::Logic().IsFirmwareUpdateSucceeded(); });
    // The upload ends; the reconnection it asks for has not run yet.
    for (int i = 0; i < 200 && update->IsUploading(); ++i) {
        clock.Advance(50);
        Logic().OnUpdateTimer();
    }
    ASSERT_TRUE(update->IsBusy());
    // No, keep the window while the return is awaited, answered once a minute has passed in
    // which the program does not tick its application.
    EXPECT_TRUE(CloseAnsweringAfter(TAct::CloseAnsweredNo, *form, *presenter, [this] {
        for (int i = 0; i < 1200; ++i) {
            clock.Advance(50);
            Logic().OnUpdateTimer();
        }
    }));
    RunTimer();
    RunApplication(500);
    EXPECT_EQ(Keys(),
              (std::vector<std::string>{"1031_5", "Upd_AskCloseWaiting", "1031_3", "Upd_RestoredFactory"}));
}

TEST_F(UpdateWindow, AControllerLeftInItsBootloaderFindsTheWindowFilledForAnotherTry) {
    AddPackage(ImageFields(2, 7, 2));
    ConnectAndBind();
    form->show();
    presenter->Answer(kNo);
    // The whole image arrives, but the controller stays in its bootloader.
    Logic().OnUpdateClick();
    RunTimer();
    EXPECT_EQ(Keys(), (std::vector<std::string>{"1031_5", "1031_4"}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Logic().PackageTable().rowCount(), 1);
    EXPECT_TRUE(form->ButtonAktualizuj->isEnabled());
    EXPECT_TRUE(form->ButtonWczytajAkt->isEnabled());
    EXPECT_TRUE(form->DrawGrid2->isEnabled());

    sim.ExpectFirmware(2 * 272, 2, 7);
    presenter->boxes.clear();
    Logic().OnUpdateClick();
    RunTimer();
    RunApplication(500);
    // The identity kept from the first try: the factory settings, as "1031_5" said.
    EXPECT_EQ(Keys(), (std::vector<std::string>{"1031_3", "Upd_RestoredFactory"}))
        << "no settings backup: no question";
    EXPECT_FALSE(sim.InBootloader());
}

} // namespace
