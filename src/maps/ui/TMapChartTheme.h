#pragma once

#include "TColorHls.h"

#include <map>
#include <string>

/// The look of a series in a chart theme; a colour or size of -1 is left as it is.
struct TMapSeriesLook {
    long long Color = -1;
    double Size = -1.0;
};

/// A look of the map chart, read from one of the program's theme files: the chart's own
/// colours and the look of each series it names.
struct TMapChartTheme {
    std::string Name;
    TColor Background = 0xFFFFFF;
    TColor PlotBackground = 0xFFFFFF;
    TColor Text = 0;
    TColor Grid = 0xC0C0C0;
    std::map<std::string, TMapSeriesLook> Series;
};

/// Reads the theme of that name from the program's resources (":/themes/<name>.json").
/// False, with the reason, when there is no such theme or its file is not a theme.
[[nodiscard]] bool LoadMapChartTheme(const std::string& name, TMapChartTheme& theme, std::string& error);
/// The same from the text of a theme file.
[[nodiscard]] bool ParseMapChartTheme(const std::string& name, const std::string& text, TMapChartTheme& theme,
                                      std::string& error);
