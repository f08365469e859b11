#include "TNotifyEventList.h"

#include "TScopeGuard.h"

#include <algorithm>

void TNotifyEventList::Add(const TNotifyClosure& handler) {
    if (!handler.IsEmpty() &&
        std::find(notifyHandlers_.begin(), notifyHandlers_.end(), handler) == notifyHandlers_.end()) {
        notifyHandlers_.push_back(handler);
    }
}

void TNotifyEventList::Remove(const TNotifyClosure& handler) {
    for (auto& entry : notifyHandlers_) {
        if (!entry.IsEmpty() && entry == handler) {
            entry = TNotifyClosure();
        }
    }
    if (!firing_) {
        DropRemoved();
    }
}

void TNotifyEventList::DropRemoved() {
    std::erase_if(notifyHandlers_, [](const TNotifyClosure& c) { return c.IsEmpty(); });
    std::erase_if(simpleHandlers_, [](const TVirtualVarkClosure& c) { return c.IsEmpty(); });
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

    const std::size_t notifyCount = notifyHandlers_.size();
    for (std::size_t i = 0; i < notifyCount && i < notifyHandlers_.size(); ++i) {
        // Copy: a handler added meanwhile may grow the vector.
        const TNotifyClosure handler = notifyHandlers_[i];
        if (!handler.IsEmpty()) {
            handler(sender);
        }
    }
    const std::size_t simpleCount = simpleHandlers_.size();
    for (std::size_t i = 0; i < simpleCount && i < simpleHandlers_.size(); ++i) {
        const TVirtualVarkClosure handler = simpleHandlers_[i];
        if (!handler.IsEmpty()) {
            handler();
        }
    }
}
