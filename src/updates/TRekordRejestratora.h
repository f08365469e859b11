#pragma once

#include "TRecorderFolder.h"
#include "TZdarzenieRekordu.h"

#include <QDateTime>

#include <memory>
#include <string>
#include <vector>

/// One recording of the recorder: its file, its key and its events in INFO.LOG order.
class TRekordRejestratora {
public:
    /// Gives a recording without events its default event (the file's time) and writes the
    /// descriptions of the events, the start and stop texts and the last-sample text; the
    /// first event's time is written in `dates`.
    void BuildEventTexts(const TDateForm& dates = DateForm());

    /// What the list shows of the recording and asks about before deleting it: its name up
    /// to its first blank, or its whole name where that part is empty or not its own alone.
    std::string key;
    /// The file's name as found in its folder.
    std::string name;
    /// The full path of the file, as found.
    std::string path;
    /// The file as it was listed: a deletion goes only to that file.
    TFileStamp stamp;
    /// The file's last-write time as the clock that wrote it read, in the fields of a UTC
    /// date and time (`TWriteTimes::Reading`); invalid when unknown.
    QDateTime lastWrite;
    std::string lastSampleText;
    std::vector<std::unique_ptr<TZdarzenieRekordu>> events;
};

/// True when both recordings have events and the first starts earlier.
[[nodiscard]] bool CompareRecordsByStart(const std::shared_ptr<TRekordRejestratora>& a,
                                         const std::shared_ptr<TRekordRejestratora>& b);
