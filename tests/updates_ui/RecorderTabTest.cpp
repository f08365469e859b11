// The recorder tab against the simulated recorder: status, firmware and clock, the
// recorder's errors, opening and deleting recordings, folder mode and the divider setting.

#include "RecorderTabRig.h"
#include "TCustomIniFile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>

#include <filesystem>
#include <functional>
#include <tuple>
#include <utility>

namespace {

using namespace recordertab;

TEST_F(RecorderTab, ShowsTheRecorderItsFirmwareAndClockAndLosesIt) {
    EXPECT_EQ(frame->GetStatusTimer().interval(), 1000);
    Plug();
    EXPECT_TRUE(frame->GetStatusTimer().isActive());
    EXPECT_EQ(frame->LabelStatus->text(), "#551_V2");
    EXPECT_TRUE(frame->LabelStatus->isVisible());
    EXPECT_EQ(frame->GetFirmwareText(), "4.2.18");
    // The moment set, to its second.
    EXPECT_EQ(frame->LabelData->text().toStdString(),
              TZdarzenieRekordu::FormatMoment(QDateTime(QDate(2013, 5, 7), QTime(9, 3, 12))));
    EXPECT_TRUE(frame->LabelData->text().contains(QStringLiteral("03:12")));
    EXPECT_EQ(Codes(), (std::vector<int>{63, 1, 2})); // no error read before raw replies
    EXPECT_EQ(found.count, 1);
    EXPECT_TRUE(frame->ButtonClear->isEnabled());
    EXPECT_TRUE(frame->ButtonAktualizacja->isEnabled());

    // Nothing new: the next ticks send nothing.
    frame->TimerRefresStatusTimer();
    EXPECT_EQ(recorder.requests.size(), 3u);

    volumes->volumes.clear();
    frame->TimerRefresStatusTimer();
    EXPECT_EQ(frame->LabelStatus->text(), "#551_V1");
    EXPECT_EQ(frame->GetFirmwareText(), "-");
    EXPECT_EQ(frame->LabelData->text(), "-");
    EXPECT_FALSE(frame->ButtonClear->isEnabled());
    EXPECT_FALSE(frame->ButtonAktualizacja->isEnabled());
    EXPECT_EQ(lost.count, 2); // the first tick found nothing either

    frame->Deactivate();
    EXPECT_FALSE(frame->GetStatusTimer().isActive());
}

TEST_F(RecorderTab, TheNoRecorderBlinkWaitsWhileTheTabIsUnseen) {
    // No recorder: the status blinks while the tab is seen.
    ASSERT_TRUE(frame->IsBlinking());
    const bool shownBefore = frame->LabelStatus->isVisibleTo(frame.get());
    clock.Advance(301);
    EXPECT_TRUE(frame->IsBlinking());
    EXPECT_NE(frame->LabelStatus->isVisibleTo(frame.get()), shownBefore);

    // Unseen, the blink ends with its period instead of starting the next one.
    frame->hide();
    clock.Advance(301);
    EXPECT_FALSE(frame->IsBlinking());

    frame->show();
    EXPECT_TRUE(frame->IsBlinking());

    // A recorder found meanwhile ends the blink for good.
    Plug();
    EXPECT_FALSE(frame->IsBlinking());
    EXPECT_TRUE(frame->LabelStatus->isVisible());
}

TEST_F(RecorderTab, AFailedCommandShowsADash) {
    recorder.Script(63, Script::Never());
    recorder.Script(1, Script::After(50, 2));
    Plug();
    EXPECT_EQ(frame->GetFirmwareText(), "-");
    EXPECT_EQ(frame->LabelData->text(), "-");
    EXPECT_EQ(found.count, 1);
}

TEST_F(RecorderTab, RecorderErrorsAreShownAndAcknowledged) {
    const struct {
        int code;
        int answer;
        std::vector<std::string> boxes;
        bool acknowledged;
    } cases[] = {
        {7, IDNO, {"#557"}, false},
        {7, IDYES, {"#557"}, true},
        {125, IDOK, {"#558"}, true},
        {0, IDOK, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        TearDown();
        recorder.requests.clear();
        SetUp();
        recorder.Script(63, Script::Answer({43, 0}));
        recorder.UseRawReplies(1'048'576);
        recorder.Script(
            69, Script::Answer({static_cast<std::uint8_t>(c.code), 1, 0x2C, 0x01, 0x50, 0x1D, 0xBA, 0x3E}));
        presenter->Answer(c.answer);
        Plug();
        EXPECT_EQ(BoxTexts(), c.boxes);
        const std::vector<int> codes = Codes();
        EXPECT_EQ(codes.back() == 254, c.acknowledged);
        EXPECT_EQ(link->IsPresent(), !c.acknowledged);
        if (c.code == 7) {
            EXPECT_NE(presenter->boxes[0].text.find("#557"), std::string::npos);
        }
    }
}

TEST_F(RecorderTab, TheErrorTextNamesTheRecord) {
    SetTranslateHook(
        [](const std::string& key) { return key == "557" ? std::string("error %s") : "#" + key; });
    recorder.Script(63, Script::Answer({43, 0}));
    recorder.UseRawReplies(1'048'576);
    recorder.Script(69, Script::Answer({7, 1, 0x2C, 0x01, 0x50, 0x1D, 0xBA, 0x3E}));
    Plug();
    ASSERT_EQ(presenter->boxes.size(), 1u);
    EXPECT_EQ(presenter->boxes[0].text, "error 7/1/300/2013-5-7 9:3:12");
}

TEST_F(RecorderTab, OpensRecordingsAndMovesToMarks) {
    TwoRecordingsWithIndex();
    Plug();
    ASSERT_EQ(frame->StringGrid->rowCount(), 3);
    EXPECT_EQ(Cell(0, 1), "00012");
    EXPECT_EQ(Cell(0, 2), "900");
    EXPECT_EQ(Cell(0, 3), "#563_START: #563_1");
    EXPECT_EQ(Cell(1, 2), ""); // the arrow
    EXPECT_EQ(Cell(1, 3), "#563_4");
    EXPECT_EQ(Cell(2, 1), "00013");

    const std::string first = (recorder.RecordingsFolder() + "00012 A.OSC").toStdString();
    const std::string second = (recorder.RecordingsFolder() + "00013 B.OSC").toStdString();
    frame->StringGridSelectCell(1);
    frame->ButtonOtworzClick();
    frame->OnOscilloscopeFileShown();
    EXPECT_EQ(opened, (std::vector<std::string>{first}));
    EXPECT_EQ(frame->GetOpenedRow(), 1);
    EXPECT_TRUE(frame->ButtonZamknij->isEnabled());
    EXPECT_TRUE(samples.empty());

    // A mark of the recording already shown only moves the view.
    frame->StringGridSelectCell(2);
    frame->StringGridKeyDown(13);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(samples, (std::vector<double>{350}));
    EXPECT_EQ(frame->GetOpenedRow(), 2);

    // Another recording that cannot be read: no opened row.
    openSucceeds = false;
    frame->StringGridSelectCell(3);
    frame->ButtonOtworzClick();
    EXPECT_EQ(opened, (std::vector<std::string>{first, second}));
    EXPECT_EQ(frame->GetOpenedRow(), -1);

    frame->ButtonZamknijClick();
    EXPECT_EQ(closed, 1);
    frame->OnOscilloscopeFileClosed();
    EXPECT_FALSE(frame->ButtonZamknij->isEnabled());

    // Without an oscilloscope that opens files an open simply does nothing.
    frame->SetOscilloscope({});
    frame->StringGridSelectCell(1);
    frame->ButtonOtworzClick();
    EXPECT_EQ(frame->GetOpenedRow(), -1);
    EXPECT_TRUE(presenter->boxes.empty());
}

TEST_F(RecorderTab, DeletingARecordingAsksByItsKey) {
    TwoRecordingsWithIndex();
    Plug();
    frame->StringGridSelectCell(1);
    presenter->Answer(IDNO);
    frame->StringGridKeyDown(46);
    EXPECT_TRUE(QFile::exists(recorder.RecordingsFolder() + "00012 A.OSC"));
    presenter->Answer(IDYES);
    frame->StringGridKeyDown(46);
    EXPECT_FALSE(QFile::exists(recorder.RecordingsFolder() + "00012 A.OSC"));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"#567", "#567"}));
    EXPECT_EQ(frame->StringGrid->rowCount(), 1);
    EXPECT_EQ(frame->GetSelectedRow(), -1);
    QFile index(recorder.RecordingsFolder() + "INFO.LOG");
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    EXPECT_EQ(index.readAll(), kIndex.mid(kIndex.indexOf("#08")));
}

