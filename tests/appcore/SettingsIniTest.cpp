// The settings ini file: read once, kept in memory, written through a new file renamed over the
// old one in the form QSettings reads; a file's permission bits and a link of the user's own to
// it survive a save; a name refused at the start is never touched, nor is anything beside it or
// in the current folder. No scratch folder is needed and no file stands behind the keys; a save
// changes only the keys the run changed; a save cut short leaves nothing for ever; a link
// someone else could have put at the name is not followed.

#include "CurrentFolderWithOldLock.h"
#include "PipeRescuer.h"
#include "ScopedUmask.h"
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
#include <map>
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

// The settings are the user's alone, whatever the umask or the bits the old file had; a link
// of the user's own to the file stays a link.
TEST(SettingsIni, ASaveWritesTheFileForTheUserAloneAndKeepsALinkToIt) {
    const struct {
        const char* what;
        mode_t umask;
        std::optional<mode_t> old; // none: no file yet
        bool throughLink;
    } cases[] = {
        {"a new file under umask 002", 002, std::nullopt, false},
        {"a new file under umask 0", 0, std::nullopt, false},
        {"a new file under a umask that takes the owner's writing", 0222, std::nullopt, false},
        {"a file the group may write", 002, 0664, false},
        {"a file the group may read, through a link", 022, 0640, true},
        {"a file anyone may write", 0, 0666, false},
        {"a file of the user's alone", 077, 0600, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        QDir(folder.path()).mkpath("real");
        const QString real = folder.filePath(c.throughLink ? "real/shared.ini" : "Settings.ini");
        const QString name = folder.filePath("Settings.ini");
        if (c.old) {
            WriteFile(real, "[Main]\nWindowState=0\n");
            ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), *c.old), 0);
        }
        if (c.throughLink) {
            ASSERT_TRUE(QFile::link(real, name));
        }
        {
            const ScopedUmask mask(c.umask);
            TSettingsIni ini(name.toStdString(), kMaxIni);
            ASSERT_EQ(ini.Refusal(), TFileRefusal::None);
            ini.Settings().setValue("Main/WindowState", 1);
            std::string error;
            ASSERT_TRUE(ini.Save(error)) << error;
        }
        EXPECT_EQ(ModeOf(real) & 07777, 0600u);
        EXPECT_EQ(QSettings(real, QSettings::IniFormat).value("Main/WindowState").toInt(), 1);
        if (c.throughLink) {
            EXPECT_TRUE(S_ISLNK(ModeOf(name))) << "the link stays a link";
            EXPECT_EQ(QFileInfo(name).symLinkTarget(), real);
            EXPECT_EQ(Names(folder.filePath("real")), QStringList{"shared.ini"});
        }
    }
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

/// Another program writing the file as an editor does: the text truncated and written in place.
void WriteInPlace(const QString& path, const QByteArray& bytes) {
    WriteFile(path, bytes);
}

/// Another program writing the file as most editors do: a new file renamed over it.
void WriteNewFile(const QString& path, const QByteArray& bytes) {
    WriteFile(path + ".new", bytes);
    ASSERT_EQ(::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()), 0);
}

