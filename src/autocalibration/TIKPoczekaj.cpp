/*
 * Start arms the counter; each tick runs the common check first, and an ended calibration returns
 * before the elapsed time counts.
 */
#include "TIKPoczekaj.h"

TIKPoczekaj::TIKPoczekaj(double seconds) : Seconds(seconds) {}

void TIKPoczekaj::Start() {
    TInstrukcja_v2::Start();
    Counter.SetInterval(Seconds);
    Counter.Start();
}

void TIKPoczekaj::Execute() {
    TInstrukcja_v2::Execute();
    if (HasEndedCalibration()) {
        return;
    }
    if (Counter.IsElapsed()) {
        SetDone();
    }
}

void TIKPoczekaj::Finish() {
    TInstrukcja_v2::Finish();
}
