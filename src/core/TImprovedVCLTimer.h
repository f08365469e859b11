#pragma once

#include "Clock.h"

#include <functional>
#include <memory>

class QTimer;

/// A periodic timer whose owner can also make it tick by hand when a period was missed:
/// owners call `CheckElapsed` from their periodic refresh, so the work of a late timer
/// tick is done by the next refresh instead. Time is read from the program's clock; the
/// inner timer only delivers ticks. Enabled with a 1000 ms period at construction.
class TImprovedVCLTimer {
public:
    TImprovedVCLTimer();
    TImprovedVCLTimer(const TImprovedVCLTimer&) = delete;
    TImprovedVCLTimer& operator=(const TImprovedVCLTimer&) = delete;
    virtual ~TImprovedVCLTimer();

    /// Enabling a disabled timer starts its period, and the time of its last tick, now.
    virtual void SetEnabled(bool value);
    /// Enables the timer with its period begun again now: the next tick comes one period after
    /// the last restart (a write one period after the last edit).
    void Restart() {
        SetEnabled(false);
        SetEnabled(true);
    }
    [[nodiscard]] virtual bool GetEnabled() const;
    /// Period in milliseconds; 0 leaves only ticks by hand.
    virtual void SetInterval(int milliseconds);
    [[nodiscard]] virtual int GetInterval() const;

    /// Ticks now when the timer is enabled and strictly more than its interval has
    /// passed since its last tick.
    void CheckElapsed();
    /// The tick routine (also the inner timer's handler): while enabled, records the
    /// tick, starts the next period now and calls `OnTimer` with a null sender.
    void OnTick();

    /// The owner's handler; may be empty.
    std::function<void(void* sender)> OnTimer;

private:
    void RestartPeriod();

    std::unique_ptr<QTimer> timer_;
    int intervalMs_ = 1000;
    bool enabled_ = true;
    TMillis lastTick_;
};
