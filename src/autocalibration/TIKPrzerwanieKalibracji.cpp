#include "TIKPrzerwanieKalibracji.h"

#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v2.h"

TIKPrzerwanieKalibracji::TIKPrzerwanieKalibracji(TColor colour) : Colour(colour) {}

void TIKPrzerwanieKalibracji::Start() {
    SetInfoColor(Colour);
    SetStatusText(TranslateLabel("201"));
    SetInfoText("");
    SetAndSend(LookUp(1310), 0.0);
    if (Vark != nullptr) {
        if (const auto packet = Vark->AbortCalibrationPacket()) {
            packet->Enqueue();
        }
    }
}

void TIKPrzerwanieKalibracji::Execute() {
    SetDone();
}

void TIKPrzerwanieKalibracji::Finish() {}