// Another program writing the file between the save's read and its rename: the save sees the
// file changed, reads and merges again, and neither the other program's keys nor the run's are
// lost; a program writing at every try has the file to itself.
TEST(SettingsIni, AFileWrittenByAnotherProgramDuringASaveIsReadAndMergedAgain) {
    const QByteArray atStart = "[Main]\nWindowState=0\n";
    const struct {
        const char* what;
        bool fileAtStart;
        int writes; // how many of the save's tries find the file written meanwhile
        std::function<void(const QString&, const QByteArray&)> write;
        bool saved;
        const char* handKey; // what the file holds of the other program's key after the save
    } cases[] = {
        {"written in place once", true, 1, WriteInPlace, true, "x"},
        {"written in place at two tries", true, 2, WriteInPlace, true, "xx"},
        {"a new file renamed over it", true, 1, WriteNewFile, true, "x"},
        {"removed", true, 1, [](const QString& path, const QByteArray&) { ASSERT_TRUE(QFile::remove(path)); },
         true, ""},
        {"made where there was none", false, 1, WriteInPlace, true, "x"},
        {"written in place at every try", true, TSettingsIni::kSaveTries, WriteInPlace, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString path = folder.filePath("Settings.ini");
        if (c.fileAtStart) {
            WriteFile(path, atStart);
        }
        TSettingsIni ini(path.toStdString(), kMaxIni);
        ASSERT_EQ(ini.Refusal(), TFileRefusal::None);
        ini.Settings().setValue("Main/WindowState", 1);
        int tries = 0;
        QByteArray written; // what the other program wrote last
        ini.SetBeforeReplace([&] {
            if (tries < c.writes) {
                // A text of another size at each write: a file the same size written within
                // one tick of the file system's clock could not be told apart.
                written = atStart + "\n[Hand]\nKey=" + QByteArray(tries + 1, 'x') + "\n";
                c.write(path, written);
            }
            ++tries;
        });
        std::string error;
        EXPECT_EQ(ini.Save(error), c.saved) << error;
        if (c.saved) {
            EXPECT_EQ(tries, c.writes + 1);
            const QSettings read(path, QSettings::IniFormat);
            EXPECT_EQ(read.value("Main/WindowState").toInt(), 1);
            EXPECT_EQ(read.value("Hand/Key").toString(), c.handKey);
        } else {
            EXPECT_EQ(tries, TSettingsIni::kSaveTries);
            EXPECT_NE(error.find("another program"), std::string::npos) << error;
            EXPECT_EQ(ReadFile(path), written) << "the other program's file is left as it wrote it";
            EXPECT_EQ(ini.Settings().value("Main/WindowState").toInt(), 1) << "the run keeps its settings";
        }
        EXPECT_EQ(Names(folder.path()), QStringList{"Settings.ini"}) << "nothing is left beside it";
    }
}

// ---------------------------------------------------------------------------------------------
// The size a start reads

// The bound of these tests: what happens near it does not hang on its size, and files of the
// program's own bound take seconds to make and read.
constexpr std::int64_t kBound = 64 * 1024;

/// The k-th of a line's numbers, all of one length.
QByteArray Numbered(int k) {
    return QByteArray::number(k).rightJustified(6, '0');
}

/// A text of the head and lines made by `line` for 0, 1, ... while it stays within size.
QByteArray Filled(const QByteArray& head, const std::function<QByteArray(int)>& line, qsizetype size) {
    QByteArray text = head;
    for (int k = 0;; ++k) {
        const QByteArray next = line(k);
        if (text.size() + next.size() > size) {
            return text;
        }
        text += next;
    }
}

/// A text of exactly size bytes in Qt's spelling: "[Main]" with "WindowState=0", then keys of
/// "[Pad]", the last one as long as it takes.
QByteArray QtTextOfSize(qsizetype size) {
    QByteArray text = Filled(
        "[Main]\nWindowState=0\n\n[Pad]\n", [](int k) { return "k" + Numbered(k) + "=v\n"; }, size - 16);
    const QByteArray last = "z=";
    return text + last + QByteArray(size - text.size() - last.size() - 1, 'v') + "\n";
}

/// What a start reads of a file: its keys and their values, or nothing when it refuses it.
std::optional<std::map<QString, QString>> KeysAtStart(const QString& path) {
    TSettingsIni ini(path.toStdString(), kBound);
    if (ini.Refusal() != TFileRefusal::None) {
        return std::nullopt;
    }
    std::map<QString, QString> keys;
    for (const QString& key : ini.Settings().allKeys()) {
        const QVariant value = ini.Settings().value(key);
        keys[key] = value.metaType().id() == QMetaType::QStringList ? value.toStringList().join('|')
                                                                    : value.toString();
    }
    return keys;
}

// Texts near the bound a start reads: a save writes them in Qt's spelling while that fits, in
// a compact spelling of the same keys where Qt's would not, and leaves the file as it was
// (and the run's settings in memory) where no spelling fits; it never writes a file the next
// start refuses.
TEST(SettingsIni, ASaveNeverWritesMoreThanTheStartReads) {
    const auto lines = [](const char* head, const char* before, const char* after) {
        return Filled(
            "[Main]\nWindowState=0\n" + QByteArray(head),
            [=](int k) { return QByteArray(before) + Numbered(k) + after + "\n"; }, kBound - 64);
    };
    enum class TWritten { Qt, Compact, Nothing };
    const struct {
        const char* what;
        QByteArray text;
        QVariant windowState;         // what the run sets
        std::optional<QString> added; // a key of 200 bytes the run adds, by its name
        TWritten written;
    } cases[] = {
        {"lists of empty texts", lines("[Lists]\n", "L", "=,,,,,,,,,,,,,,,,,,,,"), 1, {}, TWritten::Compact},
        {"per cent signs in names", lines("[Names]\n", "p", "%%%%%%%%%%%%=1"), 1, {}, TWritten::Compact},
        {"control characters before hex digits",
         lines("[Codes]\n", "c",
               "=\x01\x02"
               "ABCDEF0123456789"),
         1,
         {},
         TWritten::Compact},
        {"a section deep in the names",
         lines("[Deep\\Er\\And\\Deeper\\Still]\n", "k", "=1"),
         1,
         {},
         TWritten::Compact},
        {"tabs within texts", lines("[Tabs]\n", "t", "=a\tb\tc\td\te\tf\tg\th"), 1, {}, TWritten::Compact},
        {"Qt's own text up to the bound", QtTextOfSize(kBound), 1, {}, TWritten::Qt},
        {"Qt's own text one byte past the bound", QtTextOfSize(kBound), 10, {}, TWritten::Compact},
        {"bytes that are no UTF-8",
         lines("[Bytes]\n", "b", "=\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"),
         1,
         {},
         TWritten::Nothing},
        {"the run's own key past the bound", QtTextOfSize(kBound - 100), 1, QString("Added/Key"),
         TWritten::Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString path = folder.filePath("Settings.ini");
        WriteFile(path, c.text);
        ASSERT_LE(c.text.size(), kBound);
        const std::optional<std::map<QString, QString>> atStart = KeysAtStart(path);
        ASSERT_TRUE(atStart);
        std::optional<std::map<QString, QString>> expected = atStart;
        TSettingsIni ini(path.toStdString(), kBound);
        ini.Settings().setValue("Main/WindowState", c.windowState);
        (*expected)["Main/WindowState"] = c.windowState.toString();
        if (c.added) {
            ini.Settings().setValue(*c.added, QString(200, 'a'));
            (*expected)[*c.added] = QString(200, 'a');
        }
        const TIniEntries entries = ini.Settings().Entries();
        std::string error;
        EXPECT_EQ(ini.Save(error), c.written != TWritten::Nothing) << error;
        const QByteArray saved = ReadFile(path);
        EXPECT_LE(saved.size(), kBound);
        switch (c.written) {
        case TWritten::Qt:
            EXPECT_EQ(saved, IniTextOf(entries));
            break;
        case TWritten::Compact:
            EXPECT_GT(IniTextOf(entries).size(), kBound) << "Qt's spelling would not fit";
            EXPECT_EQ(saved, IniTextOf(entries, TIniSpelling::Compact));
            break;
        case TWritten::Nothing:
            EXPECT_NE(error.find("more than the"), std::string::npos) << error;
            EXPECT_EQ(saved, c.text) << "the file is left as it was";
            EXPECT_EQ(ini.Settings().value("Main/WindowState"), c.windowState)
                << "the run keeps its settings";
            expected = atStart;
            break;
        }
        EXPECT_EQ(KeysAtStart(path), expected) << "the next start reads every key";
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
