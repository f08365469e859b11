// The recorder update window offscreen over the recorder tab and the simulated recorder:
// its lists, the question before writing, the countdown it follows, and the outcome it
// reports only once the recorder came back, also while the closed window rests.

#include "DatesOfTheProgramForTest.h"
#include "PackageTestSupport.h"
#include "RecorderTabRig.h"
#include "ShippedLanguageFit.h"
#include "TFormAktualizacjaRejestratora.h"
#include "TIlxVarkBitBtn.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QProgressBar>
#include <QTableView>
#include <QTest>

#include <filesystem>

namespace {

using namespace recordertab;
using packagetest::PackageFolder;

// Builds the fields of one firmware image. The tables show the version as its two digits with
// dots, so Recorder(43, 5) is listed as "4.3.5". The hour defaults to 8; passing 0 puts the build
// at midnight, where the list leaves the time out.
RecorderObjectFields Recorder(std::uint8_t version, std::uint8_t build, std::uint8_t hour = 8) {
    RecorderObjectFields fields;
    fields.format = 1;
    fields.version = version;
    fields.build = build;
    fields.hour = hour;
    fields.body.assign(2000, 0);
    for (std::size_t i = 0; i < fields.body.size(); ++i) {
        // The pattern depends on the build and wraps at a byte: with build 5 it runs 5, 12, 19 and
        // reaches 1 at i = 36 (257 - 256). Images that differ only in build therefore also differ
        // in their bodies.
        fields.body[i] = static_cast<std::uint8_t>(i * 7 + build);
    }
    return fields;
}

class RecorderWindow : public RecorderTab {
protected:
    void SetUp() override {
        RecorderTab::SetUp();
        // The boxes' placeholders show in their texts.
        SetTranslateHook(
            [](const std::string& key) { return key.rfind("555_", 0) == 0 ? "#" + key + " %s" : "#" + key; });
        // The form is made after the translate hook is set, so texts it takes while being
        // constructed already come through the hook.
        form = std::make_unique<TFormAktualizacjaRejestratora>(nullptr);
        // The logic takes ownership of the chooser; the raw pointer stays behind so that a test
        // can script answers and read the questions asked.
        auto owned = std::make_unique<ScriptedChoicePresenter>();
        chooser = owned.get();
        Logic().SetFileChooser(std::move(owned));
        Logic().SetRecorderTab(frame.get());
        Logic().SetFolders(folder.DataFolder(), folder.Root());
        form->SetVirtualVark(nullptr);
    }
    void TearDown() override {
        // The form goes before the base class cleans up, because its logic was handed the bare
        // pointer to the tab in SetUp.
        form.reset();
        RecorderTab::TearDown();
    }
    [[nodiscard]] TGuiAktualizacjaRejestratora& Logic() const { return form->GetGuiLogic(); }
    // Hides the Cell(row, column) of the base class, which reads the recordings' table; a test
    // that needs that one has to write RecorderTab::Cell.
    [[nodiscard]] std::string Cell(const TTextTableModel& table, int row, int column) const {
        return table.Text(row, column).toStdString();
    }
    // Returns the exact bytes put into the package, so that a test can compare them with the file
    // written to the recorder. Calling it again with the same name replaces the package.
    std::vector<std::uint8_t> AddImage(std::uint8_t version, std::uint8_t build, const std::string& name) {
        std::vector<std::uint8_t> member = RecorderObject(Recorder(version, build));
        (void)folder.Package(name, {member});
        return member;
    }
    // The status ticks and the window's progress, a second at a time, while it follows.
    void RunUntilReported(int seconds = 90) {
        // Twenty passes of 50 ms make one simulated second, so the default allows 90 seconds in
        // 1800 passes. The loop ends earlier once the window stops its progress timer, and the
        // bound keeps a window that never reports from hanging the test.
        for (int i = 0; i < seconds * 20 && Logic().IsProgressTimerEnabled(); ++i) {
            clock.Advance(50);
            if (i % 20 == 19) {
                frame->TimerRefresStatusTimer();
            }
            Logic().ProgressTimerTick();
            // Read after the tick, so the value left by the very tick that ends the countdown is
            // recorded too.
            gauge.push_back(form->CGauge1->value());
        }
    }
    [[nodiscard]] QByteArray Written() const {
        QFile file(recorder.SettingsFolder() + "firmware.img");
        // A missing file and an empty one both give an empty array; tests that need to know the
        // file is absent ask QFile::exists instead.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    [[nodiscard]] bool Sent70() const {
        // Taken once into a local, so that both iterators belong to the same vector.
        const std::vector<int> codes = Codes();
        return std::find(codes.begin(), codes.end(), 70) != codes.end();
    }

