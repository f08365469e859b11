#pragma once

#include "TProgramWindow.h"

#include <string>
#include <utility>

/// Puts a logic object that owns a part of the settings ini file into the window register
/// under its class name, for as long as the registration lives (a member of the owner).
template <class TOwner> class TSettingsRegistration final : public TProgramWindow {
public:
    TSettingsRegistration(std::string className, TOwner& owner)
        : className_(std::move(className)), owner_(owner) {
        RegisterProgramWindow(className_, this);
    }
    ~TSettingsRegistration() override { UnregisterProgramWindow(className_, this); }
    TSettingsRegistration(const TSettingsRegistration&) = delete;
    TSettingsRegistration& operator=(const TSettingsRegistration&) = delete;

    void LoadSettings(TCustomIniFile& ini) override { owner_.LoadSettings(ini); }
    void SaveSettings(TCustomIniFile& ini) override { owner_.SaveSettings(ini); }

private:
    std::string className_;
    TOwner& owner_;
};
