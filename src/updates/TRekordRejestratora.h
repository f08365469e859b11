#pragma once

#include "TZdarzenieRekordu.h"

#include <memory>
#include <string>
#include <vector>

/// One recording of the recorder: its file, its key and its events in INFO.LOG order.
class TRekordRejestratora {
public:
    /// Gives a recording without events its default event (the file's time) and writes the
    /// descriptions of the events, the start and stop texts and the last-sample text.
    void BuildEventTexts();

    /// What the list shows of the recording and asks about before deleting it: its name up
    /// to its first blank, or its whole name where that part is empty or not its own alone.
    std::string key;
    /// The file's name as found in its folder.
    std::string name;
    /// The full path of the file, as found.
    std::string path;
    std::string lastSampleText;
    std::vector<std::unique_ptr<TZdarzenieRekordu>> events;
};

/// True when both recordings have events and the first starts earlier.
[[nodiscard]] bool CompareRecordsByStart(const std::shared_ptr<TRekordRejestratora>& a,
                                         const std::shared_ptr<TRekordRejestratora>& b);
