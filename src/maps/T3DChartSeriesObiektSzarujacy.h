#pragma once

#include "ChartSeriesColors.h"

/// Shows a chart series as inactive by turning its series-wide colours into greys, and
/// brings the colours back: the series and line colour of a 3D point series, the palette of
/// a surface series. Does not own the series.
class T3DChartSeriesObiektSzarujacy {
public:
    T3DChartSeriesObiektSzarujacy() = default;
    T3DChartSeriesObiektSzarujacy(const T3DChartSeriesObiektSzarujacy&) = delete;
    T3DChartSeriesObiektSzarujacy& operator=(const T3DChartSeriesObiektSzarujacy&) = delete;
    virtual ~T3DChartSeriesObiektSzarujacy() = default;

    virtual void SplitColor(TColor color, unsigned char& red, unsigned char& green,
                            unsigned char& blue) const;
    [[nodiscard]] virtual TColor MakeColor(unsigned char red, unsigned char green, unsigned char blue) const;
    /// The grey of equal brightness: level = trunc(0.3 R + 0.6 G + 0.1 B) in each byte.
    [[nodiscard]] TColor GreyOf(TColor color) const;

    /// Takes the series (a point series, a surface series or neither) and remembers its colours.
    virtual void SetSeries(TChartSeriesColors* series);
    [[nodiscard]] virtual bool IsActive() const { return !greyed_; }
    virtual void SaveColors();
    /// Remembers the colours and greys them; does nothing while greyed.
    virtual void Deactivate();
    /// Puts the remembered colours back (also on an active series).
    virtual void Activate();

private:
    bool greyed_ = false;
    TPoint3DSeriesColors* pointSeries_ = nullptr;
    TColor seriesColor_ = 0;
    TColor lineColor_ = 0;
    TSurfaceSeriesColors* surfaceSeries_ = nullptr;
    TColor startColor_ = 0;
    TColor midColor_ = 0;
    TColor endColor_ = 0;
};
