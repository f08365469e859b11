#pragma once

#include "Clock.h"
#include "TVirtualVarkEvent.h"

#include <limits>
#include <memory>

class QTimer;

/// One-shot time counter in seconds. Once started it elapses when strictly more than its
/// interval has passed on the program's clock: either when its timer delivers a tick or
/// when a query polls it, whichever comes first. Every query polls, so users simply ask
/// `IsElapsed` from their periodic processing even while timer ticks are held up.
/// Elapsing stops the counter and fires `OnElapsed` once per start.
class TVirtualVarkTimeCounter {
public:
    TVirtualVarkTimeCounter();
    TVirtualVarkTimeCounter(const TVirtualVarkTimeCounter&) = delete;
    TVirtualVarkTimeCounter& operator=(const TVirtualVarkTimeCounter&) = delete;
    virtual ~TVirtualVarkTimeCounter();

    /// About 73 million years: far beyond any run, and still safe to add to a clock time.
    static constexpr TMillis kLargestIntervalMs = std::numeric_limits<TMillis>::max() / 4;

    /// The interval becomes seconds × 1000 ms, cut toward zero, held to 0 …
    /// `kLargestIntervalMs`; NaN counts as 0.
    void SetInterval(double seconds);
    [[nodiscard]] double GetInterval() const;
    /// Seconds since the last `Start` or `Restart`.
    [[nodiscard]] double GetElapsedSeconds() const;
    /// Starts the counter unless it is running; an interval of 0 elapses at once.
    void Start();
    /// Starts the counter anew, also while it is running.
    void Restart();
    /// Back to idle: not running, not started, not elapsed.
    void Stop();
    [[nodiscard]] bool IsStarted();
    [[nodiscard]] bool IsRunning();
    [[nodiscard]] bool IsElapsed();
    /// Elapses the counter now when it runs and strictly more than its interval passed.
    void Poll();
    /// The elapse routine: stops the counter, marks it elapsed and fires `OnElapsed`.
    void OnTimer();

    TVirtualVarkEvent OnElapsed;

private:
    void ArmTimer();
    void OnTimerTick();

    std::unique_ptr<QTimer> timer_;
    TMillis intervalMs_ = 1000;
    TMillis startTime_;
    bool elapsed_ = false;
    bool running_ = false;
    bool started_ = false;
};
