#pragma once

#include <QDateTime>

#include <optional>
#include <string>

struct TMountEntry;

/// The last-write time of a file as the clock that wrote it read. A FAT volume (the recorder's
/// stick) keeps that reading with no zone, and the system makes a moment of it with an offset
/// of its own, the mount's ("tz=UTC", "time_offset=") or else the kernel's zone: with that
/// offset taken back, the reading is given as a UTC date and time with its fields. A file of
/// any other file system keeps a moment, given in the PC's zone. Invalid when the file cannot
/// be looked at.
[[nodiscard]] QDateTime LastWriteAsWritten(int fd);
/// As above, for the file at the path.
[[nodiscard]] QDateTime LastWriteAsWritten(const std::string& path);

/// The seconds the system added to a FAT volume's readings to make moments of them, for a
/// volume mounted so; nothing for any other file system. `kernelMinutesWest` is the kernel's
/// own zone, used where the mount names none.
[[nodiscard]] std::optional<qint64> FatReadingOffsetSeconds(const TMountEntry& mount, int kernelMinutesWest);
