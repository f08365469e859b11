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

/// Sets a variable for the length of a scope; its previous value comes back at the end.
template <class T> [[nodiscard]] auto SetForScope(T& target, T value) {
    T saved = target;
    target = std::move(value);
    return TScopeGuard([&target, saved] { target = saved; });
}
