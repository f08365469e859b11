#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

/// The one form in which the program shows dates, and dates with their times, in a language:
/// every window writes them so. The fields are written as they stand: a date and time of a
/// clock that keeps no zone (a controller's, a recorder's, a package's build) is never made a
/// moment of the PC's zone, where that hour may not exist or exist twice.
class TDateForm {
public:
    /// `dateFormat` and `timeFormat` as QLocale takes them; the digits are the locale's.
    TDateForm(QLocale locale, QString dateFormat, QString timeFormat);

    [[nodiscard]] QString Date(QDate date) const;
    [[nodiscard]] QString DateTime(QDate date, QTime time) const;
    /// The date and time of the moment in its own time spec (UTC fields stay UTC fields).
    [[nodiscard]] QString DateTime(const QDateTime& moment) const;

private:
    QLocale locale_;
    QString dateFormat_;
    QString timeFormat_;
};
