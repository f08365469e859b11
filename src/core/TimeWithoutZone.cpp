#include "TimeWithoutZone.h"

#include <QRegularExpression>

QString WithoutZoneName(const QString& format) {
    QString kept;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        }
        if (quoted || c != QLatin1Char('t')) {
            kept += c;
            continue;
        }
        // A run of "t" of any length names the zone; the blank that set it apart goes too.
        while (i + 1 < format.size() && format[i + 1] == QLatin1Char('t')) {
            ++i;
        }
        while (!kept.isEmpty() && kept.back().isSpace()) {
            kept.chop(1);
        }
    }
    static const QRegularExpression emptyBrackets(QStringLiteral("\\s*\\(\\)"));
    kept.remove(emptyBrackets);
    return kept.trimmed();
}

QString LongTimeFormatWithoutZone(const QLocale& locale) {
    return WithoutZoneName(locale.timeFormat(QLocale::LongFormat));
}