    PackageFolder folder;
    std::unique_ptr<TFormAktualizacjaRejestratora> form;
    // Owned by the form's logic, so it is valid only while the form lives; each SetUp points it at
    // a new one.
    ScriptedChoicePresenter* chooser = nullptr;
    // Filled by RunUntilReported and not emptied by SetUp, so a test that runs several countdowns
    // clears it itself.
    std::vector<int> gauge;
};

TEST_F(RecorderWindow, TheListsFollowTheRecorderTab) {
    AddImage(42, 18, "a.fpg");
    (void)folder.Package("b.fpg", {RecorderObject(Recorder(43, 2, 0)), RecorderObject(Recorder(42, 30))});
    // Two shares give three widths, the last column taking what remains: 175 + 175 + 233 = 583 of
    // the 590.
    EXPECT_EQ(DesignColumnWidths(590, {0.3, 0.3}), (std::vector<int>{175, 175, 233}));
    Plug();
    const TTextTableModel& recorderRow = Logic().RecorderTable();
    ASSERT_EQ(recorderRow.rowCount(), 1);
    EXPECT_EQ(Cell(recorderRow, 0, 0), "#550");
    EXPECT_EQ(Cell(recorderRow, 0, 1), "-");
    EXPECT_EQ(Cell(recorderRow, 0, 2), "4.2.18");
    // Held by reference through the refreshes below, so the checks rely on RefreshLists refilling
    // this same table.
    const TTextTableModel& images = Logic().UpdatesTable();
    // One row for each image, not for each package: a.fpg brings one and b.fpg two.
    ASSERT_EQ(images.rowCount(), 3);
    EXPECT_EQ(Cell(images, 0, 0), "#550");
    EXPECT_EQ(Cell(images, 0, 1), "01.06.2013") << "no time at midnight";
    // The version outranks the build: 4.3.2 stands before 4.2.30 although 2 is less than 30, and
    // the build decides only between 4.2.30 and 4.2.18.
    EXPECT_EQ(Cell(images, 0, 2), "4.3.2") << "newest first";
    EXPECT_EQ(Cell(images, 1, 2), "4.2.30");
    EXPECT_EQ(Cell(images, 2, 1), "01.06.2013 08:00:00");
    EXPECT_TRUE(form->ButtonAktualizuj->isEnabled());
    // The images' builds as they give them, whatever the PC's zone.
    {
        DatesOfTheProgramForTest dates;
        for (const char* zone : DatesOfTheProgramForTest::kZonesWithHistory) {
            SCOPED_TRACE(zone);
            dates.UseZone(zone);
            Logic().RefreshLists();
            EXPECT_EQ(Cell(images, 0, 1), "01.06.2013");
            EXPECT_EQ(Cell(images, 2, 1), "01.06.2013 08:00:00");
        }
    }

    // With its volume gone the recorder counts as lost at the tab's next status tick; the window
    // is not called here and has to learn it from the tab.
    volumes->volumes.clear();
    frame->TimerRefresStatusTimer();
    EXPECT_FALSE(form->ButtonAktualizuj->isEnabled()) << "the recorder was lost";
}

// Every date the recorder's windows show is in the one form of the program's language,
// whatever the system's locale: the recordings' times, the moment set into the recorder and
// the images' builds (their time left out at midnight).
TEST_F(RecorderWindow, EveryDateIsInTheFormOfTheProgramsLanguage) {
    AddImage(42, 18, "a.fpg");
    (void)folder.Package("b.fpg", {RecorderObject(Recorder(43, 2, 0))});
    TwoRecordingsWithIndex();
    DatesOfTheProgramForTest dates;
    // System locale and program language are crossed on purpose: pl_PL with the English file must
    // give slashes and en_US with the Polish file dots, so a date that followed the locale would
    // fail.
    const struct {
        DatesOfTheProgramForTest::Case language;
        const char* recording;
        const char* clock;
        const char* midnightBuild;
        const char* build;
    } cases[] = {
        {{"en_US", "/p/Lang/Polish.lng", ""},
         "07.05.2013 09:03:12",
         "07.05.2013 09:03:12",
         "01.06.2013",
         "01.06.2013 08:00:00"},
        {{"pl_PL", "/p/Lang/English.lng", ""},
         "07/05/2013 09:03:12",
         "07/05/2013 09:03:12",
         "01/06/2013",
         "01/06/2013 08:00:00"},
        {{"C", "/p/Lang/Polish.lng", ""},
         "07.05.2013 09:03:12",
         "07.05.2013 09:03:12",
         "01.06.2013",
         "01.06.2013 08:00:00"},
        {{"C", "/p/Lang/English.lng", ""},
         "07/05/2013 09:03:12",
         "07/05/2013 09:03:12",
         "01/06/2013",
         "01/06/2013 08:00:00"},
    };
    Plug();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language.system) + " " + c.language.languageFile);
        dates.Use(c.language);
        // A change of language binds every window again.
        frame->SetVirtualVark(nullptr);
        frame->TimerRefresStatusTimer();
        form->SetVirtualVark(nullptr);
        Logic().RefreshLists();
        // Makes sure the first row is the expected recording before its time is compared.
        ASSERT_EQ(RecorderTab::Cell(0, 1), "00012");
        EXPECT_EQ(RecorderTab::Cell(0, 0).toStdString(), c.recording);
        EXPECT_EQ(frame->LabelData->text().toStdString(), c.clock);
        const TTextTableModel& images = Logic().UpdatesTable();
        ASSERT_EQ(images.rowCount(), 2);
        EXPECT_EQ(Cell(images, 0, 1), c.midnightBuild);
        EXPECT_EQ(Cell(images, 1, 1), c.build);
    }
}

