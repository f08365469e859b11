#pragma once

#include "Clock.h"

#include <utility>

/// How often the program shows a live value that changes with every answer of the controller:
/// five times a second, as often as a changing number can be read. A live display shows the
/// first change of each beat (the clock's milliseconds divided by the pace) at once and the
/// rest at the next beat, with the value then current; every live display beats together, so
/// one repaint shows them all.
constexpr int kLivePaceMs = 200;

/// The pace of a live display that is drawn by hand (a chart's live cursor): its owner reports
/// each change of the values behind it and draws it when the pace says it is due, also when no
/// further change comes.
class TLivePace {
public:
    /// The values behind the display changed.
    void Changed() { waiting_ = true; }
    /// Whether a change is to be drawn now: the first of a beat at once, the rest once the
    /// next beat has come. True takes the change.
    [[nodiscard]] bool Due() {
        if (!waiting_ || NowMs() / kLivePaceMs == drawnBeat_) {
            return false;
        }
        waiting_ = false;
        drawnBeat_ = NowMs() / kLivePaceMs;
        return true;
    }
    /// The display was drawn with the present values outside the pace (the link lost or back,
    /// the window seen again): nothing waits, and this beat has had its drawing.
    void Drawn() {
        waiting_ = false;
        drawnBeat_ = NowMs() / kLivePaceMs;
    }
    /// The display was drawn anew for a reason of its own (its data or its view changed): what
    /// waited is shown with it, and the beat's own drawing is still to come. Says whether a
    /// change was waiting.
    bool TakeWaiting() { return std::exchange(waiting_, false); }

private:
    bool waiting_ = false;
    TMillis drawnBeat_ = -1;
};
