// The Zemo brand controller: the settings ini file, the language it starts with, the texts of
// keys, the character sets of languages, closing the main window and the window fan-outs.

#include "BrandRig.h"

#include "CurrentFolderWithOldLock.h"
#include "PipeRescuer.h"
#include "ScopedUmask.h"
#include "TAVirtualVarkParamHandler.h"
#include "TIlxVarkBinding.h"
#include "TKontrolerAplikacjiMarkiOgolny.h"
#include "TProgramWindowShell.h"
#include "TQtTranslations.h"
#include "UnreadableFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using brand::BrandRig;
using brand::RecordedWindow;

// ---------------------------------------------------------------------------------------------
// Settings

struct LoadCase {
    const char* name;
    std::optional<QString> language; // "Main/Language" as written, none for no entry
    std::optional<QString> key;      // "ProgramOptions/GasPetrolSwitchKey"
    std::optional<QString> state;    // "Main/WindowState"
    bool withDeutsch;                // Lang/Deutsch.lng exists beside the program
    const char* expectedLanguage;
    int expectedKey;
    Qt::WindowStates expectedState;
};

TEST(BrandSettings, HiddenMainWindowReadsOnlyLanguageKeyAndWindowState) {
    const LoadCase cases[] = {
        {"no ini entries", {}, {}, {}, false, "Polish.lng", 192, Qt::WindowMaximized},
        {"Deutsch from another folder", "/elsewhere/Lang/Deutsch.lng", "65", "0", true, "Deutsch.lng", 65,
         Qt::WindowNoState},
        {"a Windows path", "C:\\Zemo\\Lang\\Deutsch.lng", "192", "1", true, "Deutsch.lng", 192,
         Qt::WindowMinimized},
        {"Deutsch missing", "/elsewhere/Deutsch.lng", {}, "2", false, "Polish.lng", 192, Qt::WindowMaximized},
        {"parent folder", "..", {}, {}, false, "Polish.lng", 192, Qt::WindowMaximized},
        {"not a language file", "/x/Lang/Polish.txt", {}, {}, false, "Polish.lng", 192, Qt::WindowMaximized},
        {"odd numbers", {}, "abc", "7", false, "Polish.lng", 192, Qt::WindowMaximized},
        {"key out of range", {}, "70000", "-1", false, "Polish.lng", 192, Qt::WindowMaximized},
        {"Escape, which closes windows", {}, "27", {}, false, "Polish.lng", 192, Qt::WindowMaximized},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        BrandRig rig;
        if (c.withDeutsch) {
            brand::WriteFile(rig.folder.filePath("Lang/Deutsch.lng"), "801=Nicht verbunden\n");
        }
        {
            QSettings ini(rig.IniPath(), QSettings::IniFormat);
            if (c.language) {
                ini.setValue("Main/Language", *c.language);
            }
            if (c.key) {
                ini.setValue("ProgramOptions/GasPetrolSwitchKey", *c.key);
            }
            if (c.state) {
                ini.setValue("Main/WindowState", *c.state);
            }
        }
        RecordedWindow portMenu("TGuiPortMenu", rig.log);
        rig.brandController->Start();
        rig.app->LoadSettings();

        EXPECT_EQ(rig.app->GetLanguageFile(), rig.LangFile(c.expectedLanguage));
        EXPECT_EQ(rig.brandController->GetGasPetrolSwitchKey(), c.expectedKey);
        EXPECT_EQ(rig.mainWindow->windowState(), c.expectedState);
        EXPECT_EQ(std::count(rig.log.begin(), rig.log.end(), "load TGuiPortMenu"), 0);
    }
}

TEST(BrandSettings, LanguageIsChosenOnceAndWindowsLoadTheirsOnlyWhenVisible) {
    BrandRig rig;
    RecordedWindow portMenu("TGuiPortMenu", rig.log);
    rig.brandController->Start();
    rig.app->LoadSettings();
    rig.app->SetLanguageFile(rig.LangFile("English.lng"));
    rig.mainWindow->show();
    rig.log.clear();
    rig.app->LoadSettings();

    EXPECT_EQ(rig.app->GetLanguageFile(), rig.LangFile("English.lng"));
    EXPECT_EQ(rig.log, (std::vector<std::string>{"load TGuiPortMenu", "load TFormMain"}));
}

TEST(BrandSettings, StartUpChoosesTheLanguageShowsTheMainWindowAndThenLoadsTheWindows) {
    BrandRig rig;
    RecordedWindow portMenu("TGuiPortMenu", rig.log);
    const TStartResult start = rig.app->StartAplikacji();
    EXPECT_FALSE(start.endNow);
    EXPECT_TRUE(rig.presenter->boxes.empty());
    EXPECT_TRUE(rig.mainWindow->isVisible());
    EXPECT_EQ(rig.app->GetLanguageFile(), rig.LangFile("Polish.lng"));
    EXPECT_EQ(std::count(rig.log.begin(), rig.log.end(), "load TGuiPortMenu"), 1);
    EXPECT_EQ(std::count(rig.log.begin(), rig.log.end(), "bind TFormMain"), 1);
    rig.app->Shutdown();
    EXPECT_TRUE(QFileInfo(rig.IniPath()).isFile());
}

