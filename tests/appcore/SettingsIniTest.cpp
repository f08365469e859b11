// The settings ini file: read once, kept in memory, written through a new file renamed over the
// old one in the form QSettings reads; a file's permission bits and a link of the user's own to
// it survive a save; a name refused at the start is never touched, nor is anything beside it or
// in the current folder. No scratch folder is needed and no file stands behind the keys; a save
// changes only the keys the run changed; a save cut short leaves nothing for ever; a link
// someone else could have put at the name is not followed.

#include "CurrentFolderWithOldLock.h"
#include "PipeRescuer.h"
#include "TSerializacjaDanych.h"
#include "TSettingsIni.h"
#include "UnreadableFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::int64_t kMaxIni = 1024 * 1024;

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t ModeOf(const QString& path) {
    struct stat named {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &named), 0);
    return named.st_mode;
}

/// The names in a folder, hidden ones included.
QStringList Names(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

TEST(SettingsIni, KeysSurviveASaveInTheFormQSettingsReads) {
    QTemporaryDir folder;
    const QString path = folder.filePath("Settings 2.5.0.1.ini");
    {
        QSettings written(path, QSettings::IniFormat);
        written.setValue("Main/Language", "/opt/zemo/Polski, nowy.lng");
        written.setValue("Main/WindowState", 2);
        written.setValue("TGuiPortMenu/Ports", QStringList{"/dev/ttyUSB0", "/dev/ttyS1"});
        written.setValue("TFormMain/Tekst", QString::fromUtf8("Brak połączenia; \"cudzysłów\" = tak"));
        written.setValue("TopLevel", true);
    }
    {
        TSettingsIni ini(path.toStdString(), kMaxIni);
        ASSERT_EQ(ini.Refusal(), TFileRefusal::None);
        EXPECT_EQ(ini.Settings().value("Main/Language").toString(), "/opt/zemo/Polski, nowy.lng");
        EXPECT_EQ(ini.Settings().value("TGuiPortMenu/Ports").toStringList(),
                  (QStringList{"/dev/ttyUSB0", "/dev/ttyS1"}));
        ini.Settings().setValue("ProgramOptions/GasPetrolSwitchKey", 112);
        QCoreApplication::processEvents();
        EXPECT_EQ(ReadFile(path).indexOf("GasPetrolSwitchKey"), -1) << "nothing is written before a save";
        std::string error;
        ASSERT_TRUE(ini.Save(error)) << error;
    }
    const QSettings read(path, QSettings::IniFormat);
    EXPECT_EQ(read.status(), QSettings::NoError);
    EXPECT_EQ(read.value("Main/Language").toString(), "/opt/zemo/Polski, nowy.lng");
    EXPECT_EQ(read.value("Main/WindowState").toInt(), 2);
    EXPECT_EQ(read.value("TGuiPortMenu/Ports").toStringList(), (QStringList{"/dev/ttyUSB0", "/dev/ttyS1"}));
    EXPECT_EQ(read.value("TFormMain/Tekst").toString(),
              QString::fromUtf8("Brak połączenia; \"cudzysłów\" = tak"));
    EXPECT_TRUE(read.value("TopLevel").toBool());
    EXPECT_EQ(read.value("ProgramOptions/GasPetrolSwitchKey").toInt(), 112);
    EXPECT_EQ(Names(folder.path()), QStringList{"Settings 2.5.0.1.ini"})
        << "no temporary or lock file is left";
}

TEST(SettingsIni, ASaveKeepsTheFilesPermissionBitsAndALinkToIt) {
    QTemporaryDir folder;
    QDir(folder.path()).mkpath("real");
    const QString real = folder.filePath("real/shared.ini");
    const QString link = folder.filePath("Settings.ini");
    WriteFile(real, "[Main]\nWindowState=0\n");
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(real, link));

    TSettingsIni ini(link.toStdString(), kMaxIni);
    ASSERT_EQ(ini.Refusal(), TFileRefusal::None);
    EXPECT_EQ(ini.Settings().value("Main/WindowState").toInt(), 0);
    ini.Settings().setValue("Main/WindowState", 1);
    std::string error;
    ASSERT_TRUE(ini.Save(error)) << error;

    EXPECT_TRUE(S_ISLNK(ModeOf(link))) << "the link stays a link";
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
    EXPECT_EQ(ModeOf(real) & 07777, 0640u);
    EXPECT_EQ(QSettings(real, QSettings::IniFormat).value("Main/WindowState").toInt(), 1);
    EXPECT_EQ(Names(folder.filePath("real")), QStringList{"shared.ini"});
}

