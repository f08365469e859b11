#include "TRekordRejestratora.h"

#include "TDynamicAnsiString.h"
#include "Translate.h"

#include <QDateTime>

#include <array>
#include <optional>

void TRekordRejestratora::BuildEventTexts(const TDateForm& dates) {
    if (events.empty()) {
        auto event = std::make_unique<TZdarzenieRekordu>(this);
        // The recorder's stick keeps the recorder's own clock reading.
        const QDateTime& modified = lastWrite;
        if (modified.isValid()) {
            const QDate date = modified.date();
            const QTime time = modified.time();
            if (const auto encoded = TryEncodeDateTime(
                    date.year(), static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                    static_cast<unsigned>(time.hour()), static_cast<unsigned>(time.minute()),
                    static_cast<unsigned>(time.second()))) {
                event->time = *encoded;
                event->timeText = TZdarzenieRekordu::FormatTime(*encoded, dates);
            }
        }
        events.push_back(std::move(event));
    } else {
        // Only the events that get a row show their time (the list gives the marks theirs):
        // an index near its size limit holds far more events than rows.
        events.front()->timeText = TZdarzenieRekordu::FormatTime(events.front()->time, dates);
    }
    // Each kind's text is looked up once: a recording may have thousands of marks.
    std::array<std::optional<std::string>, 256> kindTexts;
    for (const auto& event : events) {
        std::optional<std::string>& kindText = kindTexts[event->kind];
        if (!kindText) {
            kindText = event->GetKindText();
        }
        if (event->kind == TZdarzenieRekordu::kMarkKind) {
            TDynamicAnsiString text(*kindText);
            event->description = text.ReplaceWithInt("%s", event->sample);
        } else {
            event->description = *kindText;
        }
    }
    TZdarzenieRekordu& first = *events.front();
    first.start = true;
    first.description = Translate("563_START");
    if (first.kind != 0 && first.kind != TZdarzenieRekordu::kMarkKind) {
        first.description += ": " + first.GetKindText();
    }
    if (first.kind != 0) {
        lastSampleText = std::to_string(events.back()->sample);
    }
    if (events.size() >= 2) {
        // A last mark names its sample like every other mark.
        TZdarzenieRekordu& last = *events.back();
        last.description = Translate("563_STOP") + ": " + last.description;
    }
}

bool CompareRecordsByStart(const std::shared_ptr<TRekordRejestratora>& a,
                           const std::shared_ptr<TRekordRejestratora>& b) {
    return !a->events.empty() && !b->events.empty() && a->events.front()->time < b->events.front()->time;
}