TEST_F(RecorderTab, AnIndexThatCannotBeRewrittenIsReportedAndTheRecordingKept) {
    Recording("00012 A.OSC");
    QTemporaryDir elsewhere;
    QFile index(elsewhere.path() + "/INFO.LOG");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(kIndex);
    index.close();
    ASSERT_TRUE(QFile::link(index.fileName(), recorder.RecordingsFolder() + "INFO.LOG"));
    SetTranslateHook(
        [](const std::string& key) { return key == "804" ? std::string("not saved: %s") : "#" + key; });
    Plug();
    frame->StringGridSelectCell(1);
    presenter->Answer(IDYES);
    frame->StringGridKeyDown(46);
    ASSERT_EQ(presenter->boxes.size(), 2u);
    EXPECT_EQ(presenter->boxes[1].text.rfind("not saved: INFO.LOG: ", 0), 0u);
    EXPECT_TRUE(QFile::exists(recorder.RecordingsFolder() + "00012 A.OSC"));
    EXPECT_EQ(frame->StringGrid->rowCount(), 1);
}

// A stick labelled VARK-REJ whose recordings folder leads elsewhere (here to the
// technician's own recordings) is not the recorder: nothing there is listed or deleted, and
// the tab says why.
TEST_F(RecorderTab, ADriveWhoseRecordingsFolderIsALinkIsRefusedAndSaysWhy) {
    QTemporaryDir saved;
    TwoRecordingsWithIndex();
    const QString folder = recorder.RecordingsFolder().chopped(1);
    ASSERT_TRUE(QDir().rename(folder, saved.path() + "/mine"));
    ASSERT_TRUE(QFile::link(saved.path() + "/mine", folder));
    SetTranslateHook([](const std::string& key) {
        return key == "551_V3" ? std::string("refused: %s is a link") : "#" + key;
    });
    Plug();
    EXPECT_FALSE(link->IsPresent());
    EXPECT_EQ(frame->LabelStatus->text(), "refused: Rejestrator/Dane rejestracji is a link");
    EXPECT_EQ(frame->StringGrid->rowCount(), 0);
    presenter->Answer(IDYES);
    frame->ButtonClearClick();
    EXPECT_TRUE(presenter->boxes.empty());
    EXPECT_TRUE(recorder.requests.empty());
    EXPECT_EQ(QDir(saved.path() + "/mine").entryList(QDir::Files).size(), 3);

    // Put right and plugged in again, the drive is the recorder.
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(saved.path() + "/mine", folder));
    volumes->volumes.clear();
    frame->TimerRefresStatusTimer();
    volumes->volumes = {recorder.Volume()};
    clock.Advance(10'001);
    frame->TimerRefresStatusTimer();
    EXPECT_TRUE(link->IsPresent());
    EXPECT_EQ(frame->LabelStatus->text(), "#551_V2");
}

