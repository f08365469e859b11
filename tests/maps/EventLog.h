/*
 * Gives each list its own named tap, which on firing appends to two parallel vectors, so one index
 * reads both name and sender.
 */
#pragma once

#include "TNotifyEventList.h"

#include <deque>
#include <string>
#include <vector>

/// Records, in order, which of the lists it listens to fired and with which sender.
class EventLog {
public:
    void Listen(TNotifyEventList& list, const std::string& name) {
        taps_.push_back(Tap{this, name});
        list.Add(&taps_.back(), &Tap::Hit);
    }
    [[nodiscard]] const std::vector<std::string>& Names() const { return names_; }
    [[nodiscard]] const std::vector<void*>& Senders() const { return senders_; }
    // The taps stay, so later events are still recorded.
    void Clear() {
        names_.clear();
        senders_.clear();
    }

private:
    struct Tap {
        EventLog* log;
        std::string name;
        void Hit(void* sender) {
            log->names_.push_back(name);
            log->senders_.push_back(sender);
        }
    };
    // A deque because push_back leaves earlier elements in place: each list was handed a pointer
    // to its tap.
    std::deque<Tap> taps_;
    std::vector<std::string> names_;
    std::vector<void*> senders_;
};
