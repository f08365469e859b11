// The firmware transfer as far as the model and the recognition rely on it: the flags, the
// firmware port, and a transfer that never starts. The upload itself is still to be built.

#include "TKontrolerVark_v2.h"

#include <utility>

void TKontrolerVark_v2::ClearFirmwareUpdateAvailable() {
    firmwareUpdateAvailable_ = false;
}

void TKontrolerVark_v2::SetFirmwareUpdateAvailable() {
    firmwareUpdateAvailable_ = true;
}

void TKontrolerVark_v2::StartFirmwareTransfer() {}

void TKontrolerVark_v2::StepFirmwareTransfer() {}

void TKontrolerVark_v2::ReservedFirmwareOperation() {}

void TKontrolerVark_v2::EnterUpdateOnlyMode() {
    updateOnlyMode_ = true;
    firmwareUpdateAvailable_ = true;
}

void TKontrolerVark_v2::SetBootloaderMode(bool on) {
    bootloaderMode_ = on;
}

bool TKontrolerVark_v2::IsBootloaderMode() {
    return bootloaderMode_;
}

void TKontrolerVark_v2::UseModelPortForFirmware() {
    SetFirmwarePort(GetCommPort());
}

void TKontrolerVark_v2::SetFirmwarePort(std::shared_ptr<TVirtualVarkCommPort> port) {
    firmwarePort_ = std::move(port);
}

bool TKontrolerVark_v2::IsFirmwareUpdateAvailable() {
    return firmwareUpdateAvailable_;
}

// No upload is built yet: the request is refused without a word, as any refusal is.
void TKontrolerVark_v2::StartFirmwareUpdate(double /*modelNumber*/, TBytes /*image*/) {}

bool TKontrolerVark_v2::IsFirmwareUpdateIdle() {
    return true;
}

bool TKontrolerVark_v2::IsFirmwareUpdateRunning() {
    return false;
}

void TKontrolerVark_v2::AbortFirmwareUpdate() {}

int TKontrolerVark_v2::GetFirmwareUpdateProgress() {
    return 0;
}

bool TKontrolerVark_v2::IsFirmwareUpdateSucceeded() {
    return false;
}

bool TKontrolerVark_v2::IsUpdateOnlyMode() {
    return updateOnlyMode_;
}