TEST(BrandSettings, StartUpBuildsTheLateWindowsOnceTheMainWindowIsShownAndTreatsThemAsTheOthers) {
    BrandRig rig;
    RecordedWindow languageMenu("TGuiLanguageMenu", rig.log);
    RecordedWindow indicators("TFrameWskazniki", rig.log);
    std::unique_ptr<RecordedWindow> about;
    std::unique_ptr<RecordedWindow> options;
    bool mainShownAtBuild = false;
    std::vector<std::string> logAtBuild;
    DeferProgramWindows([&] {
        const std::vector<const TProgramWindow*> before = TKontrolerAplikacjiMarkiOgolny::BuiltWindows();
        mainShownAtBuild = rig.mainWindow->isVisible();
        logAtBuild = rig.log;
        about = std::make_unique<RecordedWindow>("TFormAboutBox", rig.log);
        options = std::make_unique<RecordedWindow>("TGuiOpcjeProgramu", rig.log);
        rig.brandController->AddLateWindows(before);
    });
    const auto count = [](const std::vector<std::string>& log, const char* entry) {
        return std::count(log.begin(), log.end(), entry);
    };

    ASSERT_FALSE(rig.app->StartAplikacji().endNow);
    EXPECT_TRUE(mainShownAtBuild);
    EXPECT_FALSE(ProgramWindowsDeferred());
    EXPECT_EQ(count(logAtBuild, "bind TFormMain"), 1);
    EXPECT_EQ(count(logAtBuild, "load TFormMain"), 0) << "the windows load theirs after the late ones came";
    // The late window reads the language file as the others did, once; they do not again.
    EXPECT_EQ(count(rig.log, "language TFormAboutBox"), 1);
    EXPECT_EQ(count(rig.log, "language TFormMain"), 1);
    // The late window is bound, and so again are those that follow the late ones; the
    // others keep their binding. All are refreshed after.
    EXPECT_EQ(count(rig.log, "bind TFormAboutBox"), 1);
    EXPECT_EQ(count(rig.log, "bind TFormMain"), 2);
    EXPECT_EQ(count(rig.log, "bind TFrameWskazniki"), 2);
    EXPECT_EQ(count(rig.log, "bind TGuiLanguageMenu"), 1);
    const auto bound = std::find(rig.log.begin(), rig.log.end(), "bind TFormAboutBox");
    EXPECT_NE(std::find(bound, rig.log.end(), "refresh TFormAboutBox"), rig.log.end());
    EXPECT_EQ(count(rig.log, "load TGuiOpcjeProgramu"), 1);
    rig.app->Shutdown();
    EXPECT_EQ(count(rig.log, "save TGuiOpcjeProgramu"), 1);
}

TEST(BrandSettings, SurviveARestartOfTheProgram) {
    BrandRig rig;
    rig.brandController->Start();
    rig.app->LoadSettings();
    rig.app->SetLanguageFile(rig.LangFile("English.lng"));
    rig.brandController->SetGasPetrolSwitchKey(112);
    rig.mainWindow->setWindowState(Qt::WindowNoState);
    rig.app->SaveSettings();
    {
        const QSettings ini(rig.IniPath(), QSettings::IniFormat);
        EXPECT_EQ(ini.value("Main/Language").toString(), rig.folder.path() + "/English.lng");
    }

    rig.StopProgram();
    rig.StartProgram();
    rig.brandController->Start();
    rig.app->LoadSettings();
    EXPECT_EQ(rig.app->GetLanguageFile(), rig.LangFile("English.lng"));
    EXPECT_EQ(rig.brandController->GetGasPetrolSwitchKey(), 112);
    EXPECT_EQ(rig.mainWindow->windowState(), Qt::WindowNoState);
}

