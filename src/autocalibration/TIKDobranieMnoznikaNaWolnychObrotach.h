#pragma once

#include "TDynamicAnsiString.h"
#include "TInstrukcja_v2.h"
#include "TTimeCounter.h"

/// Runs the engine at idle on gas with the cylinders of a mask and waits until the petrol
/// injection time of cylinder 1 has stayed for the stable time inside a window around the
/// measured calibration time, or until the time-out. At its end the model holds, without
/// sending them, the controller's current multiplier, the gas pressure and temperature and,
/// where the model has it, the manifold pressure; the end of the calibration sends them. A
/// time-out takes the values all the same, but marks the program's `IdleNeverSettled`, so
/// that the end of the run says the multiplier may need calibrating again; a later idle step
/// that stores its own values marks it anew.
class TIKDobranieMnoznikaNaWolnychObrotach : public TInstrukcja_v2 {
public:
    explicit TIKDobranieMnoznikaNaWolnychObrotach(unsigned char cylinderMask);

    void Start() override;
    void Execute() override;
    void Finish() override;

    virtual void UseTolerance();
    virtual void SetTolerance(double tolerance);
    virtual void SetStableTime(double seconds);
    virtual void SetTimeout(double seconds);

    /// The injection-time window of the last tick, ms.
    [[nodiscard]] double GetWindowLow() const { return WindowLow; }
    [[nodiscard]] double GetWindowHigh() const { return WindowHigh; }

private:
    TDynamicAnsiString StatusText;
    TDynamicAnsiString InfoText;
    unsigned char Cylinders;
    double StableTime = 5.0;
    double Timeout = 40.0;
    bool ToleranceEnabled = false;
    double Tolerance = 1.0;
    double PressureMin = 0.5;
    double PressureMax = 1.6;
    double WindowLow = 0.0;
    double WindowHigh = 0.0;
    bool Settled = false;
    TTimeCounter TimeoutCounter;
    TTimeCounter StableCounter;
    TTimeCounter HalfStableCounter;

    TAVirtualVarkScalarParam* ParInjectionTime = nullptr;
    TAVirtualVarkScalarParam* ParCalibrationTime = nullptr;
    TAVirtualVarkScalarParam* ParHysteresis = nullptr;
    TAVirtualVarkScalarParam* ParMultiplier = nullptr;
    TAVirtualVarkScalarParam* ParCurrentMultiplier = nullptr;
    TAVirtualVarkScalarParam* ParGasPressure = nullptr;
    TAVirtualVarkScalarParam* ParGasTemperature = nullptr;
    TAVirtualVarkScalarParam* ParWorkingPressure = nullptr;
    TAVirtualVarkScalarParam* ParCalibrationTemperature = nullptr;
    TAVirtualVarkScalarParam* ParCalibrationManifoldPressure = nullptr;
    TAVirtualVarkScalarParam* ParCng = nullptr;
};