// The recordings folder swapped for a link after the recorder was found: deleting one or
// all recordings reaches nothing outside the drive.
TEST_F(RecorderTab, ARecordingsFolderSwappedForALinkIsNotFollowedByDeletions) {
    TwoRecordingsWithIndex();
    Plug();
    ASSERT_EQ(frame->StringGrid->rowCount(), 3);
    QTemporaryDir saved;
    const QString folder = recorder.RecordingsFolder().chopped(1);
    ASSERT_TRUE(QDir().rename(folder, saved.path() + "/moved"));
    QDir().mkpath(saved.path() + "/mine");
    for (const QString& name : {QStringLiteral("00012 A.OSC"), QStringLiteral("INFO.LOG")}) {
        ASSERT_TRUE(QFile::copy(saved.path() + "/moved/" + name, saved.path() + "/mine/" + name));
    }
    ASSERT_TRUE(QFile::link(saved.path() + "/mine", folder));

    frame->StringGridSelectCell(1);
    presenter->Answer(IDYES);
    frame->StringGridKeyDown(46);
    presenter->Answer(IDYES);
    frame->ButtonClearClick();
    QFile index(saved.path() + "/mine/INFO.LOG");
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    EXPECT_EQ(index.readAll(), kIndex);
    EXPECT_TRUE(QFile::exists(saved.path() + "/mine/00012 A.OSC"));
    // Both refusals were reported.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"#567", "#567_1", "#569", "#567_1"}));
}