TEST(BrandSettings, KeysWrittenByHandWhileTheProgramRunsOutliveItsSave) {
    BrandRig rig;
    {
        QSettings ini(rig.IniPath(), QSettings::IniFormat);
        ini.setValue("Main/WindowState", 0);
        ini.setValue("ProgramOptions/GasPetrolSwitchKey", 112);
    }
    // A save cut short by a crash of the last run left its new file beside the ini.
    const QString leftover = QFileInfo(rig.IniPath()).path() + "/.Settings 2.5.0.1.ini.5eed0123.tmp";
    brand::WriteFile(leftover, "[Main]\nWindowState=1\n");
    rig.brandController->Start();
    rig.app->LoadSettings();
    rig.brandController->OnStarted();
    EXPECT_FALSE(QFileInfo::exists(leftover)) << "the start removes it";

    // The technician writes into the ini while the program runs.
    {
        QSettings ini(rig.IniPath(), QSettings::IniFormat);
        ini.setValue("Workshop/Name", "Kowalski, Gdynia");
        ini.setValue("ProgramOptions/GasPetrolSwitchKey", 113);
    }
    rig.mainWindow->setWindowState(Qt::WindowMaximized);
    rig.app->SaveSettings();
    const QSettings ini(rig.IniPath(), QSettings::IniFormat);
    EXPECT_EQ(ini.value("Workshop/Name").toString(), "Kowalski, Gdynia");
    EXPECT_EQ(ini.value("ProgramOptions/GasPetrolSwitchKey").toInt(), 113)
        << "the run did not change the key";
    EXPECT_EQ(ini.value("Main/WindowState").toInt(), 2) << "the run changed the window's state";
}

TEST(BrandSettings, UnreadableOrMalformedIniGivesTheDefaults) {
    const char* cases[] = {"garbage", "folder"};
    for (const std::string c : cases) {
        SCOPED_TRACE(c);
        BrandRig rig;
        if (c == "garbage") {
            brand::WriteFile(rig.IniPath(),
                             QByteArray("\xff\xfe[Main\n=\x01\x02WindowState\n[[]]=\n\0\0", 22) +
                                 QByteArray(300, '\xee'));
        } else {
            QDir().mkpath(rig.IniPath());
        }
        rig.brandController->Start();
        rig.app->LoadSettings();
        EXPECT_EQ(rig.app->GetLanguageFile(), rig.LangFile("Polish.lng"));
        EXPECT_EQ(rig.brandController->GetGasPetrolSwitchKey(), 192);
        EXPECT_EQ(rig.mainWindow->windowState(), Qt::WindowMaximized);
        rig.app->SaveSettings();
    }
}

// Something that is no ini in the ini's place is neither waited on, read nor written: the
// program tells so once it has its language, and starts on its defaults, which it keeps in
// memory alone: no file of the current folder is made, locked or removed, not even an old
// lock file there.
TEST(BrandSettings, AnIniThatIsNoRegularFileIsRefusedToldAndLeftAsItIs) {
    UnreadableFiles files(TKontrolerAplikacjiMarkiOgolny::kMaxIniSize, ".ini");
    CurrentFolderWithOldLock current;
    ASSERT_NO_FATAL_FAILURE(current.Enter());
    for (const UnreadableFiles::Case& c : files.Cases()) {
        SCOPED_TRACE(c.what);
        auto rigOwned = std::make_unique<BrandRig>();
        BrandRig& rig = *rigOwned;
        brand::WriteFile(rig.folder.filePath("Lang/Polish.lng"),
                         "806_1=Not a file: %s\n806_2=Too big: %s > %SIZE%\n");
        ASSERT_TRUE(QDir().mkpath(brand::DataFolder()));
        ASSERT_TRUE(QFile::link(QString::fromStdString(c.path), rig.IniPath()));
        const qint64 size = QFileInfo(QString::fromStdString(c.path)).size();
        rig.brandController->Start();
        rig.app->LoadSettings();
        const std::string path = rig.IniPath().toStdString();
        ASSERT_EQ(rig.presenter->boxes.size(), 1U);
        EXPECT_EQ(rig.presenter->boxes[0].text, c.refusal == TFileRefusal::TooLarge
                                                    ? "Too big: " + path + " > 1 MB"
                                                    : "Not a file: " + path);
        EXPECT_EQ(rig.brandController->GetGasPetrolSwitchKey(), 192);
        EXPECT_EQ(rig.mainWindow->windowState(), Qt::WindowMaximized);
        rig.brandController->SetGasPetrolSwitchKey(112);
        rig.app->SaveSettings();
        QCoreApplication::processEvents();
        EXPECT_EQ(rig.brandController->GetGasPetrolSwitchKey(), 112);
        EXPECT_EQ(QFileInfo(rig.IniPath()).symLinkTarget().toStdString(), c.path);
        EXPECT_EQ(QFileInfo(QString::fromStdString(c.path)).size(), size);
        rigOwned.reset(); // the end of the run
        EXPECT_EQ(QDir(current.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{".lock"});
        QFile lock(current.LockPath());
        ASSERT_TRUE(lock.open(QIODevice::ReadOnly)) << "the old lock file of the current folder is kept";
        EXPECT_EQ(lock.readAll(), CurrentFolderWithOldLock::kLockText);
    }
    EXPECT_FALSE(files.Rescued()) << "the start waited on the pipe";
}

// An ini replaced by a pipe while the program runs is left as it is at the end of the run, and
// the end does not wait on it.
TEST(BrandSettings, AnIniReplacedByAPipeWhileTheProgramRunsIsNotWaitedOnAtTheEnd) {
    BrandRig rig;
    rig.brandController->Start();
    rig.app->LoadSettings();
    rig.app->SaveSettings();
    ASSERT_TRUE(QFileInfo(rig.IniPath()).isFile());
    ASSERT_TRUE(QFile::remove(rig.IniPath()));
    const QByteArray pipe = QFile::encodeName(rig.IniPath());
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    // A broken end blocked on the pipe is freed after ten seconds, and fails the test.
    PipeRescuer rescuer(pipe.toStdString(), {O_WRONLY, O_RDONLY});
    rig.brandController->SetGasPetrolSwitchKey(112);
    rig.mainWindow->setWindowState(Qt::WindowNoState);
    rig.app->SaveSettings();
    QCoreApplication::processEvents();
    rig.StopProgram(); // the end of the run
    rescuer.Stop();
    EXPECT_FALSE(rescuer.Rescued()) << "the end of the run waited on the pipe";
    struct stat named {};
    ASSERT_EQ(::lstat(pipe.constData(), &named), 0);
    EXPECT_TRUE(S_ISFIFO(named.st_mode));
}

TEST(BrandSettings, DataFolderAndDefaultLanguageOfTheEdition) {
    BrandRig rig;
    EXPECT_EQ(rig.brandController->GetDataFolder(), (brand::DataFolder() + "/").toStdString());
    EXPECT_TRUE(QDir(brand::DataFolder()).exists());
    EXPECT_EQ(rig.brandController->GetDefaultLanguageFile(), rig.LangFile("Polish.lng"));
    EXPECT_EQ(rig.brandController->GetSettingsFilePath(), rig.IniPath().toStdString());
}

mode_t ModeOf(const QString& path) {
    struct stat named {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &named), 0) << path.toStdString();
    return named.st_mode & 07777;
}

