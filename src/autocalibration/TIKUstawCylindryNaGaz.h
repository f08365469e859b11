#pragma once

#include "TInstrukcja_v2.h"

/// Puts the cylinders of a mask on gas (bit k - 1 selects cylinder k, up to the engine's
/// cylinder count) and the others off gas; done after one checked tick.
class TIKUstawCylindryNaGaz : public TInstrukcja_v2 {
public:
    explicit TIKUstawCylindryNaGaz(unsigned char mask);

    void Start() override;
    void Execute() override;
    void Finish() override;

private:
    unsigned char Mask;
};
