/*
 * Converts between numbers and the texts of the grid, finds the cells of the live cursor and
 * splits a pasted block into fields. Format and Parse use the same locale, so that a text written
 * by one can be read by the other. Nothing but that locale is kept between calls, so the functions
 * can be called in any order.
 */
#include "TRpmGridText.h"

#include "DecimalComma.h"

#include <algorithm>
#include <cmath>

namespace rpmgrid {

const QLocale& Locale() {
    static const QLocale locale = DecimalCommaLocale();
    return locale;
}

QString Format(double value, int decimals) {
    // Halves away from zero, and no "-0".
    const double scale = decimals == 0 ? 1.0 : (decimals == 1 ? 10.0 : 100.0);
    double rounded = std::round(value * scale) / scale;
    // Negative zero equals 0.0, so -0.04 at one decimal loses its sign here.
    if (rounded == 0.0) {
        rounded = 0.0;
    }
    return Locale().toString(rounded, 'f', decimals);
}

std::optional<double> Parse(const QString& text) {
    bool ok = false;
    const double value = Locale().toDouble(text.trimmed(), &ok);
    // The locale reads "nan" and "inf" too, which no cell or axis point can hold.
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

int CursorColumn(double t, const std::vector<double>& axis) {
    if (t <= 0.0) {
        return 0;
    }
    // Column c shows axis[c - 1], as column 0 holds labels. On the axis 2, 3, 4, t = 2.97 passes 3
    // thanks to the 0.05 and gives column 2.
    std::size_t c = 1;
    while (c < axis.size() && !(t + 0.05 < axis[c])) {
        ++c;
    }
    return std::clamp(static_cast<int>(c), 0, kColumns - 1);
}

int CursorRow(double n, const std::vector<double>& axis) {
    if (n <= 0.0) {
        return 0;
    }
    // Row r shows axis[13 - r]. On 500, 1000, 1500 a speed of 1020 steps from 14 to 12; one below
    // 500 stays at 14 and is clamped to the bottom row, 13.
    int r = kRows;
    while (static_cast<std::size_t>(kRows - r) < axis.size() &&
           axis[static_cast<std::size_t>(kRows - r)] <= n + 0.05) {
        --r;
    }
    return std::clamp(r, 0, kRows - 1);
}

int FirstColumnWidth(int clientWidth) {
    // The division drops its remainder first: 1000 gives 37 * 3 = 111, while 500 gives 54 and is
    // raised to 60.
    return std::max(clientWidth / kColumns * 3, 60);
}

std::vector<QStringList> SplitBlock(const QString& text) {
    std::vector<QStringList> lines;
    QString normalised = text;
    // The pair goes first, otherwise each would become two line breaks.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList rawLines = normalised.split(QLatin1Char('\n'));
    // The last line break ends the block rather than starting an empty line.
    if (!rawLines.isEmpty() && rawLines.last().isEmpty()) {
        rawLines.removeLast();
    }
    const auto separator = [](QChar ch) { return ch.unicode() >= 1 && ch.unicode() <= 32; };
    for (const QString& line : rawLines) {
        QStringList fields;
        qsizetype i = 0;
        while (i < line.size()) {
            while (i < line.size() && separator(line[i])) {
                ++i;
            }
            if (i >= line.size()) {
                break;
            }
            QString field;
            // Lines are already split, so an unclosed quote ends with its line. An empty pair of
            // quotes still yields a field, while adjacent separators yield none.
            if (line[i] == QLatin1Char('"')) {
                ++i;
                while (i < line.size()) {
                    if (line[i] == QLatin1Char('"')) {
                        if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                            field += QLatin1Char('"');
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    field += line[i++];
                }
            } else {
                while (i < line.size() && !separator(line[i])) {
                    field += line[i++];
                }
            }
            fields.append(field);
        }
        // A blank line inside the block stays as an empty list, so later lines keep their row.
        lines.push_back(fields);
    }
    return lines;
}

} // namespace rpmgrid