// Under a umask that lets the group write, the folders the program makes for its data and the
// ini it writes are the user's alone, so a link the user then puts at the ini's name, to
// settings kept in a folder of the user's own, is followed. The program's own data folder
// made by an earlier run under a wider umask is made the user's alone too.
TEST(BrandSettings, TheDataFoldersMadeAndTheIniWrittenAreTheUsersAloneWhateverTheUmask) {
    const struct {
        const char* what;
        std::optional<mode_t> folderBefore; // the data folder's bits when it was there already
        bool linkFollowed;
    } cases[] = {
        {"data folders the program makes", std::nullopt, true},
        {"a data folder there already, for the user alone", 0700, true},
        {"a data folder an earlier run made that the group may write", 0775, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BrandRig rig;
        const ScopedUmask mask(002);
        const QString share = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (c.folderBefore) {
            ASSERT_TRUE(QDir().mkpath(brand::DataFolder()));
            ASSERT_EQ(::chmod(QFile::encodeName(brand::DataFolder()).constData(), *c.folderBefore), 0);
        }
        rig.brandController->Start();
        rig.app->LoadSettings();
        rig.mainWindow->setWindowState(Qt::WindowNoState);
        rig.app->SaveSettings();
        EXPECT_EQ(ModeOf(brand::DataFolder()), 0700u) << "the program's own folder is the user's alone";
        if (!c.folderBefore) {
            for (QString made = share; made != rig.home.path(); made = QFileInfo(made).path()) {
                EXPECT_EQ(ModeOf(made), 0700u) << made.toStdString();
            }
        }
        EXPECT_EQ(ModeOf(rig.IniPath()), 0600u);

        // The technician keeps the settings in a folder of their own and links them in.
        const QString mine = rig.home.filePath("mine");
        ASSERT_TRUE(QDir().mkdir(mine));
        ASSERT_EQ(::chmod(QFile::encodeName(mine).constData(), 0700), 0);
        ASSERT_TRUE(QFile::rename(rig.IniPath(), mine + "/zemo.ini"));
        ASSERT_TRUE(QFile::link(mine + "/zemo.ini", rig.IniPath()));
        rig.StopProgram();
        rig.StartProgram();
        rig.brandController->Start();
        rig.app->LoadSettings();
        EXPECT_EQ(rig.mainWindow->windowState(), c.linkFollowed ? Qt::WindowNoState : Qt::WindowMaximized);
        rig.mainWindow->setWindowState(Qt::WindowMinimized);
        rig.app->SaveSettings();
        EXPECT_TRUE(QFileInfo(rig.IniPath()).isSymLink());
        EXPECT_EQ(QSettings(mine + "/zemo.ini", QSettings::IniFormat).value("Main/WindowState").toInt(),
                  c.linkFollowed ? 1 : 0);
    }
}

// A technician who keeps the program's data folder elsewhere and links it in keeps the settings
// and the update records there: the folder linked to is the data folder, the user's alone.
TEST(BrandSettings, ADataFolderLinkedInByTheUserIsTheDataFolder) {
    BrandRig rig;
    const QString elsewhere = rig.home.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkdir(elsewhere));
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0755), 0);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(brand::DataFolder()).path()));
    ASSERT_TRUE(QFile::link(elsewhere, brand::DataFolder()));
    EXPECT_EQ(QString::fromStdString(rig.brandController->GetDataFolder()), brand::DataFolder() + "/");
    rig.brandController->Start();
    rig.app->LoadSettings();
    rig.mainWindow->setWindowState(Qt::WindowNoState);
    rig.app->SaveSettings();
    const QSettings kept(elsewhere + "/" + QFileInfo(rig.IniPath()).fileName(), QSettings::IniFormat);
    ASSERT_TRUE(kept.contains("Main/WindowState")) << "the settings are not in the folder linked to";
    EXPECT_EQ(kept.value("Main/WindowState").toInt(), 0);
    EXPECT_TRUE(QFileInfo(brand::DataFolder()).isSymLink()) << "the link stays a link";
    EXPECT_EQ(ModeOf(elsewhere), 0700u);
}

