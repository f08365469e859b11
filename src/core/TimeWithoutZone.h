#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

/// A time format without its time-zone name: for a time that carries no zone, such as a
/// controller's clock, where the PC's zone would be a false claim ("11:32:05 UTC"). Quoted
/// text stays; brackets left empty and the blank that set the name apart go with it.
[[nodiscard]] QString WithoutZoneName(const QString& format);
/// The locale's long time format without its time-zone name.
[[nodiscard]] QString LongTimeFormatWithoutZone(const QLocale& locale);
/// The locale's short date and its long time (the one with seconds) without a time-zone name.
[[nodiscard]] QString DateTimeFormatWithoutZone(const QLocale& locale);
/// A date and a time of a clock that keeps no zone (a controller's, a recorder's), shown as
/// they stand: the locale's short date and long time without a zone name. They are never made
/// a moment of the PC's zone, where that hour may not exist (the hour skipped when the clocks go
/// forward) or exist twice.
[[nodiscard]] QString FormatDateAndTimeWithoutZone(const QLocale& locale, QDate date, QTime time);
