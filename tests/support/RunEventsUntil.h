#pragma once

// Waiting in real time for what the program's events bring about, always within a bound.

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>

/// Runs the Qt events for a slice of milliseconds and then the step, again and again, until
/// done; false when patience ran out first.
inline bool RunEventsUntil(const std::function<bool()>& done, const std::function<void()>& step,
                           std::chrono::milliseconds patience, int sliceMs = 1) {
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(sliceMs, &loop, &QEventLoop::quit);
        loop.exec();
        step();
    }
    return true;
}