// ---------------------------------------------------------------------------------------------
// Texts and character sets

TEST(BrandTexts, TranslateAnswersForEveryStateOfTheLanguage) {
    {
        BrandRig rig;
        EXPECT_EQ(Translate("801"), "801 -Err in transl.");
        rig.app->SetLanguageFile(rig.LangFile("Polish.lng"));
        EXPECT_EQ(Translate("801"), "Brak połączenia");
        EXPECT_EQ(Translate("999"), "999= -Err in transl.");
        rig.app.reset();
        EXPECT_EQ(Translate("801"), "err");
    }
}

TEST(BrandTexts, QtsOwnTextsFollowTheProgramsLanguage) {
    // The buttons of every question box, as Qt names them.
    const auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes").toStdString(); };
    BrandRig rig;
    const struct {
        const char* file;
        const char* yes;
    } steps[] = {{"Polish.lng", "&Tak"}, {"English.lng", "&Yes"}, {"Polish.lng", "&Tak"}};
    for (const auto& step : steps) {
        rig.app->SetLanguageFile(rig.LangFile(step.file));
        EXPECT_EQ(yes(), step.yes) << step.file;
    }
    rig.app.reset();
    EXPECT_EQ(TQtTranslations::QtLanguageOf("/x/Lang/Russian.lng"), "ru");
    EXPECT_EQ(TQtTranslations::QtLanguageOf("/x/Lang/English.lng"), "");
    EXPECT_EQ(TQtTranslations::QtLanguageOf("/x/Lang/Klingon.lng"), "");
}

TEST(BrandTexts, CharacterSetFollowsTheFirstLanguageNamed) {
    const struct {
        const char* file;
        int charset;
    } cases[] = {
        {"/p/Lang/Polish.lng", 238},
        {"/p/Lang/English.lng", 0},
        {"/p/Lang/lietuviu LT.lng", 186},
        {"/p/Lang/Latvian.lng", 186},
        {"/p/Lang/Russian.lng", 204},
        {"/p/Lang/Greek.lng", 161},
        {"/p/Lang/Chinese.lng", 134},
        {"/p/Lang/lietuviu LT.lng Latvian.lng", 186},
        {"/p/Lang/Czech.lng/Greek.lng", 238},
        {"/p/Lang/polish.lng", 1},
        {"/p/Lang/Suomi.lng", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TKontrolerAplikacjiMarkiOgolny::CharsetOfLanguageFile(c.file), c.charset) << c.file;
    }
}

// ---------------------------------------------------------------------------------------------
// Closing the main window

TEST(BrandClose, RequestListThenClosingListThenOneBlockedClose) {
    BrandRig rig;
    rig.brandController->Start();
    struct Recorder {
        std::vector<std::string>* log;
        void Request(void*) { log->push_back("close request"); }
        void Closing(void*) { log->push_back("application closing"); }
    } recorder{&rig.log};
    rig.brandController->OnCloseRequest.Add(&recorder, &Recorder::Request);
    rig.app->OnApplicationClosing.Add(&recorder, &Recorder::Closing);
    rig.mainWindow->show();

    rig.brandController->BlockNextClose();
    EXPECT_FALSE(rig.mainWindow->close());
    EXPECT_TRUE(rig.mainWindow->isVisible());
    EXPECT_TRUE(rig.mainWindow->close());
    EXPECT_FALSE(rig.mainWindow->isVisible());
    EXPECT_EQ(rig.log, (std::vector<std::string>{"close request", "application closing", "close request",
                                                 "application closing"}));
}

