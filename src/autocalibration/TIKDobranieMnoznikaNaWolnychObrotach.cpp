/*
 * Holds the engine on gas until its injection time settles or time runs out, then stores the
 * readings in the model. Start looks up the parameters and arms three counters, Execute judges
 * every tick against a window, and Finish copies the current values into the calibration ones. The
 * list shared with other steps remembers which questions were already asked and whether idle
 * settled.
 */
#include "TIKDobranieMnoznikaNaWolnychObrotach.h"

#include "ParamNumbers.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"
#include "TListaInstrukcji_v2.h"

namespace {

// Widens the window on both sides, so that even a hysteresis of 0 leaves a band 0.02 wide.
constexpr double kWindowMargin = 0.01;
constexpr double kLowestGasPressure = 0.5;
constexpr double kHighestLpgPressure = 1.6;
constexpr double kHighestCngPressure = 999.0;
/// Manifold pressure at calibration: only controllers of generation 8 and later keep it.

} // namespace

TIKDobranieMnoznikaNaWolnychObrotach::TIKDobranieMnoznikaNaWolnychObrotach(unsigned char cylinderMask)
    : Cylinders(cylinderMask) {}

void TIKDobranieMnoznikaNaWolnychObrotach::UseTolerance() {
    ToleranceEnabled = true;
}

void TIKDobranieMnoznikaNaWolnychObrotach::SetTolerance(double tolerance) {
    Tolerance = tolerance;
}

void TIKDobranieMnoznikaNaWolnychObrotach::SetStableTime(double seconds) {
    StableTime = seconds;
}

void TIKDobranieMnoznikaNaWolnychObrotach::SetTimeout(double seconds) {
    Timeout = seconds;
}

void TIKDobranieMnoznikaNaWolnychObrotach::Start() {
    TInstrukcja_v2::Start();
    ParInjectionTime = LookUp(Par_Wtrysk_CzasWtrBenz1);
    ParCalibrationTime = LookUp(180);
    ParHysteresis = LookUp(183);
    ParMultiplier = LookUp(181);
    ParCurrentMultiplier = LookUp(1070);
    ParGasPressure = LookUp(1050);
    ParGasTemperature = LookUp(1111);
    ParWorkingPressure = LookUp(Par_Kalibracja_CisnienieRobocze);
    ParCalibrationTemperature = LookUp(182);
    ParCng = LookUp(221);
    // Stays null on a model without this parameter, which tells Finish to skip the manifold
    // pressure.
    ParCalibrationManifoldPressure = nullptr;
    if (VirtualVark && VirtualVark->HasParam(Par_Kalibracja_CisnienieWKolektorze)) {
        ParCalibrationManifoldPressure = LookUp(Par_Kalibracja_CisnienieWKolektorze);
    }

    StatusText = TranslateLabel("202_9");
    InfoText = TranslateLabel("202_10");
    SetStatusText(StatusText.GetText());
    SetInfoText(InfoText.GetText());

    SetCylindersOnGas(Cylinders);
    PressureMin = kLowestGasPressure;
    PressureMax = ValueOf(ParCng) == 1.0 ? kHighestCngPressure : kHighestLpgPressure;
    SetAndSend(LookUp(Par_ZaworLPG_Otwarty), 1.0);

    // The intervals are read here, so SetTimeout and SetStableTime must be called before Start to
    // have an effect.
    TimeoutCounter.SetInterval(Timeout);
    TimeoutCounter.Start();
    StableCounter.SetInterval(StableTime);
    StableCounter.Start();
    HalfStableCounter.SetInterval(StableTime * 0.5);
    HalfStableCounter.Start();
}

void TIKDobranieMnoznikaNaWolnychObrotach::Execute() {
    TInstrukcja_v2::Execute();
    if (HasEndedCalibration()) {
        return;
    }
    // This counter is not restarted when the time leaves the window, so the pressure is judged
    // from half the stable time after Start, 2.5 s by default. Once asked, the question is not
    // repeated by this step or a later one on the same list.
    if (List != nullptr && !List->GasPressureAsked && HalfStableCounter.IsElapsed()) {
        const double pressure = ValueOf(ParGasPressure);
        if (pressure < PressureMin || pressure > PressureMax) {
            List->GasPressureAsked = true;
            if (!AskYes("202_11", pressure)) {
                EndCalibration();
                return;
            }
        }
    }
    const double k = ToleranceEnabled ? Tolerance : 1.0;
    const double centre = ValueOf(ParCalibrationTime);
    const double halfWidth = ValueOf(ParHysteresis) * k;
    // With a calibration time of 4.00, a hysteresis of 0.10 and a tolerance of 4 the window is
    // 3.59 to 4.41; with the tolerance off it is 3.89 to 4.11.
    WindowLow = centre - halfWidth - kWindowMargin;
    WindowHigh = centre + halfWidth + kWindowMargin;
    const double time = ValueOf(ParInjectionTime);
    // A single tick outside the window starts the stable time over, so only an unbroken stay
    // counts.
    if (time < WindowLow || time > WindowHigh) {
        StableCounter.Restart();
    }
    // Tested before the time-out, so a step that reaches both on the same tick counts as settled.
    if (StableCounter.IsElapsed()) {
        Settled = true;
        SetDone();
    } else if (TimeoutCounter.IsElapsed()) {
        SetDone();
    }
}

void TIKDobranieMnoznikaNaWolnychObrotach::Finish() {
    TInstrukcja_v2::Finish();
    if (HasEndedCalibration()) {
        return;
    }
    // Asked before anything is stored: a refusal ends the calibration with this step's readings
    // left out of the model.
    if (List != nullptr && !List->GasTemperatureAsked && ValueOf(ParGasTemperature) < 0.0) {
        List->GasTemperatureAsked = true;
        if (!AskYes("202_13", ValueOf(ParGasTemperature))) {
            EndCalibration();
            return;
        }
    }
    SetWithoutTransfer(ParCalibrationTime, ValueOf(ParCalibrationTime));
    SetWithoutTransfer(ParMultiplier, ValueOf(ParCurrentMultiplier));
    SetWithoutTransfer(ParWorkingPressure, ValueOf(ParGasPressure));
    SetWithoutTransfer(ParCalibrationTemperature, ValueOf(ParGasTemperature));
    if (ParCalibrationManifoldPressure != nullptr) {
        SetWithoutTransfer(ParCalibrationManifoldPressure, ValueOf(ParManifoldPressure));
    }
    if (List != nullptr) {
        // Overwrites the mark of an earlier idle step, so the last one to get this far decides.
        List->IdleNeverSettled = !Settled;
    }
}
