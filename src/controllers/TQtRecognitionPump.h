#pragma once

#include "TRecognitionPump.h"

/// The program's pump: sleeps for a pause and runs the Qt events that are due. Each pass of
/// a listening loop also yields the processor for a millisecond, so that waiting for an
/// answer does not keep a core busy.
class TQtRecognitionPump final : public TRecognitionPump {
public:
    void Pause(TMillis ms) override;
    void ProcessEvents() override;
};