// ---------------------------------------------------------------------------------------------
// Fan-outs

TEST(BrandFanOuts, VisitTheExistingWindowsInTheirOrder) {
    BrandRig rig;
    // A few windows exist; all others are absent and skipped.
    RecordedWindow tab("TFrameTabParametryZemo", rig.log);
    RecordedWindow search("TFormAutoSearch", rig.log);
    RecordedWindow about("TFormAboutBox", rig.log);
    RecordedWindow errors("TFormBledyOBD", rig.log);
    RecordedWindow languageMenu("TGuiLanguageMenu", rig.log);
    RecordedWindow options("TFormOpcjeProgramu", rig.log);
    RecordedWindow scopeSearch("TFormOscyloskopSearch", rig.log);

    const struct {
        const char* operation;
        std::vector<std::string> expected;
    } cases[] = {
        {"bind",
         {"bind TGuiLanguageMenu", "bind TFormAboutBox", "bind TFormAutoSearch", "bind TFormBledyOBD",
          "bind TFormOpcjeProgramu", "bind TFormOscyloskopSearch", "bind TFormMain",
          "bind TFrameTabParametryZemo"}},
        {"refresh",
         {"refresh TFormAboutBox", "refresh TFormBledyOBD", "refresh TFormMain", "refresh TFormOpcjeProgramu",
          "refresh TFrameTabParametryZemo"}},
        {"language",
         {"language TFormAboutBox", "language TFormAutoSearch", "language TFormMain",
          "language TFormOscyloskopSearch", "language TFrameTabParametryZemo"}},
    };
    for (const auto& c : cases) {
        rig.log.clear();
        const std::string operation = c.operation;
        if (operation == "bind") {
            rig.brandController->SetVirtualVark(nullptr, TBindReason::Controller);
        } else if (operation == "refresh") {
            rig.brandController->Process();
        } else {
            rig.brandController->SetLanguageFile(rig.LangFile("English.lng"));
        }
        EXPECT_EQ(rig.log, c.expected) << c.operation;
    }
}

// A window of the refresh order, hidden, that rests until shown or keeps working unseen.
class UnseenWindow final : public TProgramWindowShell {
public:
    UnseenWindow(const char* name, bool canRestUntilShown)
        : TProgramWindowShell(name, TKind::Form, nullptr), canRestUntilShown_(canRestUntilShown) {}
    mutable int asked = 0;
    int works = 0;

protected:
    [[nodiscard]] bool CanRestUntilShown() const override {
        ++asked;
        return canRestUntilShown_;
    }
    void ProcessWindow() override { ++works; }

private:
    bool canRestUntilShown_;
};

TEST(BrandFanOuts, AWindowRestingUntilShownIsNotTouchedUntilAWindowIsShown) {
    BrandRig rig;
    UnseenWindow about("TFormAboutBox", true);
    UnseenWindow options("TFormOpcjeProgramu", false);
    rig.brandController->Process();
    EXPECT_EQ(about.works, 0);
    EXPECT_EQ(options.works, 1);
    int asked = about.asked;
    EXPECT_GT(asked, 0);
    for (int i = 0; i < 3; ++i) {
        rig.brandController->Process();
    }
    EXPECT_EQ(about.asked, asked) << "asleep, it is left out";
    EXPECT_EQ(options.works, 4) << "the other works on";

    // Another window shown: the sleeper is asked again on the next tick, and sleeps on.
    options.show();
    rig.brandController->Process();
    EXPECT_GT(about.asked, asked);
    EXPECT_EQ(about.works, 0);

    // Shown itself, it works; hidden again, it falls asleep after one more look.
    about.show();
    rig.brandController->Process();
    EXPECT_EQ(about.works, 1);
    about.hide();
    rig.brandController->Process();
    asked = about.asked;
    rig.brandController->Process();
    EXPECT_EQ(about.asked, asked);
    EXPECT_EQ(about.works, 1);

    // A new window under the name is looked at whatever the old one did.
    std::optional<UnseenWindow> other;
    other.emplace("TFormAboutBox", false);
    rig.brandController->Process();
    EXPECT_EQ(other->works, 1);
}

// What can end a window's rest in the refresh: each ends it for the next tick.
struct THappening {
    const char* what;
    std::function<void()> happen;
};

// What a bound control does when it looks its parameter up.
struct LookingUpControl : TIlxVarkBinding {
    using TIlxVarkBinding::CountLookup;
};

std::vector<THappening> Happenings(QObject& receiver, QWidget& hidden) {
    return {
        {"an event",
         [&receiver] {
             QEvent event(QEvent::User);
             QCoreApplication::sendEvent(&receiver, &event);
         }},
        {"a counted parameter change", [] { CountParamChange(); }},
        {"a control's lookup", [] { LookingUpControl::CountLookup(); }},
        {"a window shown", [&hidden] { hidden.show(); }},
    };
}

