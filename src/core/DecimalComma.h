#pragma once

#include <QLocale>
#include <QString>

#include <string>

// The program's one number format. Numbers typed or shown with decimals use the comma once
// the program has started, whatever the desktop's language, and no group separators: every
// label, readout, editor and chart axis takes its numbers from here.

/// The locale of every editor and display of numbers with decimals.
[[nodiscard]] QLocale DecimalCommaLocale();

/// Makes the comma the process's default, so that every widget created from now on uses it.
void UseDecimalCommaEverywhere();

/// A typed number with the point taken for the comma, as technicians used to either type.
[[nodiscard]] QString WithDecimalComma(QString text);

/// The value with exactly that many decimals in the program's number format ("12,5").
[[nodiscard]] QString FixedNumber(double value, int decimals);
[[nodiscard]] std::string FixedNumberText(double value, int decimals);
