#pragma once

#include <QDateTime>

#include <optional>

/// A point in time as the update packages, their lists and the program's own records keep it:
/// days since 30 December 1899, the time of day as the fraction. A day count holds a date and a
/// time as a clock shows them, with no zone.
using TDateTime = double;

/// The date and time of the given calendar fields, or nothing when they do not form one
/// (a day the month lacks, hour 24, minute or second 60 and more, year outside 1 to 9999).
[[nodiscard]] std::optional<TDateTime> TryEncodeDateTime(int year, unsigned month, unsigned day,
                                                         unsigned hour, unsigned minute, unsigned second);

/// The day count of the moment's own date and time, whatever its zone.
[[nodiscard]] TDateTime ToDateTime(const QDateTime& moment);

/// The date and time of a day count, as a UTC date and time: shown, they are never turned into
/// another zone's.
[[nodiscard]] QDateTime FromDateTime(TDateTime value);
