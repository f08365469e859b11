#pragma once

#include "Clock.h"

/// How the recognition waits. It blocks the thread for the short spacing between the writes
/// of a probe and lets the program's events run while it listens for answers, so that
/// timers, the port's own step and a user's abort keep working. Tests put a pump here that
/// moves a fake clock instead of sleeping.
class TRecognitionPump {
public:
    TRecognitionPump() = default;
    TRecognitionPump(const TRecognitionPump&) = delete;
    TRecognitionPump& operator=(const TRecognitionPump&) = delete;
    virtual ~TRecognitionPump() = default;

    /// Blocks the calling thread for about this long.
    virtual void Pause(TMillis ms) = 0;
    /// Runs the events that are due, once, and returns.
    virtual void ProcessEvents() = 0;
};
