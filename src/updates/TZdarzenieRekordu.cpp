#include "TZdarzenieRekordu.h"

#include "ProgramLocale.h"
#include "TimeWithoutZone.h"
#include "Translate.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

std::string TZdarzenieRekordu::GetKindText() const {
    if (kind < 1 || kind > 11) {
        return {};
    }
    return Translate("563_" + std::to_string(kind));
}

std::string TZdarzenieRekordu::FormatTime(TDateTime time) {
    const double days = std::floor(time);
    const auto seconds = static_cast<int>(std::lround((time - days) * 86400.0));
    // The recorder's times are wall-clock readings: shown as they stand, they need no time
    // zone (and looking one up for each of many thousand events costs seconds).
    return FormatMoment(FromDateTime(days).addSecs(seconds));
}

std::string TZdarzenieRekordu::FormatMoment(const QDateTime& moment) {
    const QLocale locale = DateLocale();
    // Neither the recorder's clock nor the moment set into it carries a zone.
    return locale.toString(moment, DateTimeFormatWithoutZone(locale)).toStdString();
}
