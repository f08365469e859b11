#pragma once

#include "TCustomIniFile.h"

#include <QString>
#include <QVariant>

/// A whole number of the ini file's current group; absent, not a whole number or outside
/// lowest..highest: the fallback.
[[nodiscard]] inline int ReadIniInt(TCustomIniFile& ini, const QString& key, int fallback, int lowest,
                                    int highest) {
    const QVariant value = ini.value(key);
    if (!value.isValid()) {
        return fallback;
    }
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    return ok && number >= lowest && number <= highest ? number : fallback;
}

/// A flag of the ini file's current group, stored as 1/0 or true/false (any case); anything
/// else: the fallback.
[[nodiscard]] inline bool ReadIniBool(TCustomIniFile& ini, const QString& key, bool fallback) {
    const QString text = ini.value(key).toString().trimmed().toLower();
    if (text == QLatin1String("1") || text == QLatin1String("true")) {
        return true;
    }
    if (text == QLatin1String("0") || text == QLatin1String("false")) {
        return false;
    }
    return fallback;
}
