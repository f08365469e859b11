/*
 * Start writes the valve parameter once, 1.0 for fuel 1 and 0.0 for any other value given.
 */
#include "TIKPrzelacz.h"

#include "ParamNumbers.h"

TIKPrzelacz::TIKPrzelacz(unsigned char fuel) : Fuel(fuel) {}

void TIKPrzelacz::Start() {
    TInstrukcja_v2::Start();
    SetAndSend(LookUp(Par_ZaworLPG_Otwarty), Fuel == 1 ? 1.0 : 0.0);
}

void TIKPrzelacz::Execute() {
    ExecuteCheckThenDone();
}

void TIKPrzelacz::Finish() {
    TInstrukcja_v2::Finish();
}
