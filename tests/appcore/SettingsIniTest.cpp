// The settings ini file: read once, kept in memory, written whole through a new file renamed
// over the old one in the form QSettings reads; a file's permission bits and a link to it
// survive a save; a name refused at the start is never touched, nor is anything beside it or in
// the current folder.

#include "CurrentFolderWithOldLock.h"
#include "PipeRescuer.h"
#include "TSettingsIni.h"
#include "UnreadableFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <sys/stat.h>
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

} // namespace