// A hidden window of the refresh order that rests unseen while it has nothing to do.
class IdleWindow final : public TProgramWindowShell {
public:
    explicit IdleWindow(const char* name) : TProgramWindowShell(name, TKind::Form, nullptr) {}
    mutable int asked = 0;

protected:
    [[nodiscard]] bool CanRestUnseen() const override {
        ++asked;
        return true;
    }
};

TEST(BrandFanOuts, AWindowRestingUnseenIsAskedAgainOnlyOnceSomethingHappened) {
    BrandRig rig;
    IdleWindow errors("TFormBledyOBD");
    UnseenWindow options("TFormOpcjeProgramu", false);
    rig.brandController->Process();
    ASSERT_EQ(errors.asked, 1);
    for (int i = 0; i < 3; ++i) {
        rig.brandController->Process();
    }
    EXPECT_EQ(errors.asked, 1) << "nothing happened: it is left out";
    EXPECT_EQ(options.works, 4) << "a window with work works on";

    QObject receiver;
    for (const THappening& c : Happenings(receiver, options)) {
        SCOPED_TRACE(c.what);
        const int asked = errors.asked;
        c.happen();
        rig.brandController->Process();
        EXPECT_EQ(errors.asked, asked + 1) << "asked again on the next tick";
        rig.brandController->Process();
        EXPECT_EQ(errors.asked, asked + 1) << "and left out again";
    }
}

// A window of the refresh order that can be seen and, once refreshed, has nothing to do
// until something happens.
class SeenIdleWindow final : public TProgramWindowShell {
public:
    explicit SeenIdleWindow(const char* name) : TProgramWindowShell(name, TKind::Form, nullptr) { show(); }
    int works = 0;

protected:
    [[nodiscard]] bool CanRestSeen() const override { return true; }
    void ProcessWindow() override { ++works; }
};

TEST(BrandFanOuts, ASeenWindowAtRestIsRefreshedUntilTwoTicksFoundNothingNew) {
    BrandRig rig;
    SeenIdleWindow errors("TFormBledyOBD");
    UnseenWindow options("TFormOpcjeProgramu", false);
    ASSERT_TRUE(errors.isVisible());
    for (int i = 0; i < 5; ++i) {
        rig.brandController->Process();
    }
    const int settled = errors.works;
    for (int i = 0; i < 3; ++i) {
        rig.brandController->Process();
    }
    EXPECT_EQ(errors.works, settled) << "nothing happened: it is left out";
    EXPECT_EQ(options.works, 8) << "a window with work works on";

    QObject receiver;
    UnseenWindow shown("TFormAboutBox", false);
    for (const THappening& c : Happenings(receiver, shown)) {
        SCOPED_TRACE(c.what);
        const int works = errors.works;
        c.happen();
        rig.brandController->Process();
        EXPECT_EQ(errors.works, works + 1) << "refreshed on the next tick";
        rig.brandController->Process();
        EXPECT_EQ(errors.works, works + 2) << "and on the one after, which sees what the first tick did";
        rig.brandController->Process();
        EXPECT_EQ(errors.works, works + 2) << "then left out again";
    }
    errors.hide();
    rig.brandController->Process();
    const int hidden = errors.works;
    rig.brandController->Process();
    EXPECT_EQ(errors.works, hidden + 1) << "hidden, it no longer rests: it works on every tick";
}

// A hidden window of the refresh order that rests also once shown.
class QuietWindow final : public TProgramWindowShell {
public:
    explicit QuietWindow(const char* name) : TProgramWindowShell(name, TKind::Form, nullptr) {}

protected:
    [[nodiscard]] bool CanRestUnseen() const override { return true; }
    [[nodiscard]] bool CanRestSeen() const override { return true; }
};

