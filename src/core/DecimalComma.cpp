/*
 * Builds one Polish locale and uses it for the process default, typed text and fixed-decimals
 * output, so that all agree on the separator.
 */
#include "DecimalComma.h"

QLocale DecimalCommaLocale() {
    QLocale locale(QLocale::Polish, QLocale::Poland);
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

void UseDecimalCommaEverywhere() {
    QLocale::setDefault(DecimalCommaLocale());
}

// Replaces every point, not just the first: "1.2.3" becomes "1,2,3".
QString WithDecimalComma(QString text) {
    return text.replace(QLatin1Char('.'), DecimalCommaLocale().decimalPoint());
}

QString FixedNumber(double value, int decimals) {
    return DecimalCommaLocale().toString(value, 'f', decimals);
}

std::string FixedNumberText(double value, int decimals) {
    return FixedNumber(value, decimals).toStdString();
}
