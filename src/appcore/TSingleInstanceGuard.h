#pragma once

#include <string>

/// Makes sure only one copy of the program runs per user: the first to acquire a name keeps
/// it until its process ends.
class TSingleInstanceGuard {
public:
    TSingleInstanceGuard() = default;
    TSingleInstanceGuard(const TSingleInstanceGuard&) = delete;
    TSingleInstanceGuard& operator=(const TSingleInstanceGuard&) = delete;
    virtual ~TSingleInstanceGuard() = default;

    /// True when this process now holds the name; false when another running process holds
    /// it or the name cannot be taken at all.
    [[nodiscard]] virtual bool TryAcquire(const std::string& name) = 0;
    /// After a failed `TryAcquire`: true when another running process holds the name, false
    /// when the name could not be taken at all (then nothing says another copy runs).
    [[nodiscard]] virtual bool HeldByAnother() const { return true; }
};
