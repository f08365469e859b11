#pragma once

#include "TMemberClosure.h"

#include <vector>

/// A subscriber of an event: an object together with one of its operations that takes
/// no argument and returns nothing.
using TVirtualVarkClosure = TMemberClosure<>;

/// Multicast event of the model layer. Carries no data: a subscriber asks the object it
/// subscribed to for the state it needs. A duplicate subscription is ignored; firing
/// while disabled or already firing calls nothing.
///
/// A subscriber removed during a firing is not called by it; the firing flag is reset
/// on every exit, also when a subscriber throws.
class TVirtualVarkEvent {
public:
    TVirtualVarkEvent() = default;
    TVirtualVarkEvent(const TVirtualVarkEvent&) = delete;
    TVirtualVarkEvent& operator=(const TVirtualVarkEvent&) = delete;
    ~TVirtualVarkEvent() = default;

    void Add(const TVirtualVarkClosure& closure);
    void Remove(const TVirtualVarkClosure& closure);
    template <class T> void Add(T* object, void (T::*method)()) { Add(TVirtualVarkClosure(object, method)); }
    template <class T> void Remove(T* object, void (T::*method)()) {
        Remove(TVirtualVarkClosure(object, method));
    }
    /// Removes every subscription of one object (used when a subscriber dies first).
    void RemoveObject(const void* object);

    void Fire();
    void Notify() { Fire(); }
    void Enable() { enabled_ = true; }
    void Disable() { enabled_ = false; }
    [[nodiscard]] bool IsEnabled() const { return enabled_; }
    [[nodiscard]] bool IsFiring() const { return firing_; }
    [[nodiscard]] int GetCount() const;

private:
    void Compact();

    // Entries removed during a firing are emptied in place and dropped afterwards, so a
    // firing never shifts the list under its own feet.
    std::vector<TVirtualVarkClosure> subscribers_;
    bool enabled_ = true;
    bool firing_ = false;
    bool holes_ = false;
};
