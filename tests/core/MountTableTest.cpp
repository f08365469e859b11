// The table of mounts: its lines read with their escapes, the mount an open folder lies on,
// and the clock reading a FAT volume's file times are taken back to.

#include "MountTable.h"
#include "DatesOfTheProgramForTest.h"
#include "FileWriteTime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

TEST(MountTable, LinesAreReadWithTheirEscapesAndOtherFormsArePassedOver) {
    const std::string table =
        "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw,errors=continue\n"
        "40 22 8:17 / /media/tech/VARK\\040REJ rw,nosuid,nodev shared:5 unbindable - vfat /dev/sdb1 "
        "rw,uid=1000,gid=1000,tz=UTC\n"
        "not a line of the table\n"
        "41 22 8:x / /broken rw - vfat /dev/sdc1 rw\n"
        "42 22 0:51 / /no/separator rw shared:6\n"
        "43 22 0:52 / /run/user rw - tmpfs tmpfs";
    const std::vector<TMountEntry> entries = ParseMountInfo(table);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].device, makedev(98, 0));
    EXPECT_EQ(entries[0].root, "/mnt1");
    EXPECT_EQ(entries[0].mountPoint, "/mnt2");
    EXPECT_EQ(entries[0].fileSystem, "ext3");
    EXPECT_EQ(entries[0].source, "/dev/root");
    EXPECT_EQ(entries[0].superOptions, "rw,errors=continue");
    EXPECT_EQ(entries[1].device, makedev(8, 17));
    EXPECT_EQ(entries[1].mountPoint, "/media/tech/VARK REJ");
    EXPECT_EQ(entries[1].fileSystem, "vfat");
    EXPECT_EQ(entries[2].superOptions, "");

    EXPECT_EQ(MountOption("rw,uid=1000,tz=UTC", "tz"), "UTC");
    EXPECT_EQ(MountOption("rw,uid=1000,tz=UTC", "rw"), "");
    EXPECT_EQ(MountOption("rw,uid=1000,tz=UTC", "u"), std::nullopt);
    EXPECT_EQ(MountOption("", "tz"), std::nullopt);
}

// Of the places one device is mounted at, the one that holds the folder's path.
TEST(MountTable, AFolderLiesOnTheMountOfItsDeviceThatHoldsItsPath) {
    QTemporaryDir temp;
    ASSERT_TRUE(QDir().mkpath(temp.path() + "/a/b"));
    const int fd =
        ::open((temp.path() + "/a/b").toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat status {};
    ASSERT_EQ(::fstat(fd, &status), 0);
    const std::string device =
        std::to_string(major(status.st_dev)) + ":" + std::to_string(minor(status.st_dev));
    const std::string path = PathOfOpenFile(fd);
    EXPECT_EQ(path, QFileInfo(temp.path() + "/a/b").canonicalFilePath().toStdString());
    const std::string mountPoint = path.substr(0, path.size() - 4);
    const QString table = temp.path() + "/mountinfo";
    QFile out(table);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::fromStdString("1 0 " + device + " / /elsewhere rw - ext4 /dev/x rw\n" + "2 0 " +
                                        device + " /sub " + mountPoint + " rw - vfat /dev/y rw,tz=UTC\n" +
                                        "3 0 1:1 / / rw - ext4 /dev/z rw\n"));
    out.close();
    const std::optional<TMountEntry> mount = MountOf(fd, table.toStdString());
    ASSERT_TRUE(mount);
    EXPECT_EQ(mount->mountPoint, mountPoint);
    EXPECT_EQ(mount->root, "/sub");
    EXPECT_EQ(MountOf(fd, (temp.path() + "/missing").toStdString()), std::nullopt);
    ::close(fd);
}

// A FAT volume keeps the writer's clock reading; the system made a moment of it with the
// mount's offset, or else with the kernel's zone, and that offset is what is taken back.
TEST(MountTable, AFatVolumesTimesAreTakenBackByTheOffsetTheSystemGaveThem) {
    const struct {
        const char* fileSystem;
        const char* options;
        int kernelMinutesWest;
        std::optional<qint64> offset;
    } cases[] = {
        {"vfat", "rw,uid=1000", 0, 0},
        {"vfat", "rw,uid=1000", -60, -3600},
        {"vfat", "rw,tz=UTC", -60, 0},
        {"vfat", "rw,time_offset=120", 0, -7200},
        {"vfat", "rw,time_offset=-300", -60, 18000},
        {"msdos", "rw", 300, 18000},
        {"ext4", "rw", -60, std::nullopt},
        {"exfat", "rw", -60, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fileSystem) + " " + c.options);
        TMountEntry mount;
        mount.fileSystem = c.fileSystem;
        mount.superOptions = c.options;
        EXPECT_EQ(FatReadingOffsetSeconds(mount, c.kernelMinutesWest), c.offset);
    }
}

// On any other file system a file's time is a moment, in the PC's zone.
TEST(MountTable, AnOrdinaryFilesTimeIsItsMomentHere) {
    QTemporaryDir temp;
    const QString path = temp.path() + "/file.osc";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    const QDateTime written = LastWriteAsWritten(path.toStdString());
    EXPECT_EQ(written, QFileInfo(path).lastModified());
    EXPECT_EQ(written.timeSpec(), Qt::LocalTime);
    EXPECT_FALSE(LastWriteAsWritten((temp.path() + "/missing").toStdString()).isValid());
}

// The times of a folder's many files come from one reading of the table of mounts, each by
// the mount of its own device: a FAT reading taken back by the offset the system gave it,
// any other file's moment as the PC's clock in its zone reads it.
TEST(MountTable, ManyFilesTimesComeFromOneReadingOfTheTable) {
    DatesOfTheProgramForTest dates;
    dates.UseZone("Europe/Warsaw");
    QTemporaryDir temp;
    const QString path = temp.path() + "/file.osc";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2013, 5, 7), QTime(9, 3, 12), Qt::UTC),
                                     QFileDevice::FileModificationTime));
    }
    struct stat status {};
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &status), 0);
    const std::string device =
        std::to_string(major(status.st_dev)) + ":" + std::to_string(minor(status.st_dev));
    const struct {
        const char* what;
        std::string table;
        QDateTime reading;
    } cases[] = {
        {"FAT at UTC", "1 0 " + device + " / /stick rw - vfat /dev/sdb1 rw,tz=UTC\n",
         QDateTime(QDate(2013, 5, 7), QTime(9, 3, 12), Qt::UTC)},
        {"FAT two hours ahead", "1 0 " + device + " / /stick rw - vfat /dev/sdb1 rw,time_offset=120\n",
         QDateTime(QDate(2013, 5, 7), QTime(11, 3, 12), Qt::UTC)},
        {"a disk", "1 0 " + device + " / / rw - ext4 /dev/sda1 rw\n",
         QDateTime(QDate(2013, 5, 7), QTime(11, 3, 12), Qt::UTC)},
        {"a device the table does not list", "1 0 1:1 / /stick rw - vfat /dev/sdb1 rw,tz=UTC\n",
         QDateTime(QDate(2013, 5, 7), QTime(11, 3, 12), Qt::UTC)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString table = temp.path() + "/mountinfo";
        {
            QFile out(table);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(QByteArray::fromStdString(c.table));
        }
        const TWriteTimes times(table.toStdString());
        ASSERT_TRUE(QFile::remove(table));
        for (int file = 0; file < 3; ++file) {
            EXPECT_EQ(times.Reading(status), c.reading) << "the table was read once, at the start";
        }
        EXPECT_EQ(times.Reading(status).timeSpec(), Qt::UTC);
    }
}

} // namespace
