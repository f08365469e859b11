/*
 * Merges a burst of triggers into one notification by two deadlines that are set and cleared
 * together. The single-shot timer only wakes OnTimer, which compares the clock with the nearer
 * deadline and either waits again or fires.
 */
#include "TGfxRefreshTimer.h"

#include <QTimer>

#include <algorithm>

TGfxRefreshTimer::TGfxRefreshTimer() : timer_(std::make_unique<QTimer>()) {
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { OnTimer(); });
}

TGfxRefreshTimer::~TGfxRefreshTimer() {
    timer_->stop();
}

void TGfxRefreshTimer::Trigger() {
    const TMillis now = NowMs();
    quietDeadline_ = now + quietDelay_;
    // With delays of 300 and 1000 ms, triggers at 0, 250, 500 and 750 ms fire at 1000, not at
    // 1050.
    if (!maxDeadline_) {
        maxDeadline_ = now + maxDelay_;
    }
    WakeAtNearerDeadline();
}

void TGfxRefreshTimer::OnTimer() {
    if (!quietDeadline_ || !maxDeadline_) {
        return;
    }
    if (NowMs() < std::min(*quietDeadline_, *maxDeadline_)) {
        WakeAtNearerDeadline();
        return;
    }
    // Cleared before the handlers run, so a Trigger from within a handler starts a new burst that
    // is not wiped afterwards.
    quietDeadline_.reset();
    maxDeadline_.reset();
    timer_->stop();
    OnRefresh.Notify(this);
}

void TGfxRefreshTimer::WakeAtNearerDeadline() {
    const TMillis wait = std::min(*quietDeadline_, *maxDeadline_) - NowMs();
    timer_->start(static_cast<int>(std::clamp<TMillis>(wait, 0, 24 * 3600 * 1000)));
}
