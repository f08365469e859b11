// The controller update window offscreen: its tables filled from the packages, the update
// started from the chosen row with its progress shown, the package picked by hand, the key
// missing, the window closed during an upload, and the closed window resting.

#include "ControllerUpdateRig.h"
#include "ScriptedChoicePresenter.h"
#include "ShippedLanguageFit.h"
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
        for (int i = 0; i < maxSteps && Logic().IsUpdateTimerEnabled(); ++i) {
            clock.Advance(50);
            Logic().OnUpdateTimer();
            app->Tick();
        }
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
// the PC's zone made of 1899, when the day count of such dates begins.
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
    for (const char* zone : DatesOfTheProgramForTest::kZonesWithHistory) {
        SCOPED_TRACE(zone);
        dates.UseZone(zone);
        if (app->model) {
            form->SetVirtualVark(app->model);
        } else {
            ConnectAndBind();
        }
        EXPECT_EQ(Cell(Logic().ControllerTable(), 0, 2), "20.01.2009 09:15:30");
        ASSERT_EQ(Logic().PackageTable().rowCount(), 1);
        EXPECT_EQ(Cell(Logic().PackageTable(), 0, 2), "01.06.2017 08:00:00");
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
    EXPECT_EQ(Keys(), (std::vector<std::string>{"1031_5", "1031_3"}));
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

TEST_F(UpdateWindow, ClosingTheWindowDuringTheUploadEndsItAsFailed) {
    AddPackage(ImageFields(2, 7, 6));
    ConnectAndBind();
    form->show();
    presenter->Answer(kNo);
    Logic().OnUpdateClick();
    ASSERT_TRUE(Logic().IsUpdateTimerEnabled());
    for (int i = 0; i < 20; ++i) {
        clock.Advance(50);
        Logic().OnUpdateTimer();
    }
    form->close();
    RunTimer();
    EXPECT_EQ(Keys(), (std::vector<std::string>{"1031_5", "1031_4"}));
    EXPECT_NE(presenter->boxes.back().text.find("Upd_FailAborted"), std::string::npos);
    EXPECT_TRUE(app->processing);
    EXPECT_TRUE(IdBackupExists());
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
    EXPECT_EQ(Keys(), (std::vector<std::string>{"1031_3"})) << "no settings backup: no question";
    EXPECT_FALSE(sim.InBootloader());
}

} // namespace
