#pragma once

#include "TGuiLogic.h"
#include "TNotifyEventList.h"
#include "TSettingsRegistration.h"

class QSettings;

/// The auto-calibration logic. A calibration run locks the program's main controls and
/// unlocks them when it ends: the brand controller's `DisableMainControls` and
/// `EnableMainControls` are subscribed to the two lists when the logic is created.
class TGuiAutoKalibracja : public TGuiLogic {
public:
    TGuiAutoKalibracja();
    ~TGuiAutoKalibracja() override;
    TGuiAutoKalibracja(const TGuiAutoKalibracja&) = delete;
    TGuiAutoKalibracja& operator=(const TGuiAutoKalibracja&) = delete;

    // The calibration keeps nothing in the settings ini file.
    void SaveSettings(QSettings& /*ini*/) {}
    void LoadSettings(QSettings& /*ini*/) {}

    /// The program is closing: a running calibration is stopped first.
    void OnApplicationClosing(void* sender);

    /// Fired when a calibration run locks the user interface.
    TNotifyEventList OnLockUserInterface;
    /// Fired when it unlocks it again.
    TNotifyEventList OnUnlockUserInterface;
    TNotifyEventList OnCalibrationCompleted;

private:
    TSettingsRegistration<TGuiAutoKalibracja> settings_;
};
