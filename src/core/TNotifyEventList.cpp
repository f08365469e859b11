#include "TNotifyEventList.h"

#include <algorithm>

void TNotifyEventList::Add(const TNotifyClosure& handler) {
    if (!handler.IsEmpty() &&
        std::find(notifyHandlers_.begin(), notifyHandlers_.end(), handler) == notifyHandlers_.end()) {
        notifyHandlers_.push_back(handler);
    }
}

void TNotifyEventList::AddSimple(const TVirtualVarkClosure& handler) {
    if (!handler.IsEmpty() &&
        std::find(simpleHandlers_.begin(), simpleHandlers_.end(), handler) == simpleHandlers_.end()) {
        simpleHandlers_.push_back(handler);
    }
}

void TNotifyEventList::RemoveSimple(const TVirtualVarkClosure& handler) {
    for (auto& entry : simpleHandlers_) {
        if (!entry.IsEmpty() && entry == handler) {
            entry = TVirtualVarkClosure();
        }
    }
    if (!firing_) {
        std::erase_if(simpleHandlers_, [](const TVirtualVarkClosure& c) { return c.IsEmpty(); });
    }
}

void TNotifyEventList::Fire(void* sender) {
    if (firing_) {
        return;
    }
    firing_ = true;
    struct Reset {
        TNotifyEventList& list;
        ~Reset() {
            list.firing_ = false;
            std::erase_if(list.simpleHandlers_, [](const TVirtualVarkClosure& c) { return c.IsEmpty(); });
        }
    } reset{*this};

    const std::size_t notifyCount = notifyHandlers_.size();
    for (std::size_t i = 0; i < notifyCount; ++i) {
        // Copy: a handler added meanwhile may grow the vector.
        const TNotifyClosure handler = notifyHandlers_[i];
        handler(sender);
    }
    const std::size_t simpleCount = simpleHandlers_.size();
    for (std::size_t i = 0; i < simpleCount && i < simpleHandlers_.size(); ++i) {
        const TVirtualVarkClosure handler = simpleHandlers_[i];
        if (!handler.IsEmpty()) {
            handler();
        }
    }
}
