#pragma once

#include <functional>

/// Where the program hears that the computer is about to sleep or has woken up. The
/// program's form listens to the system's login manager; without one nothing is heard.
class TPowerEvents {
public:
    /// Called with true before the system sleeps and with false after it has woken.
    using THandler = std::function<void(bool suspending)>;

    TPowerEvents() = default;
    TPowerEvents(const TPowerEvents&) = delete;
    TPowerEvents& operator=(const TPowerEvents&) = delete;
    virtual ~TPowerEvents() = default;

    virtual void SetHandler(THandler handler) = 0;
};
