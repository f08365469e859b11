/*
 * Start writes the whole mask in one pass; the tick after it only runs the common check.
 */
#include "TIKUstawCylindryNaGaz.h"

TIKUstawCylindryNaGaz::TIKUstawCylindryNaGaz(unsigned char mask) : Mask(mask) {}

void TIKUstawCylindryNaGaz::Start() {
    TInstrukcja_v2::Start();
    SetCylindersOnGas(Mask);
}

void TIKUstawCylindryNaGaz::Execute() {
    ExecuteCheckThenDone();
}

void TIKUstawCylindryNaGaz::Finish() {
    TInstrukcja_v2::Finish();
}
