#include "TVirtualVarkTimeCounter.h"

#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

TVirtualVarkTimeCounter::TVirtualVarkTimeCounter() : timer_(std::make_unique<QTimer>()), startTime_(NowMs()) {
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { OnTimerTick(); });
}

TVirtualVarkTimeCounter::~TVirtualVarkTimeCounter() {
    timer_->stop();
}

void TVirtualVarkTimeCounter::SetInterval(double seconds) {
    // A value from a file or a calculation may be anything: converting it unchecked is
    // undefined, and a negative interval would elapse at once.
    const double ms = seconds * 1000.0;
    if (std::isnan(ms) || ms <= 0.0) {
        intervalMs_ = 0;
    } else if (ms >= static_cast<double>(kLargestIntervalMs)) {
        intervalMs_ = kLargestIntervalMs;
    } else {
        intervalMs_ = static_cast<TMillis>(ms);
    }
    if (running_) {
        ArmTimer();
    }
}

double TVirtualVarkTimeCounter::GetInterval() const {
    return static_cast<double>(intervalMs_) * 0.001;
}

double TVirtualVarkTimeCounter::GetElapsedSeconds() const {
    return static_cast<double>(NowMs() - startTime_) * 0.001;
}

void TVirtualVarkTimeCounter::Start() {
    if (running_) {
        return;
    }
    Restart();
}

void TVirtualVarkTimeCounter::Restart() {
    startTime_ = NowMs();
    elapsed_ = false;
    running_ = true;
    started_ = true;
    if (intervalMs_ == 0) {
        OnTimer();
        return;
    }
    ArmTimer();
}

void TVirtualVarkTimeCounter::Stop() {
    timer_->stop();
    elapsed_ = false;
    running_ = false;
    started_ = false;
}

bool TVirtualVarkTimeCounter::IsStarted() {
    Poll();
    return started_;
}

bool TVirtualVarkTimeCounter::IsRunning() {
    Poll();
    return running_;
}

bool TVirtualVarkTimeCounter::IsElapsed() {
    Poll();
    return elapsed_;
}

void TVirtualVarkTimeCounter::Poll() {
    if (running_ && NowMs() - startTime_ > intervalMs_) {
        OnTimer();
    }
}

void TVirtualVarkTimeCounter::OnTimer() {
    timer_->stop();
    elapsed_ = true;
    running_ = false;
    OnElapsed.Fire();
}

// The timer only wakes the counter up; whether the interval has passed is the clock's
// to say, so a tick that comes early just waits for the rest.
void TVirtualVarkTimeCounter::OnTimerTick() {
    Poll();
    if (running_) {
        ArmTimer();
    }
}

void TVirtualVarkTimeCounter::ArmTimer() {
    const TMillis rest = intervalMs_ - (NowMs() - startTime_) + 1;
    timer_->start(static_cast<int>(std::clamp<TMillis>(rest, 1, INT_MAX)));
}