TEST_F(RecorderTab, FolderModeListsAFolderAndSendsNoCommand) {
    QTemporaryDir folder;
    {
        QFile file(folder.path() + "/00020 C.osc");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    auto chooser = std::make_unique<ScriptedChoicePresenter>();
    ScriptedChoicePresenter* questions = chooser.get();
    chooser->AnswerFile(folder.path().toStdString());
    chooser->AnswerFile(std::nullopt);
    frame->SetChoicePresenter(std::move(chooser));
    frame->Activate();

    frame->ButtonFolderClick();
    EXPECT_TRUE(frame->IsFolderMode());
    frame->TimerRefresStatusTimer();
    EXPECT_TRUE(recorder.requests.empty());
    EXPECT_EQ(frame->LabelStatus->text(), "#551_V2");
    EXPECT_FALSE(frame->ButtonAktualizacja->isEnabled());
    EXPECT_EQ(frame->GetFirmwareText(), "-");
    EXPECT_EQ(frame->StringGrid->rowCount(), 1);
    EXPECT_EQ(found.count, 1);

    SetTranslateHook(
        [](const std::string& key) { return key == "569" ? std::string("all of %s") : "#" + key; });
    presenter->Answer(IDYES);
    frame->ButtonClearClick();
    ASSERT_EQ(presenter->boxes.size(), 1u);
    EXPECT_EQ(presenter->boxes[0].text, "all of " + folder.path().toStdString() + "/");
    EXPECT_EQ(presenter->boxes[0].flags & MB_DEFMASK, MB_DEFBUTTON2);
    EXPECT_FALSE(QFile::exists(folder.path() + "/00020 C.osc"));
    EXPECT_EQ(frame->StringGrid->rowCount(), 0);

    // A cancelled choice is automatic mode again.
    frame->ButtonFolderClick();
    EXPECT_FALSE(frame->IsFolderMode());
    EXPECT_TRUE(frame->ButtonAuto->isChecked());
    EXPECT_EQ(frame->GetChosenFolder(), "");
    EXPECT_EQ(questions->questions.size(), 2u);
    EXPECT_EQ(questions->questions[0].kind, "folder");
    EXPECT_EQ(questions->questions[0].title, "#550_FOLDER")
        << "the folder dialog speaks the program's language";
}

// The folder of folder mode is the one chosen: a link later put at its path leads nowhere,
// neither for opening nor for deleting one or all recordings. A recording is opened in the
// folder chosen and handed to the oscilloscope as that opening.
TEST_F(RecorderTab, FolderModeKeepsToTheChosenFolderWhenALinkTakesItsPlace) {
    QTemporaryDir temp;
    const QString chosen = temp.path() + "/chosen";
    const QString other = temp.path() + "/other";
    const QByteArray otherIndex = "#07.05.2013 09:03:12;E:/x/00020 C.osc;1;0;x\r\n";
    for (const auto& [folder, name, index] :
         {std::tuple{chosen, QStringLiteral("00020 C.osc"),
                     QByteArray("#07.05.2013 09:03:12;E:/x/00020 C.osc;1;0;x\r\n")},
          std::tuple{other, QStringLiteral("00020 C.osc"), otherIndex}}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const auto& [file, bytes] :
             {std::pair{name, folder.toUtf8()}, std::pair{QStringLiteral("INFO.LOG"), index}}) {
            QFile out(folder + "/" + file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
    }
    ShowPickedFolder(chosen);
    ASSERT_EQ(frame->StringGrid->rowCount(), 1);

    const QString moved = temp.path() + "/moved";
    ASSERT_TRUE(QDir().rename(chosen, moved));
    ASSERT_TRUE(QFile::link(other, chosen));

    frame->StringGridSelectCell(1);
    frame->ButtonOtworzClick();
    EXPECT_EQ(opened, std::vector<std::string>{(chosen + "/00020 C.osc").toStdString()});
    EXPECT_EQ(openedBytes, std::vector<std::string>{chosen.toStdString()}) << "the file of the folder chosen";
    EXPECT_EQ(frame->GetOpenedRow(), 1);

    presenter->Answer(IDYES);
    frame->StringGridKeyDown(46);
    EXPECT_FALSE(QFile::exists(moved + "/00020 C.osc"));
    presenter->Answer(IDYES);
    frame->ButtonClearClick();
    EXPECT_FALSE(QFile::exists(moved + "/INFO.LOG"));
    EXPECT_TRUE(QFile::exists(other + "/00020 C.osc"));
    QFile index(other + "/INFO.LOG");
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    EXPECT_EQ(index.readAll(), otherIndex);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"#567", "#569"}));
}

