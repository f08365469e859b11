#pragma once

#include "TNotifyClosure.h"
#include "TVirtualVarkEvent.h"

#include <vector>

/// Multicast list of the application and window level: notify handlers, called with the
/// sender, and simple handlers, called without arguments. A duplicate subscription is
/// ignored; firing while already firing calls nothing.
///
/// A firing calls the notify handlers present when it began, then the simple handlers
/// present once the notify handlers have run. A handler removed during a firing is not
/// called by it; the firing flag is reset on every exit, also when a handler
/// throws (the exception reaches the caller and the later handlers are skipped).
class TNotifyEventList {
public:
    TNotifyEventList() = default;
    TNotifyEventList(const TNotifyEventList&) = delete;
    TNotifyEventList& operator=(const TNotifyEventList&) = delete;
    ~TNotifyEventList() = default;

    void Add(const TNotifyClosure& handler);
    /// A subscriber that goes first must remove its handlers; one removed during a firing
    /// is not called by it.
    void Remove(const TNotifyClosure& handler);
    void AddSimple(const TVirtualVarkClosure& handler);
    void RemoveSimple(const TVirtualVarkClosure& handler);
    template <class T> void Add(T* object, void (T::*method)(void*)) { Add(TNotifyClosure(object, method)); }
    template <class T> void Remove(T* object, void (T::*method)(void*)) {
        Remove(TNotifyClosure(object, method));
    }
    template <class T> void AddSimple(T* object, void (T::*method)()) {
        AddSimple(TVirtualVarkClosure(object, method));
    }
    template <class T> void RemoveSimple(T* object, void (T::*method)()) {
        RemoveSimple(TVirtualVarkClosure(object, method));
    }

    void Fire(void* sender);
    void Notify(void* sender) { Fire(sender); }

private:
    void DropRemoved();

    // Handlers removed during a firing are emptied in place and dropped afterwards, so a
    // firing never shifts a list under its own feet.
    std::vector<TNotifyClosure> notifyHandlers_;
    std::vector<TVirtualVarkClosure> simpleHandlers_;
    bool firing_ = false;
};
