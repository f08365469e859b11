#pragma once

// The lists of the oscilloscope view that other windows follow, as they fire.

#include "TOscyloskopCore.h"

#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace osctest {

/// The events of the view in the order they came.
struct EventLog {
    struct Handler {
        void Fired() { log->push_back(name); }
        std::vector<std::string>* log = nullptr;
        std::string name;
    };
    explicit EventLog(TOscyloskopCore& view) {
        const std::pair<TNotifyEventList*, const char*> lists[] = {
            {&view.OnFileShown, "shown"},
            {&view.OnRecorderFileShown, "recorder"},
            {&view.OnAdaptationDataShown, "adaptation"},
            {&view.OnFileClosed, "closed"},
            {&view.OnCursorValues, "cursor"}};
        for (std::size_t i = 0; i < std::size(lists); ++i) {
            handlers[i] = {&log, lists[i].second};
            lists[i].first->AddSimple(&handlers[i], &Handler::Fired);
        }
    }
    Handler handlers[5];
    std::vector<std::string> log;
};

} // namespace osctest
