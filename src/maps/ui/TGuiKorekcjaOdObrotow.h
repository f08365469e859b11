#pragma once

#include "TGuiLogic.h"
#include "TSettingsRegistration.h"

class QSettings;

/// The rpm-correction logic; it owns the section "FormRPMCorrection" of the settings ini file.
class TGuiKorekcjaOdObrotow : public TGuiLogic {
public:
    TGuiKorekcjaOdObrotow() : settings_("TGuiKorekcjaOdObrotow", *this) {}

    // The editor has no settings of its own yet.
    void SaveSettings(QSettings& /*ini*/) {}
    void LoadSettings(QSettings& /*ini*/) {}

private:
    TSettingsRegistration<TGuiKorekcjaOdObrotow> settings_;
};
