#pragma once

#include <QLocale>
#include <QString>

/// Numbers typed or shown with decimals use the comma once the program has started, whatever
/// the desktop's language: the locale of every editor and display of such numbers, without
/// group separators.
[[nodiscard]] QLocale DecimalCommaLocale();

/// Makes the comma the process's default, so that every widget created from now on uses it.
void UseDecimalCommaEverywhere();

/// A typed number with the point taken for the comma, as technicians used to either type.
[[nodiscard]] QString WithDecimalComma(QString text);
