#pragma once

#include "TDynamicAnsiString.h"
#include "TInstrukcja_v2.h"
#include "TTimeCounter.h"

/// Waits until the reducer has stayed at 50 °C or above for 2 seconds without a break; each
/// drop below 50 starts the hold again. The info line is red while too cold, yellow while
/// the hold runs.
class TIKOczekiwanieNaTempReduktora : public TInstrukcja_v2 {
public:
    static constexpr double kWarmTemperature = 50.0;
    static constexpr double kHoldSeconds = 2.0;

    void Start() override;
    void Execute() override;
    void Finish() override;

private:
    TDynamicAnsiString StatusText;
    TDynamicAnsiString InfoText;
    TAVirtualVarkScalarParam* ParTemperature = nullptr;
    TTimeCounter HoldCounter;
};
