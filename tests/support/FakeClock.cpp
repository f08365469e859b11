/*
 * Registers the object as the clock, and withdraws it on destruction.
 */
#include "FakeClock.h"

FakeClock::FakeClock(TMillis start) : now_(start) {
    SetClock(this);
}

FakeClock::~FakeClock() {
    SetClock(nullptr);
}
