#include "TDateTimeValue.h"

#include <chrono>
#include <cmath>

namespace {

// Counted in UTC, where every day has its 24 hours, a day count's fields are never shifted by
// what a zone's offset was in 1899 or by a change of the clocks since.
const QDateTime& DayCountEpoch() {
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return epoch;
}

} // namespace

std::optional<TDateTime> TryEncodeDateTime(int year, unsigned month, unsigned day, unsigned hour,
                                           unsigned minute, unsigned second) {
    using namespace std::chrono;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
    if (year < 1 || year > 9999 || !date.ok() || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    constexpr sys_days epoch{std::chrono::year{1899} / December / 30};
    const double days = static_cast<double>((sys_days{date} - epoch).count());
    return days + static_cast<double>(hour * 3600 + minute * 60 + second) / 86400.0;
}

TDateTime ToDateTime(const QDateTime& moment) {
    const QDateTime fields(moment.date(), moment.time(), Qt::UTC);
    return static_cast<double>(DayCountEpoch().msecsTo(fields)) / 86400000.0;
}

QDateTime FromDateTime(TDateTime value) {
    return DayCountEpoch().addMSecs(static_cast<qint64>(std::llround(value * 86400000.0)));
}
