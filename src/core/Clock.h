#pragma once

#include <cstdint>

/// Milliseconds of the monotonic clock. 64 bits: nothing wraps while the program runs.
using TMillis = std::int64_t;

/// The one monotonic millisecond clock of the program. Every deadline, counter and
/// timer takes its time from here, so tests can step a fake clock instead of sleeping.
class TClock {
public:
    virtual ~TClock() = default;
    [[nodiscard]] virtual TMillis NowMs() const = 0;
};

/// The steady clock of the system.
class TSteadyClock final : public TClock {
public:
    [[nodiscard]] TMillis NowMs() const override;
};

/// The clock in force: the steady clock unless a test installed another one.
[[nodiscard]] const TClock& GetClock();
/// Shorthand for GetClock().NowMs().
[[nodiscard]] TMillis NowMs();
/// Installs a clock (nullptr restores the steady clock). The caller keeps it alive
/// while it is installed.
void SetClock(const TClock* clock);