namespace {

/// Whether the program holds a descriptor of the folder (its volume then cannot be unmounted).
bool HoldsOpen(const QString& folder) {
    const std::filesystem::path wanted = QFileInfo(folder).canonicalFilePath().toStdString();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code unreadable;
        if (!wanted.empty() && std::filesystem::read_symlink(entry.path(), unreadable) == wanted) {
            return true;
        }
    }
    return false;
}

} // namespace

// The folder of folder mode is held only while the tab is shown. Shown again, the folder
// at its path is taken when it is the one picked; the tab says when it is gone or when
// another stands there, and lists it once the one picked is back.
TEST_F(RecorderTab, FolderModeHoldsItsFolderOnlyWhileTheTabIsShown) {
    SetTranslateHook([](const std::string& key) {
        return key == "551_V5"   ? std::string("gone: %s")
               : key == "551_V6" ? std::string("another: %s")
                                 : "#" + key;
    });
    QTemporaryDir temp;
    const QString chosen = temp.path() + "/chosen";
    const QString moved = temp.path() + "/moved";
    ASSERT_TRUE(QDir().mkpath(chosen));
    const auto file = [](const QString& path) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    };
    file(chosen + "/00020 C.osc");
    ShowPickedFolder(chosen);
    ASSERT_EQ(frame->StringGrid->rowCount(), 1);
    EXPECT_TRUE(HoldsOpen(chosen));

    frame->StringGridSelectCell(1);
    frame->ButtonOtworzClick();
    frame->OnOscilloscopeFileShown();
    ASSERT_EQ(frame->GetOpenedRow(), 1);
    frame->Deactivate();
    EXPECT_FALSE(HoldsOpen(chosen)) << "hidden, the tab lets the folder go";
    frame->Activate();
    EXPECT_TRUE(HoldsOpen(chosen));
    EXPECT_EQ(frame->StringGrid->rowCount(), 1);
    EXPECT_EQ(frame->LabelStatus->text(), "#551_V2");
    EXPECT_EQ(frame->GetOpenedRow(), 1) << "listed anew, the recording shown keeps its row";
    frame->ButtonZamknijClick();
    frame->OnOscilloscopeFileClosed();

    const std::string shown = chosen.toStdString() + "/";
    const int lostBefore = lost.count;
    frame->Deactivate();
    ASSERT_TRUE(QDir().rename(chosen, moved));
    ASSERT_TRUE(QDir().mkpath(chosen));
    file(chosen + "/00030 D.osc");
    frame->Activate();
    EXPECT_FALSE(link->IsPresent());
    EXPECT_EQ(frame->StringGrid->rowCount(), 0) << "another folder at the path is not listed";
    EXPECT_EQ(frame->LabelStatus->text().toStdString(), "another: " + shown);
    EXPECT_FALSE(HoldsOpen(chosen));
    EXPECT_FALSE(HoldsOpen(moved));
    EXPECT_EQ(lost.count, lostBefore + 1);

    frame->Deactivate();
    ASSERT_TRUE(QDir(chosen).removeRecursively());
    frame->Activate();
    EXPECT_EQ(frame->LabelStatus->text().toStdString(), "gone: " + shown);
    EXPECT_TRUE(frame->IsFolderMode());

    // The folder picked back at its path (a stick plugged in again) is listed at the next tick.
    ASSERT_TRUE(QDir().rename(moved, chosen));
    frame->TimerRefresStatusTimer();
    EXPECT_TRUE(link->IsPresent());
    EXPECT_EQ(frame->StringGrid->rowCount(), 1);
    EXPECT_EQ(frame->LabelStatus->text(), "#551_V2");
    EXPECT_TRUE(HoldsOpen(chosen));
}

