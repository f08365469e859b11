#pragma once

#include "TColorHls.h"
#include "TInstrukcja_v2.h"

/// The abort step: back to petrol and the abort request to the controller. It runs no common
/// check, so nothing can end it; it is done at its first tick.
class TIKPrzerwanieKalibracji : public TInstrukcja_v2 {
public:
    explicit TIKPrzerwanieKalibracji(TColor colour);

    void Start() override;
    void Execute() override;
    void Finish() override;

private:
    TColor Colour;
};
