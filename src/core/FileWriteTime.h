#pragma once

#include "MountTable.h"

#include <QDateTime>

#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

/// The last-write time of a file as the clock that wrote it read. A FAT volume (the recorder's
/// stick) keeps that reading with no zone, and the system makes a moment of it with an offset
/// of its own, the mount's ("tz=UTC", "time_offset=") or else the kernel's zone: with that
/// offset taken back, the reading is given as a UTC date and time with its fields. A file of
/// any other file system keeps a moment, given in the PC's zone. Invalid when the file cannot
/// be looked at.
[[nodiscard]] QDateTime LastWriteAsWritten(int fd);
/// As above, for the file at the path.
[[nodiscard]] QDateTime LastWriteAsWritten(const std::string& path);

/// The last-write times of many files, with the table of mounts and the kernel's zone read
/// once for them all: a folder of the recorder may hold a hundred thousand files. What the
/// system makes of a FAT reading depends on the file system's own options alone, which every
/// mount of one device shares.
class TWriteTimes {
public:
    /// Reads the system's table of mounts ("/proc/self/mountinfo") now, or the given one.
    explicit TWriteTimes(const std::string& table = "/proc/self/mountinfo");
    /// The time of a file of the given status as `LastWriteAsWritten` gives it.
    [[nodiscard]] QDateTime AsWritten(const struct stat& status) const;
    /// The date and time that the clock which wrote the file read, as the fields of a UTC date
    /// and time: a FAT volume's reading, or else the moment on the PC's clock in its zone. Its
    /// fields come without the zone's rules being read again for each file, as a moment of the
    /// PC's zone would have them read.
    [[nodiscard]] QDateTime Reading(const struct stat& status) const;

private:
    /// A FAT volume's reading of the file's time, in the fields of a UTC date and time; nothing
    /// for a file of any other file system or of a device the table does not list.
    [[nodiscard]] std::optional<QDateTime> FatReading(const struct stat& status) const;

    std::vector<TMountEntry> mounts_;
    int kernelMinutesWest_ = 0;
};

/// The seconds the system added to a FAT volume's readings to make moments of them, for a
/// volume mounted so; nothing for any other file system. `kernelMinutesWest` is the kernel's
/// own zone, used where the mount names none.
[[nodiscard]] std::optional<qint64> FatReadingOffsetSeconds(const TMountEntry& mount, int kernelMinutesWest);
