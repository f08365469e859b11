/*
 * Writes a date, or a date and a time joined by one blank, through one locale and two fixed
 * patterns; a QDateTime is split into its own fields, with no zone conversion.
 */
#include "TDateForm.h"

#include <utility>

TDateForm::TDateForm(QLocale locale, QString dateFormat, QString timeFormat)
    : locale_(std::move(locale)), dateFormat_(std::move(dateFormat)), timeFormat_(std::move(timeFormat)) {}

QString TDateForm::Date(QDate date) const {
    return locale_.toString(date, dateFormat_);
}

QString TDateForm::DateTime(QDate date, QTime time) const {
    return Date(date) + QLatin1Char(' ') + locale_.toString(time, timeFormat_);
}

QString TDateForm::DateTime(const QDateTime& moment) const {
    return DateTime(moment.date(), moment.time());
}
