#include "TGuiAutoKalibracja.h"

#include "TKontrolerAplikacji.h"
#include "TKontrolerAplikacjiMarki.h"

TGuiAutoKalibracja::TGuiAutoKalibracja() : settings_("TGuiAutoKalibracja", *this) {
    if (TKontrolerAplikacjiMarki* brand = GetKontrolerAplikacjiMarki()) {
        OnLockUserInterface.AddSimple(brand, &TKontrolerAplikacjiMarki::DisableMainControls);
        OnUnlockUserInterface.AddSimple(brand, &TKontrolerAplikacjiMarki::EnableMainControls);
    }
    if (TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
        application->OnApplicationClosing.Add(this, &TGuiAutoKalibracja::OnApplicationClosing);
    }
}

TGuiAutoKalibracja::~TGuiAutoKalibracja() {
    if (TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
        application->OnApplicationClosing.Remove(this, &TGuiAutoKalibracja::OnApplicationClosing);
    }
}

void TGuiAutoKalibracja::OnApplicationClosing(void* /*sender*/) {
    // No calibration program exists yet, so none can be running.
}
