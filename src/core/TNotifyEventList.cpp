/*
 * Keeps two lists of handlers without duplicates and calls them in the order they were added,
 * those that take the sender first. During a firing a removal only blanks the entry, and the lists
 * shrink when the firing ends; outside one they shrink at once. The firing flag decides between
 * the two and also turns a nested Fire into a call without effect.
 */
#include "TNotifyEventList.h"

#include "TScopeGuard.h"

#include <algorithm>

namespace {

template <class TClosure> void AddOnce(std::vector<TClosure>& list, const TClosure& handler) {
    // Empty closures are refused because an empty entry stands for a removed handler.
    if (!handler.IsEmpty() && std::find(list.begin(), list.end(), handler) == list.end()) {
        list.push_back(handler);
    }
}

// Empties the handler's place; a firing in progress must not see the list shift.
template <class TClosure> void Empty(std::vector<TClosure>& list, const TClosure& handler) {
    for (auto& entry : list) {
        if (!entry.IsEmpty() && entry == handler) {
            entry = TClosure();
        }
    }
}

} // namespace

void TNotifyEventList::Add(const TNotifyClosure& handler) {
    AddOnce(notifyHandlers_, handler);
}

void TNotifyEventList::Remove(const TNotifyClosure& handler) {
    Empty(notifyHandlers_, handler);
    if (!firing_) {
        DropRemoved();
    }
}

void TNotifyEventList::DropRemoved() {
    std::erase_if(notifyHandlers_, [](const TNotifyClosure& c) { return c.IsEmpty(); });
    std::erase_if(simpleHandlers_, [](const TVirtualVarkClosure& c) { return c.IsEmpty(); });
}

void TNotifyEventList::AddSimple(const TVirtualVarkClosure& handler) {
    AddOnce(simpleHandlers_, handler);
}

void TNotifyEventList::RemoveSimple(const TVirtualVarkClosure& handler) {
    Empty(simpleHandlers_, handler);
    if (!firing_) {
        DropRemoved();
    }
}

void TNotifyEventList::Fire(void* sender) {
    if (firing_) {
        return;
    }
    firing_ = true;
    const TScopeGuard reset([this] {
        firing_ = false;
        DropRemoved();
    });

    // The count is fixed beforehand: with three handlers present, a fourth added by one of them
    // waits for the next firing.
    const std::size_t notifyCount = notifyHandlers_.size();
    for (std::size_t i = 0; i < notifyCount && i < notifyHandlers_.size(); ++i) {
        // Copy: a handler added meanwhile may grow the vector.
        const TNotifyClosure handler = notifyHandlers_[i];
        if (!handler.IsEmpty()) {
            handler(sender);
        }
    }
    // Counted only now, so a simple handler added by a notify handler still runs in this firing.
    const std::size_t simpleCount = simpleHandlers_.size();
    for (std::size_t i = 0; i < simpleCount && i < simpleHandlers_.size(); ++i) {
        const TVirtualVarkClosure handler = simpleHandlers_[i];
        if (!handler.IsEmpty()) {
            handler();
        }
    }
}
