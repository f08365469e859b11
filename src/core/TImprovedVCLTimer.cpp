/*
 * Drives a repeating timer that can also be made to tick by hand. Inner timeouts and overdue
 * CheckElapsed calls both end in OnTick, which notes the time, restarts the period and then calls
 * the owner's handler. Changes of the enabled state or the interval restart the period as well.
 */
#include "TImprovedVCLTimer.h"

#include <QTimer>

TImprovedVCLTimer::TImprovedVCLTimer() : timer_(std::make_unique<QTimer>()), lastTick_(NowMs()) {
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { OnTick(); });
    RestartPeriod();
}

TImprovedVCLTimer::~TImprovedVCLTimer() {
    timer_->stop();
}

void TImprovedVCLTimer::SetEnabled(bool value) {
    if (value == enabled_) {
        return;
    }
    if (value) {
        // Without this, a timer enabled after a long pause would look overdue to CheckElapsed and
        // tick at once.
        lastTick_ = NowMs();
    }
    enabled_ = value;
    RestartPeriod();
}

bool TImprovedVCLTimer::GetEnabled() const {
    return enabled_;
}

void TImprovedVCLTimer::SetInterval(int milliseconds) {
    if (milliseconds == intervalMs_) {
        return;
    }
    // The last tick's time is kept: going from 1000 to 200 ms when 500 ms have passed lets the
    // next CheckElapsed tick at once.
    intervalMs_ = milliseconds;
    RestartPeriod();
}

int TImprovedVCLTimer::GetInterval() const {
    return intervalMs_;
}

void TImprovedVCLTimer::CheckElapsed() {
    if (enabled_ && NowMs() - lastTick_ > intervalMs_) {
        OnTick();
    }
}

void TImprovedVCLTimer::OnTick() {
    if (!enabled_) {
        return;
    }
    lastTick_ = NowMs();
    RestartPeriod();
    if (OnTimer) {
        // A copy: the handler may assign another handler while it runs.
        const auto handler = OnTimer;
        handler(nullptr);
    }
}

// Like a window-system timer, a period of 0 delivers no ticks at all.
void TImprovedVCLTimer::RestartPeriod() {
    if (enabled_ && intervalMs_ > 0) {
        timer_->start(intervalMs_);
    } else {
        timer_->stop();
    }
}
