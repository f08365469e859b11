#pragma once

#include "TKontrolerAplikacjiMarkiOgolny.h"

/// The brand controller of this edition: its data sub-folder, default language file and
/// name, and its own parameters tab in the bind, refresh and language fan-outs.
class TKontrolerAplikacjiMarkiZemo final : public TKontrolerAplikacjiMarkiOgolny {
public:
    using TKontrolerAplikacjiMarkiOgolny::TKontrolerAplikacjiMarkiOgolny;

    static constexpr const char* kParametersTab = "TFrameTabParametryZemo";

    [[nodiscard]] std::string GetDataSubfolder() override { return "/Zemo II/"; }
    [[nodiscard]] std::string GetDefaultLanguageFile() override;
    void SetLanguageFile(const std::string& path) override;
    [[nodiscard]] std::string GetBrandName() override { return "Zemo"; }
    void SetMainWindowEnabled(bool enabled) override;

protected:
    [[nodiscard]] std::vector<std::string> EditionBindOrder() const override { return {kParametersTab}; }
    [[nodiscard]] std::vector<std::string> EditionRefreshOrder() const override { return {kParametersTab}; }

private:
    /// Message boxes open that lock the main window, and the parts of it they disabled.
    int mainWindowLocks_ = 0;
    std::vector<QPointer<QWidget>> lockedContent_;
};