// Filled for a recorder that was found, in each shipped language, at its own size and larger.
TEST_F(RecorderWindow, EveryTextIsWholeAndNothingOverlapsInEachLanguageAtEverySize) {
    AddImage(43, 5, "a.fpg");
    AddImage(42, 30, "b.fpg");
    Plug();
    // The callback binds and fills the window again, so that the texts inspected include the
    // filled lists and not just the fixed captions.
    const std::vector<std::string> faults = mainwindow::FaultsInShippedLanguages(*form, [this] {
        form->SetVirtualVark(nullptr);
        Logic().RefreshLists();
    });
    // Shows that the lists were really filled; on an empty list, cut-off rows could go unnoticed.
    EXPECT_EQ(Logic().UpdatesTable().rowCount(), 2);
    for (const std::string& line : faults) {
        ADD_FAILURE() << line;
    }
}

TEST_F(RecorderWindow, WithoutImagesOneEmptyRowAndNothingToStart) {
    Plug();
    // An empty list still has one row, so the row count cannot tell "no image" from "one image";
    // the text of the cell does.
    ASSERT_EQ(Logic().UpdatesTable().rowCount(), 1);
    EXPECT_EQ(Cell(Logic().UpdatesTable(), 0, 2), "");
    EXPECT_FALSE(form->ButtonAktualizuj->isEnabled());
    // Calls the handler directly, past the disabled button: the logic itself must refuse, without
    // even asking its question.
    Logic().ButtonAktualizujClick();
    EXPECT_TRUE(presenter->boxes.empty());
}

// A key or a package installed while the recorder stays plugged in is found when the window
// opens next; a key taken away is missed there too.
TEST_F(RecorderWindow, TheKeyAndThePackagesAreLookedForAtEachOpening) {
    std::filesystem::remove(folder.KeyFiles()[0]);
    Plug();
    // The cases build on one another, since nothing removes the package once it is added; the one
    // without a package has to stay first.
    const struct {
        const char* what;
        bool key;
        bool package;
        std::vector<std::string> boxes;
        std::string listed;
    } cases[] = {
        {"no key, no package", false, false, {"#1030_3"}, ""},
        {"key and package installed", true, true, {}, "4.3.5"},
        {"key taken away", false, true, {"#1030_3"}, ""},
        {"key back", true, true, {}, "4.3.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.key) {
            PackageFolder::WriteText(folder.KeyFiles()[0], packagetest::kKeyLine + "\n");
        } else {
            std::filesystem::remove(folder.KeyFiles()[0]);
        }
        if (c.package) {
            AddImage(43, 5, "a.fpg");
        }
        // Emptied before each opening, so that the boxes compared belong to this opening alone.
        presenter->boxes.clear();
        form->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(BoxTexts(), c.boxes);
        ASSERT_EQ(Logic().UpdatesTable().rowCount(), 1);
        EXPECT_EQ(Cell(Logic().UpdatesTable(), 0, 2), c.listed);
        EXPECT_EQ(form->ButtonAktualizuj->isEnabled(), !c.listed.empty());
        // Closed again so that the next case's show() is a new opening, which is what triggers the
        // search.
        form->close();
        QCoreApplication::processEvents();
    }
}