TEST(SettingsIni, AMissingFileIsMadeByTheFirstSave) {
    QTemporaryDir folder;
    const QString path = folder.filePath("Settings.ini");
    TSettingsIni ini(path.toStdString(), kMaxIni);
    EXPECT_EQ(ini.Refusal(), TFileRefusal::None);
    EXPECT_FALSE(ini.IsMemoryOnly());
    ini.Settings().setValue("Main/WindowState", 0);
    std::string error;
    ASSERT_TRUE(ini.Save(error)) << error;
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("Main/WindowState").toInt(), 0);
}

// A refused ini keeps its settings in memory: neither the name, nor its folder, nor the
// current folder gets a file, and an old lock file in the current folder is left alone.
TEST(SettingsIni, ARefusedFileKeepsTheSettingsInMemoryAndTouchesNoFile) {
    UnreadableFiles files(kMaxIni, ".ini");
    CurrentFolderWithOldLock current;
    ASSERT_NO_FATAL_FAILURE(current.Enter());

    for (const UnreadableFiles::Case& c : files.Cases()) {
        SCOPED_TRACE(c.what);
        const QString folder = QFileInfo(QString::fromStdString(c.path)).absolutePath();
        const QStringList namesBefore = Names(folder);
        const mode_t mode = ModeOf(QString::fromStdString(c.path));
        {
            TSettingsIni ini(c.path, kMaxIni);
            EXPECT_EQ(ini.Refusal(), c.refusal);
            EXPECT_TRUE(ini.IsMemoryOnly());
            ini.Settings().setValue("ProgramOptions/GasPetrolSwitchKey", 112);
            QCoreApplication::processEvents();
            EXPECT_EQ(ini.Settings().value("ProgramOptions/GasPetrolSwitchKey").toInt(), 112);
            std::string error;
            EXPECT_TRUE(ini.Save(error)) << error;
            EXPECT_EQ(ini.Settings().value("ProgramOptions/GasPetrolSwitchKey").toInt(), 112)
                << "kept for the rest of the run";
        }
        EXPECT_EQ(Names(folder), namesBefore);
        EXPECT_EQ(ModeOf(QString::fromStdString(c.path)), mode);
        EXPECT_EQ(Names(current.Path()), QStringList{".lock"});
        EXPECT_EQ(ReadFile(current.LockPath()), CurrentFolderWithOldLock::kLockText);
    }
    EXPECT_FALSE(files.Rescued());
}

// A pipe put in the ini's place while the program runs is not written to, and the save does
// not wait on it.
TEST(SettingsIni, APipePutInTheFilesPlaceIsLeftAloneAndNotWaitedOn) {
    QTemporaryDir folder;
    const QString path = folder.filePath("Settings.ini");
    WriteFile(path, "[Main]\nWindowState=0\n");
    TSettingsIni ini(path.toStdString(), kMaxIni);
    ASSERT_EQ(ini.Refusal(), TFileRefusal::None);
    ASSERT_TRUE(QFile::remove(path));
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
    // A broken save blocked on the pipe is freed after ten seconds, and fails the test.
    PipeRescuer rescuer(name.toStdString(), {O_WRONLY, O_RDONLY});
    ini.Settings().setValue("Main/WindowState", 1);
    QCoreApplication::processEvents();
    std::string error;
    EXPECT_FALSE(ini.Save(error));
    EXPECT_NE(error.find("no regular file"), std::string::npos) << error;
    rescuer.Stop();
    EXPECT_FALSE(rescuer.Rescued()) << "the save waited on the pipe";
    EXPECT_TRUE(S_ISFIFO(ModeOf(path)));
    EXPECT_EQ(Names(folder.path()), QStringList{"Settings.ini"});
}

// ---------------------------------------------------------------------------------------------
// Without scratch folders or files behind the keys

constexpr uid_t kOtherUser = 65534;

