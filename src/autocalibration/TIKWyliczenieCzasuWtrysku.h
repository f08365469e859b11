#pragma once

#include "TDynamicAnsiString.h"
#include "TInstrukcja_v2.h"
#include "TTimeCounter.h"

#include <cstdint>

/// Measures the petrol injection time of cylinder 1 at idle for 10 seconds from its smallest
/// and largest raw reading, then stores the mean, the spread around it and, when fixed
/// values were set, the starting multiplier in the model, and sends the three in one
/// calibration request.
///
/// A mean above what the calibration time can hold (25.5 ms) ends the calibration with the
/// warning "202_60" instead of storing a clipped time.
class TIKWyliczenieCzasuWtrysku : public TInstrukcja_v2 {
public:
    static constexpr double kMeasureSeconds = 10.0;
    /// The largest calibration injection time the controller keeps, ms.
    static constexpr double kLargestMeanTime = 25.5;

    void Start() override;
    void Execute() override;
    void Finish() override;

    /// The multiplier written for a CNG and for an LPG installation.
    virtual void SetFixedValues(double cng, double lpg);
    virtual void SetTimeFactor(double factor);
    virtual void SetSpreadOffset(double offset);

    [[nodiscard]] double GetMeanTime() const { return MeanTime; }
    [[nodiscard]] double GetSpread() const { return Spread; }

private:
    TDynamicAnsiString StatusText;
    TDynamicAnsiString InfoText;
    TTimeCounter MeasureCounter;
    bool HasReading = false;
    std::uint32_t MinRaw = 0;
    std::uint32_t MaxRaw = 0;
    double TimeFactor = 1.0;
    double SpreadOffset = 0.1;
    double MeanTime = 0.0;
    double Spread = 0.0;
    bool FixedMultiplierSet = false;
    double CngMultiplier = 1.28;
    double LpgMultiplier = 1.28;

    TAVirtualVarkScalarParam* ParInjectionTime = nullptr;
    TAVirtualVarkScalarParam* ParCng = nullptr;
    TAVirtualVarkScalarParam* ParCalibrationTime = nullptr;
    TAVirtualVarkScalarParam* ParHysteresis = nullptr;
    TAVirtualVarkScalarParam* ParMultiplier = nullptr;
};
