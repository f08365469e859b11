#include "TextSubstitution.h"

#include <QLocale>
#include <QString>

#include <cmath>

bool ReplaceFirst(std::string& text, const std::string& pattern, const std::string& value) {
    if (pattern.empty()) {
        return false;
    }
    const std::string::size_type at = text.find(pattern);
    if (at == std::string::npos) {
        return false;
    }
    text.replace(at, pattern.size(), value);
    return true;
}

std::string FormatDecimal(double value, int maxDecimals) {
    // Round halves away from zero ourselves: the C formatting rounds exact halves to even,
    // which would show 12.5 as 12.
    const double scale = std::pow(10.0, maxDecimals);
    const double scaled = value * scale;
    if (std::isfinite(scaled)) {
        value = std::round(scaled) / scale;
    }
    if (value == 0.0) {
        value = 0.0; // drops the sign of -0
    }
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'f', maxDecimals);
    if (maxDecimals > 0 && std::isfinite(value)) {
        const QString zero = locale.zeroDigit();
        while (text.endsWith(zero)) {
            text.chop(zero.size());
        }
        if (text.endsWith(locale.decimalPoint())) {
            text.chop(locale.decimalPoint().size());
        }
    }
    return text.toStdString();
}