/// Runs the check in a child process with mounts of its own, where it may hide or fill the
/// system's folders without touching them; its text is empty when it passed. Nothing when the
/// system gives no process mounts of its own (not root, no namespaces).
std::optional<std::string> InOwnMounts(const std::function<std::string()>& check) {
    int out[2];
    if (::pipe(out) != 0) {
        return "no pipe";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        std::string result = "\x01";
        if (::unshare(CLONE_NEWNS) == 0 &&
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0) {
            result = check();
        }
        (void)!::write(out[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(out[1]);
    std::string result;
    char chunk[256];
    pollfd watch{out[0], POLLIN, 0};
    // A check that hangs fails instead of holding the test.
    while (::poll(&watch, 1, 20000) > 0) {
        const ssize_t n = ::read(out[0], chunk, sizeof chunk);
        if (n <= 0) {
            break;
        }
        result.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == 0) {
        ::kill(child, SIGKILL);
        (void)::waitpid(child, &status, 0);
        return "the check did not end";
    }
    if (result == "\x01") {
        return std::nullopt;
    }
    return result;
}

/// The ini read, a key changed and saved: empty when all went as it should.
std::string ReadChangeAndSave(const QString& path) {
    TSettingsIni ini(path.toStdString(), kMaxIni);
    if (ini.Refusal() != TFileRefusal::None || ini.IsMemoryOnly()) {
        return "the file was refused";
    }
    if (ini.Settings().value("Main/WindowState").toInt() != 0) {
        return "the file was not read";
    }
    ini.Settings().setValue("Main/WindowState", 1);
    std::string error;
    if (!ini.Save(error)) {
        return "not saved: " + error;
    }
    return ReadFile(path) == "[Main]\nWindowState=1\n" ? std::string() : "saved wrongly";
}

class ScopedTemporaryFolder {
public:
    explicit ScopedTemporaryFolder(const QByteArray& folder) : before_(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", folder);
    }
    ~ScopedTemporaryFolder() { qputenv("TMPDIR", before_); }
    ScopedTemporaryFolder(const ScopedTemporaryFolder&) = delete;
    ScopedTemporaryFolder& operator=(const ScopedTemporaryFolder&) = delete;

private:
    QByteArray before_;
};

TEST(SettingsIni, NeedsNoTemporaryFolder) {
    QTemporaryDir folder;
    const QString path = folder.filePath("Settings 2.5.0.1.ini");
    const QString notAFolder = folder.filePath("file");
    WriteFile(notAFolder, "x");
    ASSERT_TRUE(QDir(folder.path()).mkdir("full"));
    const QByteArray full = QFile::encodeName(folder.filePath("full"));
    // Where the folder is missing, Qt falls back on "/", which only root may write.
    const struct {
        const char* what;
        QByteArray temporaryFolder;
        bool fill;
        bool noneCanBeMade;
    } cases[] = {
        {"a folder that does not exist", QFile::encodeName(folder.filePath("missing")), false,
         ::geteuid() != 0},
        {"a file in the folder's place", QFile::encodeName(notAFolder), false, true},
        {"a full folder", full, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path, "[Main]\nWindowState=0\n");
        const auto check = [&]() -> std::string {
            const ScopedTemporaryFolder temporary(c.temporaryFolder);
            if (QTemporaryDir probe; c.noneCanBeMade && probe.isValid()) {
                return "a temporary folder could be made there after all";
            }
            return ReadChangeAndSave(path);
        };
        if (!c.fill) {
            EXPECT_EQ(check(), "");
            continue;
        }
        const std::optional<std::string> result = InOwnMounts([&]() -> std::string {
            if (::mount("zemo-full", full.constData(), "tmpfs", 0, "size=16k,nr_inodes=4") != 0) {
                return "no small file system";
            }
            for (int k = 0;; ++k) {
                const int fd =
                    ::open((full + "/filler" + QByteArray::number(k)).constData(), O_WRONLY | O_CREAT, 0600);
                if (fd < 0) {
                    break;
                }
                const std::string block(4096, 'x');
                while (::write(fd, block.data(), block.size()) > 0) {
                }
                ::close(fd);
            }
            return check();
        });
        if (!result) {
            GTEST_SKIP() << "no mounts of the test's own here";
        }
        EXPECT_EQ(*result, "");
    }
}

TEST(SettingsIni, NoFileStandsBehindTheKeysEvenWhereTheNullDeviceIsMissing) {
    QTemporaryDir folder;
    const QString read = folder.filePath("read.ini");
    WriteFile(read, "[Main]\nWindowState=0\n");
    const struct {
        const char* what;
        QString path;
    } cases[] = {
        {"a file that is read", read},
        {"no file yet", folder.filePath("missing.ini")},
        {"a name refused", folder.path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<std::string> result = InOwnMounts([&]() -> std::string {
            // A bare container: nothing in /dev.
            if (::mount("zemo-dev", "/dev", "tmpfs", 0, "size=16k") != 0) {
                return "/dev could not be hidden";
            }
            {
                TSettingsIni ini(c.path.toStdString(), kMaxIni);
                ini.Settings().setValue("ProgramOptions/GasPetrolSwitchKey", 112);
                QCoreApplication::processEvents();
                std::string error;
                (void)ini.Save(error);
                if (ini.Settings().value("ProgramOptions/GasPetrolSwitchKey").toInt() != 112) {
                    return "the key was lost";
                }
            }
            QCoreApplication::processEvents();
            const QStringList made = Names("/dev");
            return made.isEmpty() ? std::string() : "/dev now holds " + made.join(", ").toStdString();
        });
        if (!result) {
            GTEST_SKIP() << "no mounts of the test's own here";
        }
        EXPECT_EQ(*result, "");
    }
}

// ---------------------------------------------------------------------------------------------
// Keys written by hand while the program runs

TEST(SettingsIni, ASaveChangesOnlyTheKeysTheRunChanged) {
    const QByteArray atStart =
        "[Main]\nLanguage=Polish.lng\nWindowState=2\n\n[Port]\nAutoSearch=true\nCOM_Name=ttyS0\n";
    const struct {
        const char* what;
        QByteArray byHand; // the file as a technician left it while the program ran
        std::function<void(TCustomIniFile&)> run;
        QByteArray saved;
    } cases[] = {
        {"a key added by hand to a section the run writes",
         "[Main]\nLanguage=Polish.lng\nWindowState=2\nMine=1\n\n[Port]\nAutoSearch=true\nCOM_Name=ttyS0\n",
         [](TCustomIniFile& ini) { ini.setValue("Main/WindowState", 0); },
         "[Main]\nLanguage=Polish.lng\nMine=1\nWindowState=0\n\n[Port]\nAutoSearch=true\nCOM_Name=ttyS0\n"},
        {"a section added by hand", atStart + "\n[Workshop]\nName=\"Kowalski, Gdynia\"\n",
         [](TCustomIniFile& ini) { ini.setValue("Port/COM_Name", "ttyUSB0"); },
         "[Main]\nLanguage=Polish.lng\nWindowState=2\n\n[Port]\nAutoSearch=true\nCOM_Name=ttyUSB0\n\n"
         "[Workshop]\nName=\"Kowalski, Gdynia\"\n"},
        {"a key changed by hand that the run left, though it wrote it again",
         "[Main]\nLanguage=English.lng\nWindowState=2\n\n[Port]\nAutoSearch=true\nCOM_Name=ttyS0\n",
         [](TCustomIniFile& ini) {
             ini.setValue("Main/Language", "Polish.lng");
             ini.setValue("Main/WindowState", 1);
         },
         "[Main]\nLanguage=English.lng\nWindowState=1\n\n[Port]\nAutoSearch=true\nCOM_Name=ttyS0\n"},
        {"a key changed by hand and by the run",
         "[Main]\nLanguage=English.lng\nWindowState=2\n\n[Port]\nAutoSearch=true\nCOM_Name=ttyS0\n",
         [](TCustomIniFile& ini) { ini.setValue("Main/Language", "Deutsch.lng"); },
         "[Main]\nLanguage=Deutsch.lng\nWindowState=2\n\n[Port]\nAutoSearch=true\nCOM_Name=ttyS0\n"},
        {"a key removed by hand that the run left",
         "[Main]\nLanguage=Polish.lng\n\n[Port]\nAutoSearch=true\nCOM_Name=ttyS0\n",
         [](TCustomIniFile& ini) { ini.setValue("Port/AutoSearch", false); },
         "[Main]\nLanguage=Polish.lng\n\n[Port]\nAutoSearch=false\nCOM_Name=ttyS0\n"},
        {"a key the run removed", atStart + "\n[Workshop]\nName=x\n",
         [](TCustomIniFile& ini) { ini.remove("Port/COM_Name"); },
         "[Main]\nLanguage=Polish.lng\nWindowState=2\n\n[Port]\nAutoSearch=true\n\n[Workshop]\nName=x\n"},
        {"the file removed by hand", QByteArray(),
         [](TCustomIniFile& ini) { ini.setValue("Main/WindowState", 0); },
         "[Main]\nLanguage=Polish.lng\nWindowState=0\n\n[Port]\nAutoSearch=true\nCOM_Name=ttyS0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString path = folder.filePath("Settings.ini");
        WriteFile(path, atStart);
        TSettingsIni ini(path.toStdString(), kMaxIni);
        ASSERT_EQ(ini.Refusal(), TFileRefusal::None);
        if (c.byHand.isEmpty()) {
            ASSERT_TRUE(QFile::remove(path));
        } else {
            WriteFile(path, c.byHand);
        }
        c.run(ini.Settings());
        std::string error;
        ASSERT_TRUE(ini.Save(error)) << error;
        EXPECT_EQ(ReadFile(path), c.saved);

        // A second save of the run starts from what the first one wrote.
        WriteFile(path, ReadFile(path) + "\n[Later]\nKey=1\n");
        ini.Settings().setValue("Main/WindowState", 2);
        ASSERT_TRUE(ini.Save(error)) << error;
        EXPECT_NE(ReadFile(path).indexOf("[Later]\nKey=1\n"), -1);
    }
}

// ---------------------------------------------------------------------------------------------
// What a save cut short leaves

TEST(SettingsIni, TheStartRemovesWhatASaveCutShortLeftAndNothingElse) {
    QTemporaryDir folder;
    const QString name = "Settings 2.5.0.1.ini";
    const QString path = folder.filePath(name);
    WriteFile(path, "[Main]\nWindowState=0\n");
    WriteFile(folder.filePath("elsewhere"), "keep");
    const struct {
        const char* what;
        QString file;
        bool removed;
        std::function<void(const QString&)> make;
    } cases[] = {
        {"a save's own", "." + name + ".0123abcd.tmp", true,
         [](const QString& f) { WriteFile(f, "[Main]\n"); }},
        {"another save's own", "." + name + ".ffffffff.tmp", true,
         [](const QString& f) { WriteFile(f, ""); }},
        {"upper-case digits", "." + name + ".0123ABCD.tmp", false,
         [](const QString& f) { WriteFile(f, ""); }},
        {"seven digits", "." + name + ".0123abc.tmp", false, [](const QString& f) { WriteFile(f, ""); }},
        {"another file's", ".Other.ini.0123abcd.tmp", false, [](const QString& f) { WriteFile(f, ""); }},
        {"no dot in front", name + ".0123abcd.tmp", false, [](const QString& f) { WriteFile(f, ""); }},
        {"a link by that name", "." + name + ".00000001.tmp", false,
         [&](const QString& f) { ASSERT_TRUE(QFile::link(folder.filePath("elsewhere"), f)); }},
        {"a folder by that name", "." + name + ".00000002.tmp", false,
         [](const QString& f) { ASSERT_TRUE(QDir().mkdir(f)); }},
        {"another user's", "." + name + ".00000003.tmp", false,
         [](const QString& f) {
             WriteFile(f, "");
             if (::geteuid() == 0) {
                 ASSERT_EQ(::chown(QFile::encodeName(f).constData(), kOtherUser, kOtherUser), 0);
             }
         }},
    };
    QStringList expectedRemoved;
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(c.make(folder.filePath(c.file)));
        if (c.removed) {
            expectedRemoved.append(folder.filePath(c.file));
        }
    }
    TSettingsIni ini(path.toStdString(), kMaxIni);
    QStringList removed;
    for (const std::string& file : ini.RemoveStaleSaves()) {
        removed.append(QString::fromStdString(file));
    }
    removed.sort();
    expectedRemoved.sort();
    EXPECT_EQ(removed, expectedRemoved);
    for (const auto& c : cases) {
        if (c.removed || std::string(c.what) != "another user's" || ::geteuid() == 0) {
            EXPECT_EQ(QFileInfo::exists(folder.filePath(c.file)) ||
                          QFileInfo(folder.filePath(c.file)).isSymLink(),
                      !c.removed)
                << c.what;
        }
    }
    EXPECT_EQ(ReadFile(folder.filePath("elsewhere")), "keep");
    EXPECT_EQ(ini.Settings().value("Main/WindowState").toInt(), 0);
}

TEST(SettingsIni, TheTemporaryFileOfASaveIsOneTheStartRemoves) {
    QTemporaryDir folder;
    const QString path = folder.filePath("Settings 2.5.0.1.ini");
    WriteFile(path, "[Main]\nWindowState=0\n");
    TSettingsIni ini(path.toStdString(), kMaxIni);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(folder.path()).constData(), IN_CREATE), 0);
    ini.Settings().setValue("Main/WindowState", 1);
    std::string error;
    ASSERT_TRUE(ini.Save(error)) << error;
    std::vector<std::string> made;
    alignas(inotify_event) char events[4096];
    const ssize_t n = ::read(watch, events, sizeof events);
    for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        if (event->len > 0) {
            made.emplace_back(event->name);
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    ::close(watch);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(TSerializacjaDanych::IsTemporaryNameFor(made[0], "Settings 2.5.0.1.ini")) << made[0];
}

// ---------------------------------------------------------------------------------------------
// A link at the ini's name

TEST(SettingsIni, ALinkIsFollowedOnlyWhenNobodyElseCouldHavePutItThere) {
    const bool root = ::geteuid() == 0;
    const struct {
        const char* what;
        mode_t folderMode;    // of the folder the link lies in
        bool linkOfAnother;   // the link belongs to another user
        bool folderOfAnother; // the folder belongs to another user
        bool throughShared;   // the link leads to a second link in a folder others may write
        bool followed;
        const char* reason;
    } cases[] = {
        {"the user's link in the user's folder", 0700, false, false, false, true, ""},
        {"a folder the group may read", 0750, false, false, false, true, ""},
        {"a folder anyone may write", 0777, false, false, false, false, "other users may write"},
        {"a folder the group may write", 0770, false, false, false, false, "other users may write"},
        {"a shared folder with the sticky bit", 01777, false, false, false, false, "other users may write"},
        {"another user's link", 0700, true, false, false, false, "belongs to another user"},
        {"another user's folder", 0755, false, true, false, false, "folder of another user"},
        {"on through a shared folder", 0700, false, false, true, false, "other users may write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if ((c.linkOfAnother || c.folderOfAnother) && !root) {
            continue; // only root gives files to another user
        }
        QTemporaryDir base;
        const QString own = base.filePath("own");
        const QString shared = base.filePath("shared");
        const QString data = base.filePath("data");
        ASSERT_TRUE(QDir().mkdir(own) && QDir().mkdir(shared) && QDir().mkdir(data));
        const QString target = own + "/secret.conf";
        const QByteArray secret = "[Main]\nWindowState=0\n";
        WriteFile(target, secret);
        const QString link = data + "/Settings.ini";
        if (c.throughShared) {
            ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
            ASSERT_TRUE(QFile::link(target, shared + "/planted"));
            ASSERT_TRUE(QFile::link(shared + "/planted", link));
        } else {
            ASSERT_TRUE(QFile::link(target, link));
        }
        if (c.linkOfAnother) {
            ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), kOtherUser, kOtherUser), 0);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), c.folderMode), 0);
        if (c.folderOfAnother) {
            ASSERT_EQ(::chown(QFile::encodeName(data).constData(), kOtherUser, kOtherUser), 0);
        }

        TSettingsIni ini(link.toStdString(), kMaxIni);
        EXPECT_EQ(ini.IsMemoryOnly(), !c.followed);
        EXPECT_EQ(ini.Settings().contains("Main/WindowState"), c.followed)
            << "read only through a link followed";
        EXPECT_NE(ini.LinkRefusal().find(c.reason), std::string::npos) << ini.LinkRefusal();
        ini.Settings().setValue("Main/WindowState", 1);
        std::string error;
        EXPECT_TRUE(ini.Save(error)) << error;
        EXPECT_EQ(ReadFile(target), c.followed ? QByteArray("[Main]\nWindowState=1\n") : secret);
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link is left as it is";
        ASSERT_EQ(::chmod(QFile::encodeName(data).constData(), 0700), 0);
    }
}

TEST(SettingsIni, ALinkPutAtTheNameWhileTheProgramRunsIsNotWrittenThrough) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root gives a link to another user";
    }
    QTemporaryDir base;
    const QString path = base.filePath("Settings.ini");
    WriteFile(path, "[Main]\nWindowState=0\n");
    const QString target = base.filePath("secret.conf");
    const QByteArray secret = "top secret\n";
    WriteFile(target, secret);
    TSettingsIni ini(path.toStdString(), kMaxIni);
    ASSERT_FALSE(ini.IsMemoryOnly());
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link(target, path));
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser), 0);
    ini.Settings().setValue("Main/WindowState", 1);
    std::string error;
    EXPECT_FALSE(ini.Save(error));
    EXPECT_NE(error.find("belongs to another user"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(target), secret);
    EXPECT_TRUE(QFileInfo(path).isSymLink());
}

} // namespace
