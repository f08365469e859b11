#pragma once

#include <QLocale>
#include <QString>

/// A time format without its time-zone name: for a time that carries no zone, such as a
/// controller's clock, where the PC's zone would be a false claim ("11:32:05 UTC"). Quoted
/// text stays; brackets left empty and the blank that set the name apart go with it.
[[nodiscard]] QString WithoutZoneName(const QString& format);
/// The locale's long time format without its time-zone name.
[[nodiscard]] QString LongTimeFormatWithoutZone(const QLocale& locale);