// The folder picked on a stick that was pulled and plugged in again, which the system mounts
// anew under another device number: the same folder of the same stick is taken back and listed
// anew, as is a clone of the stick (the same identity), and a folder the tab only let go while
// it was hidden; a folder of another stick at the same path is another folder.
TEST_F(RecorderTab, AStickTakenBackIsListedAnewAndAnotherStickIsToldApart) {
    SetTranslateHook(
        [](const std::string& key) { return key == "551_V6" ? std::string("another: %s") : "#" + key; });
    QTemporaryDir temp;
    const QString chosen = temp.path() + "/VARK-REJ/Rejestrator/Dane rejestracji";
    TFolderWhereabouts stick{"uuid 1A2B-3C4D", "/Rejestrator/Dane rejestracji", false};
    SetFolderWhereaboutsSource([&stick](int) { return stick; });
    const auto put = [&](const std::vector<std::pair<QString, QByteArray>>& files) {
        for (const auto& [name, bytes] : files) {
            QFile out(chosen + "/" + name);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
    };
    // Mounted anew: every folder and file under new numbers.
    const auto mount = [&](const std::vector<std::pair<QString, QByteArray>>& files) {
        ASSERT_TRUE(QDir(temp.path() + "/VARK-REJ").removeRecursively());
        ASSERT_TRUE(QDir().mkpath(chosen));
        put(files);
    };
    mount({{"0001.osc", "picked"}});
    ShowPickedFolder(chosen);
    ASSERT_EQ(ListedKeys(), std::vector<std::string>{"0001.osc"});

    const struct {
        const char* what;
        bool remounted;
        std::vector<std::pair<QString, QByteArray>> files;
        const char* volume;
        bool present;
        std::vector<std::string> listed;
        /// What the oscilloscope is handed for "0001.osc".
        const char* opened;
    } steps[] = {
        {"the same stick mounted anew",
         true,
         {{"0001.osc", "picked"}},
         "uuid 1A2B-3C4D",
         true,
         {"0001.osc"},
         "picked"},
        {"the same stick plugged back with a new recording",
         true,
         {{"0001.osc", "picked"}, {"0002.osc", "new"}},
         "uuid 1A2B-3C4D",
         true,
         {"0001.osc", "0002.osc"},
         "picked"},
        {"a clone of the stick holding other recordings",
         true,
         {{"0001.osc", "clone's"}, {"0003.osc", "clone's"}},
         "uuid 1A2B-3C4D",
         true,
         {"0001.osc", "0003.osc"},
         "clone's"},
        {"a recording copied in while the tab was hidden",
         false,
         {{"0004.osc", "copied"}},
         "uuid 1A2B-3C4D",
         true,
         {"0001.osc", "0003.osc", "0004.osc"},
         "clone's"},
        {"another stick with the same label and layout",
         true,
         {{"0001.osc", "other stick's"}},
         "uuid 5E6F-7A8B",
         false,
         {},
         nullptr},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        frame->Deactivate();
        if (step.remounted) {
            mount(step.files);
        } else {
            put(step.files);
        }
        stick.volume = step.volume;
        frame->Activate();
        EXPECT_EQ(link->IsPresent(), step.present);
        EXPECT_EQ(ListedKeys(), step.listed);
        if (!step.present) {
            EXPECT_EQ(frame->LabelStatus->text().toStdString(), "another: " + chosen.toStdString() + "/");
            continue;
        }
        EXPECT_EQ(frame->LabelStatus->text(), "#551_V2");
        // What a row shows is what it opens and what its deletion would remove.
        opened.clear();
        openedBytes.clear();
        frame->StringGridSelectCell(RowOfKey("0001.osc"));
        frame->ButtonOtworzClick();
        EXPECT_EQ(openedBytes, std::vector<std::string>{step.opened});
        frame->OnOscilloscopeFileClosed();
    }
    SetFolderWhereaboutsSource({});
}

// A recording is deleted only when the file under its name is still the one listed (its
// device and inode, size and time): any other is kept with the index, the tab says so and
// lists the folder again.
TEST_F(RecorderTab, ADeletionRemovesOnlyTheFileListed) {
    SetTranslateHook([](const std::string& key) {
        return key == "567_2" ? std::string("not the one listed: %s") : "#" + key;
    });
    const struct {
        const char* what;
        std::function<void(const QString& path)> change;
        bool kept;
        int rowsAfter;
    } cases[] = {
        {"written anew under its name",
         [](const QString& path) {
             ASSERT_TRUE(QFile::remove(path));
             QFile out(path);
             ASSERT_TRUE(out.open(QIODevice::WriteOnly));
             out.write("osc");
         },
         true, 3},
        {"grown",
         [](const QString& path) {
             QFile out(path);
             ASSERT_TRUE(out.open(QIODevice::Append));
             out.write("more");
         },
         true, 3},
        {"written again in its place, its size kept",
         [](const QString& path) {
             QFile out(path);
             ASSERT_TRUE(out.open(QIODevice::ReadWrite));
             ASSERT_TRUE(out.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                         QFileDevice::FileModificationTime));
         },
         true, 3},
        {"gone", [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); }, false, 1},
    };
    Plug();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& name : QDir(recorder.RecordingsFolder()).entryList(QDir::Files)) {
            ASSERT_TRUE(QFile::remove(recorder.RecordingsFolder() + name));
        }
        TwoRecordingsWithIndex();
        frame->ReloadRecordings();
        ASSERT_EQ(Cell(0, 1), "00012");
        const QString path = recorder.RecordingsFolder() + "00012 A.OSC";
        c.change(path);
        QFile file(path);
        const QByteArray before = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        file.close();
        presenter->boxes.clear();
        frame->StringGridSelectCell(1);
        presenter->Answer(IDYES);
        frame->StringGridKeyDown(46);
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"#567", "not the one listed: 00012 A.OSC"}));
        EXPECT_EQ(QFile::exists(path), c.kept);
        if (c.kept) {
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), before);
            file.close();
        }
        QFile index(recorder.RecordingsFolder() + "INFO.LOG");
        ASSERT_TRUE(index.open(QIODevice::ReadOnly));
        EXPECT_EQ(index.readAll(), kIndex) << "the index is as it was";
        EXPECT_EQ(frame->StringGrid->rowCount(), c.rowsAfter) << "listed again";

        // Listed again, the file is the one listed: it goes.
        if (c.kept) {
            frame->StringGridSelectCell(1);
            presenter->Answer(IDYES);
            frame->StringGridKeyDown(46);
            EXPECT_FALSE(QFile::exists(path));
            EXPECT_EQ(frame->StringGrid->rowCount(), 1);
        }
    }
}

