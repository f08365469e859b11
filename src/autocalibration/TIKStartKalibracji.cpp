#include "TIKStartKalibracji.h"

#include "MessageBoxFlags.h"
#include "TDialogBox.h"
#include "TListaInstrukcji_v2.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v2.h"

TIKStartKalibracji::TIKStartKalibracji(TColor colour) : Colour(colour) {}

TIKStartKalibracji::~TIKStartKalibracji() {
    Unsubscribe();
}

void TIKStartKalibracji::Start() {
    TInstrukcja_v2::Start();
    // Before anything of the run reaches the model or the controller.
    if (List != nullptr && VirtualVark) {
        List->SettingsBeforeStart.Hold(*VirtualVark);
    }
    ParMultiplier = LookUp(181);
    if (Vark != nullptr) {
        Packet = Vark->StartCalibrationPacket();
    }
    if (Packet) {
        Packet->OnSucceeded.Add(this, &TIKStartKalibracji::OnStartConfirmed);
        Packet->OnFailed.Add(this, &TIKStartKalibracji::OnStartFailed);
    }
    SetStatusColor(Colour);
    SetInfoColor(Colour);
    SetStatusText(TranslateLabel("201"));
    SetInfoText("");
    if (ValueOf(ParRpm) < 50.0 || ValueOf(ParIgnition) == 0.0) {
        (void)ShowBox(TDialogBox::Warning, "202_1", MB_OK);
        EndCalibration();
    } else if (!Packet) {
        // A model without the generation-2 requests cannot be calibrated.
        (void)ShowBox(TDialogBox::Warning, "801", MB_OK);
        EndCalibration();
    } else {
        SetWithoutTransfer(ParMultiplier, kStartMultiplier);
        Packet->Enqueue();
    }
}

void TIKStartKalibracji::Execute() {
    TInstrukcja_v2::Execute();
}

void TIKStartKalibracji::Finish() {
    TInstrukcja_v2::Finish();
    Unsubscribe();
}

void TIKStartKalibracji::OnStartConfirmed() {
    if (!HasEndedCalibration()) {
        SetDone();
    }
}

void TIKStartKalibracji::OnStartFailed() {
    // Waiting on would hold the calibration until the user stops it; the failed request
    // has already been tried as often as the link allows.
    if (IsDone()) {
        return;
    }
    (void)ShowBox(TDialogBox::Warning, "801", MB_OK);
    EndCalibration();
}

void TIKStartKalibracji::Unsubscribe() {
    if (Packet) {
        Packet->OnSucceeded.Remove(this, &TIKStartKalibracji::OnStartConfirmed);
        Packet->OnFailed.Remove(this, &TIKStartKalibracji::OnStartFailed);
        Packet.reset();
    }
}
