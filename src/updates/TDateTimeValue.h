#pragma once

#include <optional>

/// A point in time as the update packages and their lists keep it: days since 30 December
/// 1899, the time of day as the fraction.
using TDateTime = double;

/// The date and time of the given calendar fields, or nothing when they do not form one
/// (a day the month lacks, hour 24, minute or second 60 and more, year outside 1 to 9999).
[[nodiscard]] std::optional<TDateTime> TryEncodeDateTime(int year, unsigned month, unsigned day,
                                                         unsigned hour, unsigned minute, unsigned second);
