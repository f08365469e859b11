#include "TDateTimeValue.h"

#include <chrono>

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