// A recording read while it is shown (a recorder file) keeps its drive busy: the tab says so
// while it is shown, and says it for the status bar once the tab is left; a recording read
// whole at its opening, or one closed again, leaves the drive free.
TEST_F(RecorderTab, ARecordingThatKeepsItsDriveBusyIsToldWhereTheTechnicianLooks) {
    SetTranslateHook([](const std::string& key) {
        return key == "551_V7" ? std::string("busy until closed (%s)") : "#" + key;
    });
    int told = 0;
    frame->SetStatusBarNoticeChanged([&told] { ++told; });
    TwoRecordingsWithIndex();
    Plug();
    EXPECT_FALSE(frame->LabelDriveBusy->isVisibleTo(frame.get()));
    frame->StringGridSelectCell(1);
    frame->ButtonOtworzClick();
    frame->OnOscilloscopeFileShown();
    EXPECT_TRUE(frame->KeepsDriveBusy());
    EXPECT_TRUE(frame->LabelDriveBusy->isVisibleTo(frame.get()));
    EXPECT_EQ(frame->LabelDriveBusy->text(), "busy until closed (#566)");
    EXPECT_TRUE(frame->StatusBarNotice().isEmpty()) << "the tab is shown";
    // Its lines come from the chart below: the status above keeps its rows whole.
    frame->PanelOscyloskop->show();
    frame->resize(470, 520);
    QApplication::processEvents();
    EXPECT_GE(frame->GroupBox1->height(), frame->GroupBox1->minimumSizeHint().height());

    const int toldBefore = told;
    frame->Deactivate();
    EXPECT_GT(told, toldBefore);
    EXPECT_EQ(frame->StatusBarNotice(), "#551_V8");
    EXPECT_EQ(frame->StatusBarNoticeHint(), "busy until closed (#566)");
    frame->Activate();
    EXPECT_TRUE(frame->StatusBarNotice().isEmpty());

    frame->ButtonZamknijClick();
    frame->OnOscilloscopeFileClosed();
    EXPECT_FALSE(frame->KeepsDriveBusy());
    EXPECT_FALSE(frame->LabelDriveBusy->isVisibleTo(frame.get()));
    frame->Deactivate();
    EXPECT_TRUE(frame->StatusBarNotice().isEmpty());

    // A recording the view read whole: nothing holds the drive.
    frame->Activate();
    holdsShownFile = false;
    frame->StringGridSelectCell(3);
    frame->ButtonOtworzClick();
    frame->OnOscilloscopeFileShown();
    EXPECT_FALSE(frame->KeepsDriveBusy());
    EXPECT_FALSE(frame->LabelDriveBusy->isVisibleTo(frame.get()));
}