TEST_F(RecorderWindow, EscapeClosesIt) {
    AddImage(43, 5, "a.fpg");
    Plug();
    form->show();
    QCoreApplication::processEvents();
    // The key is pressed in the grid, so this also checks that the grid does not keep Escape from
    // the window.
    form->DrawGrid2->setFocus();
    QTest::keyClick(form->DrawGrid2, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(RecorderWindow, NoToTheQuestionWritesNothing) {
    AddImage(43, 5, "a.fpg");
    Plug();
    // Drops the requests made while plugging in, so that the check below sees only what the click
    // caused.
    recorder.requests.clear();
    // The answer is set beforehand because the question is asked and answered inside the click
    // handler.
    presenter->Answer(IDNO);
    Logic().ButtonAktualizujClick();
    // The hook turns the key into "#555_4 %s" and the window puts the version in place of %s.
    // Boxes elsewhere that still show "%s" were given no value to insert.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"#555_4 4.3.5"});
    EXPECT_FALSE(QFile::exists(recorder.SettingsFolder() + "firmware.img"));
    // Gives the simulated recorder a turn, so that a request sent by mistake would show up in its
    // list.
    recorder.Step();
    EXPECT_TRUE(recorder.requests.empty());
    EXPECT_TRUE(form->ButtonAktualizuj->isEnabled());
    EXPECT_TRUE(form->ButtonWczytajAkt->isEnabled());
    EXPECT_TRUE(form->DrawGrid2->isEnabled());
}

TEST_F(RecorderWindow, TheOutcomeIsReportedOnceTheRecorderCameBack) {
    const struct {
        const char* name;
        std::optional<std::vector<std::uint8_t>> back; // the version reported, none: away
        bool closeDuringCountdown;
        // The expected boxes in order. A closed window keeps quiet about success but still reports
        // a failure.
        std::vector<std::string> boxes;
    } cases[] = {
        {"new version", std::vector<std::uint8_t>{43, 5}, false, {"#555_4 4.3.5", "#555_5 %s"}},
        {"old version",
         std::vector<std::uint8_t>{42, 18},
         false,
         {"#555_4 4.3.5", "#555_6 #RejUpd_FailVersion 4.2.18"}},
        {"never back", std::nullopt, false, {"#555_4 4.3.5", "#555_6 #RejUpd_FailNotBack"}},
        {"closed, new version", std::vector<std::uint8_t>{43, 5}, true, {"#555_4 4.3.5"}},
        {"closed, never back", std::nullopt, true, {"#555_4 4.3.5", "#555_6 #RejUpd_FailNotBack"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a fresh form, tab and recorder. The package folder and the gauge
        // list belong to the fixture object and live on, hence the clear() and the rewriting of
        // a.fpg.
        TearDown();
        SetUp();
        gauge.clear();
        const std::vector<std::uint8_t> member = AddImage(43, 5, "a.fpg");
        Plug();
        form->show();
        presenter->Answer(IDYES);
        Logic().ButtonAktualizujClick();
        EXPECT_EQ(Written(),
                  QByteArray(reinterpret_cast<const char*>(member.data()), static_cast<int>(member.size())));
        EXPECT_TRUE(Sent70());
        EXPECT_FALSE(form->ButtonAktualizuj->isEnabled());
        EXPECT_FALSE(form->ButtonWczytajAkt->isEnabled());
        EXPECT_FALSE(form->DrawGrid2->isEnabled());
        EXPECT_EQ(form->CGauge1->value(), 1);
        if (c.back) {
            // Scripted only after the update has started, so that the version in c.back is what
            // the recorder answers when asked again during the countdown.
            recorder.Script(63, Script::Answer(*c.back));
        } else {
            volumes->volumes.clear();
        }
        if (c.closeDuringCountdown) {
            form->close();
        }
        RunUntilReported();
        EXPECT_FALSE(Logic().IsProgressTimerEnabled());
        EXPECT_EQ(BoxTexts(), c.boxes);
        ASSERT_FALSE(gauge.empty());
        // The gauge has to pass through exactly 50 on its way, so a jump from the start to 100
        // would fail.
        EXPECT_NE(std::find(gauge.begin(), gauge.end(), 50), gauge.end());
        EXPECT_EQ(gauge.back(), 100);
        QCoreApplication::processEvents();
        EXPECT_FALSE(form->isVisible());
        // The controls are enabled again although the window is hidden, so its next opening finds
        // them usable.
        EXPECT_TRUE(form->ButtonWczytajAkt->isEnabled());
        EXPECT_TRUE(form->DrawGrid2->isEnabled());
    }
}

TEST_F(RecorderWindow, AClosedWindowRestsButFollowsAnUpdateToItsReport) {
    AddImage(43, 5, "a.fpg");
    Plug();
    // Resting is allowed before an update, refused while one is followed, and allowed again after
    // the report; the three checks in this test cover that cycle.
    EXPECT_TRUE(Logic().CanRestUnseen());
    presenter->Answer(IDYES);
    Logic().ButtonAktualizujClick();
    volumes->volumes.clear();
    EXPECT_FALSE(Logic().CanRestUnseen());
    // Only the program's refreshes of the window that nobody sees drive its timer here.
    for (int i = 0; i < 90 * 20 && Logic().IsProgressTimerEnabled(); ++i) {
        // One millisecond more than the timer's interval, so that a tick is due on each pass.
        clock.Advance(TGuiAktualizacjaRejestratora::kProgressTickMs + 1);
        if (i % 20 == 19) {
            frame->TimerRefresStatusTimer();
        }
        form->ProcessLeavingUnseenControls();
    }
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"#555_4 4.3.5", "#555_6 #RejUpd_FailNotBack"}));
    EXPECT_TRUE(Logic().CanRestUnseen());
}

TEST_F(RecorderWindow, AFileThatCannotBeWrittenIsReportedAndNothingSent) {
    AddImage(43, 5, "a.fpg");
    Plug();
    form->show();
    // Root ignores the folder's mode; a folder in the file's place refuses the file all the same.
    ASSERT_TRUE(QDir().mkpath(recorder.SettingsFolder() + "firmware.img"));
    // Taking the write permission away blocks ordinary users, while the folder made above blocks
    // root as well, so the write fails under either.
    QFile::setPermissions(recorder.SettingsFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    presenter->Answer(IDYES);
    Logic().ButtonAktualizujClick();
    // Restored before the first check, so that a failing ASSERT cannot leave the folder read-only.
    QFile::setPermissions(recorder.SettingsFolder(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(Sent70());
    ASSERT_EQ(presenter->boxes.size(), 2u);
    // Compares only the beginning; the reason given in the brackets is left open.
    EXPECT_EQ(presenter->boxes[1].text.rfind("#555_6 #RejUpd_FailWrite (", 0), 0u)
        << presenter->boxes[1].text;
    EXPECT_FALSE(Logic().IsProgressTimerEnabled());
    EXPECT_TRUE(form->isVisible()) << "open for another try";
    EXPECT_TRUE(form->ButtonAktualizuj->isEnabled());
}

TEST_F(RecorderWindow, APackageGoneSinceTheListingStartsNothing) {
    AddImage(43, 5, "a.fpg");
    Plug();
    // Replaced by a package with another image at the same place.
    AddImage(43, 6, "a.fpg");
    presenter->Answer(IDYES);
    Logic().ButtonAktualizujClick();
    // The list was not refreshed, so the question still names 4.3.5. The mismatch comes out only
    // after Yes, and the 4.3.6 now in the package is not written in its place.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"#555_4 4.3.5", "#555_6 #RejUpd_FailPackage"}));
    EXPECT_FALSE(Sent70());
    EXPECT_FALSE(QFile::exists(recorder.SettingsFolder() + "firmware.img"));
}

TEST_F(RecorderWindow, APickedPackageJoinsTheListOrIsRefused) {
    Plug();
    // Written straight to this path instead of through folder.Package, so that picking it is what
    // brings it into the list.
    const std::string elsewhere = folder.DataFolder() + "picked.fpg";
    {
        std::string error;
        ASSERT_TRUE(UpdatePackageWriter::WriteSingle(packagetest::kPassword, RecorderObject(Recorder(44, 1)), elsewhere,
                                                     error))
            << error;
    }
    const std::string broken = folder.DataFolder() + "broken.fpg";
    PackageFolder::WriteText(broken, "no zip archive");
    chooser->AnswerFile(broken);
    Logic().ButtonWczytajAktClick();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"#555_2 %s"});
    // Guards the access to questions[0] below, and shows that one click asks for a file once.
    ASSERT_EQ(chooser->questions.size(), 1u);
    EXPECT_EQ(chooser->questions[0].filter, "#555_1 %s");
    EXPECT_EQ(chooser->questions[0].proposed, folder.Firmware());
    chooser->AnswerFile(elsewhere);
    Logic().ButtonWczytajAktClick();
    EXPECT_EQ(Cell(Logic().UpdatesTable(), 0, 2), "4.4.1");
    // Found again, the picked file stays listed.
    Logic().RefreshLists();
    EXPECT_EQ(Cell(Logic().UpdatesTable(), 0, 2), "4.4.1");
}

} // namespace
