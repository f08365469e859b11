#include "FileWriteTime.h"

#include "MountTable.h"

#include <charconv>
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

} // namespace

std::optional<qint64> FatReadingOffsetSeconds(const TMountEntry& mount, int kernelMinutesWest) {
    if (mount.fileSystem != "vfat" && mount.fileSystem != "msdos") {
        return std::nullopt;
    }
    if (const std::optional<std::string> offset = MountOption(mount.superOptions, "time_offset")) {
        int minutes = 0;
        const char* end = offset->data() + offset->size();
        if (std::from_chars(offset->data(), end, minutes).ptr == end) {
            // The reading is the moment plus the offset.
            return -static_cast<qint64>(minutes) * 60;
        }
    }
    if (MountOption(mount.superOptions, "tz")) {
        return 0;
    }
    return static_cast<qint64>(kernelMinutesWest) * 60;
}

QDateTime LastWriteAsWritten(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return {};
    }
    const qint64 ms = static_cast<qint64>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000;
    if (const std::optional<TMountEntry> mount = MountOf(fd)) {
        if (const std::optional<qint64> offset = FatReadingOffsetSeconds(*mount, KernelMinutesWest())) {
            return QDateTime::fromMSecsSinceEpoch(ms - *offset * 1000, Qt::UTC);
        }
    }
    return QDateTime::fromMSecsSinceEpoch(ms);
}

QDateTime LastWriteAsWritten(const std::string& path) {
    const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    const QDateTime time = LastWriteAsWritten(fd);
    ::close(fd);
    return time;
}
