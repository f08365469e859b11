#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

/// The arithmetic and texts of the rpm-correction grid: 27 columns (the rpm labels, then 26
/// injection times) by 14 rows (the injection-time labels, then 13 speeds, the highest on top).
namespace rpmgrid {

constexpr int kColumns = 27;
constexpr int kRows = 14;

/// The program's number format (a comma before the decimals, no group separators), kept at
/// hand for the grid's many cells.
[[nodiscard]] const QLocale& Locale();
[[nodiscard]] QString Format(double value, int decimals);
/// A whole text as a finite number in the grid's format; none for anything else.
[[nodiscard]] std::optional<double> Parse(const QString& text);

/// The grid column of the live injection time t on the axis (ms, ascending): the highest point
/// at most t + 0.05, the last column beyond the axis. 0 for no cursor when t <= 0.
[[nodiscard]] int CursorColumn(double t, const std::vector<double>& axis);
/// The grid row of the live speed n on the rpm axis (ascending, point 0 the bottom row).
[[nodiscard]] int CursorRow(double n, const std::vector<double>& axis);

/// The width of the rpm-label column for a grid client width.
[[nodiscard]] int FirstColumnWidth(int clientWidth);

/// Lines of fields of a spreadsheet block: runs of characters 1 to 32 separate fields, and a
/// field in double quotes may hold them (a doubled quote inside is one quote).
[[nodiscard]] std::vector<QStringList> SplitBlock(const QString& text);

} // namespace rpmgrid
