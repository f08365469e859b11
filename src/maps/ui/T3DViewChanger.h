#pragma once

#include <string>

/// The look of the 3D map chart: its theme and the three view switches the program options
/// set.
class T3DViewChanger {
public:
    /// Applies the chart look of the named theme ("THEME_0" .. "THEME_4"). A theme that cannot
    /// be loaded leaves the look as it is, is shown as a warning, and gives false.
    [[nodiscard]] bool LoadTheme(const std::string& name);
    [[nodiscard]] const std::string& GetTheme() const { return theme_; }

    void SetShowMapCursor(bool show) { showMapCursor_ = show; }
    void SetShowMouseCursor(bool show) { showMouseCursor_ = show; }
    void SetShowLegend(bool show) { showLegend_ = show; }
    [[nodiscard]] bool GetShowMapCursor() const { return showMapCursor_; }
    [[nodiscard]] bool GetShowMouseCursor() const { return showMouseCursor_; }
    [[nodiscard]] bool GetShowLegend() const { return showLegend_; }

private:
    std::string theme_;
    bool showMapCursor_ = true;
    bool showMouseCursor_ = true;
    bool showLegend_ = true;
};
