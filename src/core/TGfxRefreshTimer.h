#pragma once

#include "Clock.h"
#include "TNotifyEventList.h"

#include <memory>
#include <optional>

class QTimer;

/// Turns a burst of change notifications into one redraw: after `Trigger`, the handlers of
/// `OnRefresh` run once, when no further trigger has come for the quiet delay, or at the
/// latest the maximum delay after the first trigger of the burst. Both delays are
/// deadlines on the program's clock; the inner timer only wakes the check.
class TGfxRefreshTimer {
public:
    /// Both delays 1000 ms, nothing pending.
    TGfxRefreshTimer();
    TGfxRefreshTimer(const TGfxRefreshTimer&) = delete;
    TGfxRefreshTimer& operator=(const TGfxRefreshTimer&) = delete;
    ~TGfxRefreshTimer();

    void SetQuietDelay(int milliseconds) { quietDelay_ = milliseconds; }
    void SetMaxDelay(int milliseconds) { maxDelay_ = milliseconds; }
    [[nodiscard]] int GetQuietDelay() const { return quietDelay_; }
    [[nodiscard]] int GetMaxDelay() const { return maxDelay_; }

    /// Announces a change: the quiet deadline starts again; the maximum deadline starts
    /// only with the first trigger of a burst.
    void Trigger();
    /// The timer's handler: once a deadline has passed, ends the burst and fires
    /// `OnRefresh` with this object as sender; before that, waits for the nearer deadline.
    void OnTimer();
    /// A burst waits for its redraw.
    [[nodiscard]] bool IsPending() const { return quietDeadline_.has_value(); }

    TNotifyEventList OnRefresh;

private:
    void WakeAtNearerDeadline();

    std::unique_ptr<QTimer> timer_;
    int quietDelay_ = 1000;
    int maxDelay_ = 1000;
    std::optional<TMillis> quietDeadline_;
    std::optional<TMillis> maxDeadline_;
};
