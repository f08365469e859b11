#pragma once

#include <utility>

/// Runs an action when the scope ends, however it ends (a return or an exception), so a
/// flag or a count set for the length of a call is always put back. The action must not
/// throw.
template <class TAction> class TScopeGuard {
public:
    explicit TScopeGuard(TAction action) : action_(std::move(action)) {}
    ~TScopeGuard() { action_(); }
    TScopeGuard(const TScopeGuard&) = delete;
    TScopeGuard& operator=(const TScopeGuard&) = delete;

private:
    TAction action_;
};
