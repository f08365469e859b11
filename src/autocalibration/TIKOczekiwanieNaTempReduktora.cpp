/*
 * Holds the calibration back until a temperature has kept its minimum for a set time, showing the
 * current reading on every tick.
 */
#include "TIKOczekiwanieNaTempReduktora.h"

#include "TCalibrationLabel.h"

void TIKOczekiwanieNaTempReduktora::Start() {
    TInstrukcja_v2::Start();
    ParTemperature = LookUp(1110);
    StatusText = TranslateLabel("202_3");
    InfoText = TranslateLabel("202_4");
    if (ValueOf(ParTemperature) < kWarmTemperature) {
        SetInfoColor(kCalibrationRed);
    }
    HoldCounter.SetInterval(kHoldSeconds);
}

void TIKOczekiwanieNaTempReduktora::Execute() {
    TInstrukcja_v2::Execute();
    if (HasEndedCalibration()) {
        return;
    }
    const double temperature = ValueOf(ParTemperature);
    SetStatusText(StatusText.ReplaceWithInt("%s", static_cast<int>(kWarmTemperature)));
    SetInfoText(InfoText.ReplaceWithFloat("%s", temperature));
    if (temperature < kWarmTemperature) {
        HoldCounter.Stop();
        SetInfoColor(kCalibrationRed);
    } else if (!HoldCounter.IsElapsed()) {
        // Runs on every warm tick until the hold is over, so Start must not rewind a counter
        // already running; only the Stop in the cold branch breaks the hold.
        HoldCounter.Start();
        SetInfoColor(kCalibrationYellow);
    }
    if (HoldCounter.IsElapsed()) {
        SetDone();
    }
}

void TIKOczekiwanieNaTempReduktora::Finish() {
    TInstrukcja_v2::Finish();
}
