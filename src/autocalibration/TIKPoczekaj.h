#pragma once

#include "TInstrukcja_v2.h"
#include "TTimeCounter.h"

/// A fixed wait: done on the first tick after the seconds have passed since its start.
class TIKPoczekaj : public TInstrukcja_v2 {
public:
    explicit TIKPoczekaj(double seconds);

    void Start() override;
    void Execute() override;
    void Finish() override;

private:
    double Seconds;
    TTimeCounter Counter;
};
