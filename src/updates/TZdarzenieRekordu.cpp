#include "TZdarzenieRekordu.h"

#include "Translate.h"

#include <QDateTime>

#include <cmath>

std::string TZdarzenieRekordu::GetKindText() const {
    if (kind < 1 || kind > 11) {
        return {};
    }
    return Translate("563_" + std::to_string(kind));
}

std::string TZdarzenieRekordu::FormatTime(TDateTime time, const TDateForm& form) {
    // The recorder's times are wall-clock readings: shown as they stand, they need no time
    // zone (and looking one up for each of many thousand events costs seconds).
    const auto seconds = static_cast<qint64>(std::llround(time * 86400.0));
    return form.DateTime(FromDateTime(0).addSecs(seconds)).toStdString();
}

std::string TZdarzenieRekordu::FormatMoment(const QDateTime& moment) {
    // Neither the recorder's clock nor the moment set into it carries a zone.
    return DateForm().DateTime(moment).toStdString();
}
