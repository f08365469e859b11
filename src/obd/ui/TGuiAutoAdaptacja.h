#pragma once

#include "TGuiLogic.h"
#include "TSettingsRegistration.h"

class QSettings;

/// The auto-adaptation logic; it owns the section "FormAutoAdaptacja" of the settings ini file.
class TGuiAutoAdaptacja : public TGuiLogic {
public:
    TGuiAutoAdaptacja() : settings_("TGuiAutoAdaptacja", *this) {}

    // The adaptation has no settings of its own yet.
    void SaveSettings(QSettings& /*ini*/) {}
    void LoadSettings(QSettings& /*ini*/) {}

private:
    TSettingsRegistration<TGuiAutoAdaptacja> settings_;
};
