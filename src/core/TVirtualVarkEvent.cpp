/*
 * Keeps a list of distinct subscribers and calls them in the order they were added. Removal only
 * empties entries, and Compact erases them later if a firing is under way. Fire holds the flag
 * that tells the two cases apart.
 */
#include "TVirtualVarkEvent.h"

#include "TScopeGuard.h"

#include <algorithm>

void TVirtualVarkEvent::Add(const TVirtualVarkClosure& closure) {
    if (closure.IsEmpty()) {
        return;
    }
    if (std::find(subscribers_.begin(), subscribers_.end(), closure) == subscribers_.end()) {
        subscribers_.push_back(closure);
    }
}

void TVirtualVarkEvent::Remove(const TVirtualVarkClosure& closure) {
    for (auto& entry : subscribers_) {
        if (!entry.IsEmpty() && entry == closure) {
            entry = TVirtualVarkClosure();
            holes_ = true;
        }
    }
    // Erasing during a firing would move later entries down past the loop's index and skip one;
    // the guard in Fire compacts instead.
    if (!firing_) {
        Compact();
    }
}

void TVirtualVarkEvent::RemoveObject(const void* object) {
    for (auto& entry : subscribers_) {
        if (!entry.IsEmpty() && entry.Object() == object) {
            entry = TVirtualVarkClosure();
            holes_ = true;
        }
    }
    if (!firing_) {
        Compact();
    }
}

void TVirtualVarkEvent::Fire() {
    if (firing_) {
        return;
    }
    firing_ = true;
    const TScopeGuard reset([this] {
        firing_ = false;
        Compact();
    });
    if (!enabled_) {
        return;
    }
    // Taken once: with 3 subscribers, one added by the first lands at index 3 and is first called
    // by the next firing.
    const std::size_t count = subscribers_.size();
    for (std::size_t i = 0; i < count && i < subscribers_.size(); ++i) {
        // Copy: a subscriber added meanwhile may grow the vector.
        const TVirtualVarkClosure closure = subscribers_[i];
        if (!closure.IsEmpty()) {
            closure();
        }
    }
}

// Emptied entries awaiting Compact are left out, so the count is right during a firing too.
int TVirtualVarkEvent::GetCount() const {
    return static_cast<int>(std::count_if(subscribers_.begin(), subscribers_.end(),
                                          [](const TVirtualVarkClosure& c) { return !c.IsEmpty(); }));
}

void TVirtualVarkEvent::Compact() {
    if (!holes_) {
        return;
    }
    std::erase_if(subscribers_, [](const TVirtualVarkClosure& c) { return c.IsEmpty(); });
    holes_ = false;
}