// The tick's timer may rest once the refresh left every window resting and nothing has
// happened since: a window that rests where it can be seen was refreshed once more after the
// last tick with news, one that rests unseen was asked.
TEST(BrandFanOuts, TheWindowsRestOnlyWhileEveryWindowRestsAndNothingHappenedSinceTheRefresh) {
    BrandRig rig;
    SeenIdleWindow errors("TFormBledyOBD");
    IdleWindow obd("TFormAktualizacjaAdapteraOBD");
    for (int i = 0; i < 5; ++i) {
        rig.brandController->Process();
        EXPECT_FALSE(rig.brandController->AreWindowsAtRest())
            << "the rig's main window works on every tick, tick " << i;
    }
    // The windows of the order that the program lacks do not keep the rest away.
    rig.main.reset();
    rig.brandController->Process();
    EXPECT_FALSE(rig.brandController->AreWindowsAtRest()) << "windows went: the tick had news";
    rig.brandController->Process();
    EXPECT_TRUE(rig.brandController->AreWindowsAtRest());

    QObject receiver;
    QuietWindow shown("TFormAboutBox");
    for (int i = 0; i < 2; ++i) {
        rig.brandController->Process();
    }
    ASSERT_TRUE(rig.brandController->AreWindowsAtRest());
    for (const THappening& c : Happenings(receiver, shown)) {
        SCOPED_TRACE(c.what);
        const int works = errors.works;
        c.happen();
        EXPECT_FALSE(rig.brandController->AreWindowsAtRest()) << "at once, before any refresh";
        rig.brandController->Process();
        EXPECT_FALSE(rig.brandController->AreWindowsAtRest()) << "the refresh after the news";
        rig.brandController->Process();
        EXPECT_TRUE(rig.brandController->AreWindowsAtRest()) << "a quiet refresh after it";
        EXPECT_EQ(errors.works, works + 2) << "the seen window saw both";
    }
}

TEST(BrandFanOuts, ServiceIntervalIsOfferedWithKey820) {
    BrandRig rig;
    rig.app->SetLanguageFile(rig.LangFile("Polish.lng"));
    rig.presenter->Answer(7); // IDNO
    rig.brandController->OfferServiceIntervalSetting();
    ASSERT_EQ(rig.presenter->boxes.size(), 1u);
    EXPECT_EQ(rig.presenter->boxes[0].text, "820= -Err in transl.");
}

// A window whose bind fails with a text, as a window does whose model it cannot serve.
class RefusingWindow final : public TProgramWindow {
public:
    RefusingWindow(std::string name, std::string failure, std::vector<std::string>& log)
        : name_(std::move(name)), failure_(std::move(failure)), log_(log) {
        RegisterProgramWindow(name_, this);
    }
    ~RefusingWindow() override { UnregisterProgramWindow(name_, this); }
    RefusingWindow(const RefusingWindow&) = delete;
    RefusingWindow& operator=(const RefusingWindow&) = delete;

    void SetVirtualVark(const std::shared_ptr<TAVirtualVark>& /*model*/, TBindReason /*reason*/) override {
        log_.push_back("refused " + name_);
        throw std::runtime_error(failure_);
    }

private:
    std::string name_;
    std::string failure_;
    std::vector<std::string>& log_;
};

TEST(BrandFanOuts, AWindowThatRefusesTheModelIsShownOnceAndTheOthersAreStillBound) {
    BrandRig rig;
    RefusingWindow info("TFormInfoOSter", "error! TFormInfoOSter", rig.log);
    RefusingWindow warning("TFormOstrzezenieNieuprawnienia", "error! TFormOstrzezenieNieuprawnienia",
                           rig.log);
    RefusingWindow sameAgain("TFormRamkaZamrozona", "error! TFormInfoOSter", rig.log);
    RecordedWindow errors("TFrameBledy", rig.log);
    RefusingWindow tab("TFrameTabParametryZemo", "error! TFrameTabParametryZemo", rig.log);
    rig.log.clear();

    rig.brandController->SetVirtualVark(nullptr, TBindReason::Controller);
    EXPECT_EQ(rig.log,
              (std::vector<std::string>{"refused TFormInfoOSter", "refused TFormOstrzezenieNieuprawnienia",
                                        "refused TFormRamkaZamrozona", "bind TFrameBledy", "bind TFormMain",
                                        "refused TFrameTabParametryZemo"}));
    std::vector<std::string> shown;
    for (const auto& box : rig.presenter->boxes) {
        shown.push_back(box.text);
    }
    EXPECT_EQ(shown,
              (std::vector<std::string>{"error! TFormInfoOSter", "error! TFormOstrzezenieNieuprawnienia",
                                        "error! TFrameTabParametryZemo"}));
}

// Asked on every tick, a window by name is looked up again only when windows come or go, and
// then follows whichever window holds the name.
TEST(ProgramWindowByName, FollowsTheWindowThatHoldsTheNameAsWindowsComeAndGo) {
    struct TWindow : TProgramWindow {};
    const std::string name = "TWindowAskedOnEveryTick";
    TProgramWindowByName byName(name);
    EXPECT_EQ(byName.Get(), nullptr);
    TWindow first;
    TWindow second;
    RegisterProgramWindow(name, &first);
    EXPECT_EQ(byName.Get(), &first);
    EXPECT_EQ(byName.Get(), &first);
    UnregisterProgramWindow(name, &first);
    EXPECT_EQ(byName.Get(), nullptr);
    RegisterProgramWindow(name, &second);
    EXPECT_EQ(byName.Get(), &second);
    UnregisterProgramWindow(name, &second);
    EXPECT_EQ(byName.Get(), nullptr);
}

} // namespace
