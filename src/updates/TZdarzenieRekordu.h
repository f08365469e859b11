#pragma once

#include "ProgramLocale.h"
#include "TDateTimeValue.h"

#include <cstdint>
#include <string>

class QDateTime;
class TRekordRejestratora;

/// One event of a recording, from one INFO.LOG line (or the default event of a recording
/// the index does not mention).
class TZdarzenieRekordu {
public:
    /// The kind whose later events get a row of their own and move the oscilloscope.
    static constexpr std::uint8_t kMarkKind = 4;

    explicit TZdarzenieRekordu(TRekordRejestratora* owner) : record(owner) {}

    /// The text of kinds 1 to 11, empty for every other kind.
    [[nodiscard]] std::string GetKindText() const;
    /// A time in the program's form of a date and time (`DateForm`).
    [[nodiscard]] static std::string FormatTime(TDateTime time, const TDateForm& form = DateForm());
    /// The same for a moment of the PC's clock.
    [[nodiscard]] static std::string FormatMoment(const QDateTime& moment);

    TRekordRejestratora* record;
    TDateTime time = 0;
    std::uint8_t kind = 0;
    std::int32_t lineIndex = 0;
    std::int32_t sample = 0;
    bool start = false;
    /// The time as shown; filled for the events that get a grid row.
    std::string timeText;
    std::string description;
};
