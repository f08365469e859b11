#pragma once

#include "TInstrukcja_v2.h"

/// Switches the engine to gas (1) or petrol (0); done after one checked tick.
class TIKPrzelacz : public TInstrukcja_v2 {
public:
    explicit TIKPrzelacz(unsigned char fuel);

    void Start() override;
    void Execute() override;
    void Finish() override;

private:
    unsigned char Fuel;
};