// More marks than the list shows: the newest are listed, and the tab says that older ones
// were left out.
TEST_F(RecorderTab, SaysWhenOlderMarksAreLeftOut) {
    SetTranslateHook(
        [](const std::string& key) { return key == "563_4_1" ? std::string("newest %s") : "#" + key; });
    Recording("00012 A.OSC");
    QByteArray lines = "#07.05.2013 09:03:12;E:/Rejestrator/Dane rejestracji/00012 A.OSC;1;0;x\r\n";
    for (std::size_t i = 0; i <= TRecordingsList::kMaxMarkRows; ++i) {
        lines += "#07.05.2013 09:04:00;E:/Rejestrator/Dane rejestracji/00012 A.OSC;4;" +
                 QByteArray::number(static_cast<qulonglong>(i)) + ";x\r\n";
    }
    QFile index(recorder.RecordingsFolder() + "INFO.LOG");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(lines);
    index.close();
    Plug();
    EXPECT_EQ(frame->StringGrid->rowCount(), static_cast<int>(TRecordingsList::kMaxMarkRows) + 1);
    EXPECT_TRUE(frame->LabelMarksLeftOut->isVisible());
    EXPECT_EQ(frame->LabelMarksLeftOut->text(), "newest 10000");

    ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
    index.write(kIndex);
    index.close();
    frame->ReloadRecordings();
    EXPECT_FALSE(frame->LabelMarksLeftOut->isVisible());
}

TEST_F(RecorderTab, TheDividerDefaultsToHalfTheHeightAndKeepsItsMinimum) {
    TCustomIniFile ini;
    const struct {
        QVariant stored;
        int expected;
    } cases[] = {{QVariant(), 250}, {300, 300}, {50, TFrameRejestrator::kPanelMinimumHeight}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        ini.clear();
        if (c.stored.isValid()) {
            ini.setValue("DataRecorder/Splitter1Position", c.stored);
        }
        TFrameRejestrator recorderTab(nullptr, link);
        recorderTab.resize(700, 500);
        recorderTab.LoadSettings(ini);
        ini.clear();
        recorderTab.SaveSettings(ini);
        EXPECT_EQ(ini.value("DataRecorder/Splitter1Position").toInt(), c.expected);
    }
}

} // namespace
