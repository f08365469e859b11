/*
 * Turns a file's stat time into the date and time its writer's clock showed. TWriteTimes reads the
 * mount table and the kernel's zone once, when constructed; each lookup then matches the file's
 * device to a mount and, for a FAT volume, takes off the offset that FatReadingOffsetSeconds works
 * out. Other files go by the PC's zone: AsWritten gives a local moment, Reading the same fields
 * labelled UTC.
 */
#include "FileWriteTime.h"

#include "MountTable.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

/// The zone the kernel was told at start (minutes west of UTC); the C library no longer
/// hands it out, the system call still does.
int KernelMinutesWest() {
    struct timeval now {};
    struct timezone zone {};
    if (::syscall(SYS_gettimeofday, &now, &zone) != 0) {
        return 0;
    }
    return zone.tz_minuteswest;
}

qint64 MillisecondsOf(const struct stat& status) {
    return static_cast<qint64>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000;
}

} // namespace

std::optional<qint64> FatReadingOffsetSeconds(const TMountEntry& mount, int kernelMinutesWest) {
    if (mount.fileSystem != "vfat" && mount.fileSystem != "msdos") {
        return std::nullopt;
    }
    if (const std::optional<std::string> offset = MountOption(mount.superOptions, "time_offset")) {
        int minutes = 0;
        const char* end = offset->data() + offset->size();
        // Text left over after the number passes the choice on to "tz" or the kernel's zone. With
        // time_offset=60 the result is -3600 seconds, and FatReading, subtracting it, moves the
        // time an hour later.
        if (std::from_chars(offset->data(), end, minutes).ptr == end) {
            // The reading is the moment plus the offset.
            return -static_cast<qint64>(minutes) * 60;
        }
    }
    if (MountOption(mount.superOptions, "tz")) {
        return 0;
    }
    // West counts as positive: -60 minutes, a zone one hour east of UTC, gives -3600 seconds.
    return static_cast<qint64>(kernelMinutesWest) * 60;
}

TWriteTimes::TWriteTimes(const std::string& table)
    : mounts_(ReadMountTable(table)), kernelMinutesWest_(KernelMinutesWest()) {}

std::optional<QDateTime> TWriteTimes::FatReading(const struct stat& status) const {
    for (const TMountEntry& mount : mounts_) {
        if (mount.device == static_cast<std::uint64_t>(status.st_dev)) {
            if (const std::optional<qint64> offset = FatReadingOffsetSeconds(mount, kernelMinutesWest_)) {
                return QDateTime::fromMSecsSinceEpoch(MillisecondsOf(status) - *offset * 1000, Qt::UTC);
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

QDateTime TWriteTimes::AsWritten(const struct stat& status) const {
    if (std::optional<QDateTime> fat = FatReading(status)) {
        return *fat;
    }
    return QDateTime::fromMSecsSinceEpoch(MillisecondsOf(status));
}

QDateTime TWriteTimes::Reading(const struct stat& status) const {
    if (std::optional<QDateTime> fat = FatReading(status)) {
        return *fat;
    }
    // Qt reads the zone's rules again for every moment it places in the PC's zone; the C
    // library keeps them from the last time they were set.
    const time_t seconds = status.st_mtim.tv_sec;
    struct tm local {};
    if (::localtime_r(&seconds, &local) == nullptr) {
        return {};
    }
    // struct tm counts years from 1900 and months from 0. A leap second may come as 60, which
    // would make the QTime invalid, so it is held to 59.
    return QDateTime(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                     QTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59),
                           static_cast<int>(status.st_mtim.tv_nsec / 1'000'000)),
                     Qt::UTC);
}

// Reads the mount table anew on each call.
QDateTime LastWriteAsWritten(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return {};
    }
    return TWriteTimes().AsWritten(status);
}

QDateTime LastWriteAsWritten(const std::string& path) {
    // O_PATH opens the file without needing permission to read it, and fstat accepts such a
    // descriptor.
    const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    const QDateTime time = LastWriteAsWritten(fd);
    ::close(fd);
    return time;
}
