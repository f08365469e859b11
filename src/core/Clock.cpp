/*
 * Keeps one process-wide pointer to the clock in force; GetClock and NowMs read it on each call,
 * so SetClock takes effect at once.
 */
#include "Clock.h"

#include <chrono>

TMillis TSteadyClock::NowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {
const TSteadyClock steadyClock;
const TClock* currentClock = &steadyClock;
} // namespace

const TClock& GetClock() {
    return *currentClock;
}

TMillis NowMs() {
    return currentClock->NowMs();
}

void SetClock(const TClock* clock) {
    currentClock = clock != nullptr ? clock : &steadyClock;
}
