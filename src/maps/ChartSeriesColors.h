#pragma once

#include "TColorHls.h"

#include <cstdint>
#include <vector>

/// The colours of one chart series, as the greying objects see them. A chart adapter
/// implements the kinds its series has; the greying objects find them by dynamic_cast.
class TChartSeriesColors {
public:
    TChartSeriesColors() = default;
    TChartSeriesColors(const TChartSeriesColors&) = delete;
    TChartSeriesColors& operator=(const TChartSeriesColors&) = delete;
    virtual ~TChartSeriesColors() = default;
};

/// A 3D point series: its series colour and the colour of its line.
class TPoint3DSeriesColors : public virtual TChartSeriesColors {
public:
    [[nodiscard]] virtual TColor GetSeriesColor() const = 0;
    virtual void SetSeriesColor(TColor color) = 0;
    [[nodiscard]] virtual TColor GetLinePenColor() const = 0;
    virtual void SetLinePenColor(TColor color) = 0;
};

/// A surface series: the three colours of its palette.
class TSurfaceSeriesColors : public virtual TChartSeriesColors {
public:
    [[nodiscard]] virtual TColor GetStartColor() const = 0;
    virtual void SetStartColor(TColor color) = 0;
    [[nodiscard]] virtual TColor GetMidColor() const = 0;
    virtual void SetMidColor(TColor color) = 0;
    [[nodiscard]] virtual TColor GetEndColor() const = 0;
    virtual void SetEndColor(TColor color) = 0;
};

/// Point colours with a meaning of their own: no colour (the cell is not drawn), and the
/// colour the series' palette gives the point's value.
constexpr TColor kColorNone = 0x1FFFFFFF;
constexpr TColor kColorAuto = 0x20000000;

/// A series whose points are coloured one by one.
class TValueColorSeries : public virtual TChartSeriesColors {
public:
    [[nodiscard]] virtual int GetCount() const = 0;
    [[nodiscard]] virtual TColor GetValueColor(int index) const = 0;
    virtual void SetValueColor(int index, TColor color) = 0;
};

/// A colour table of the user's, greyed and restored together with a series.
using TColorTable = std::vector<TColor>;
