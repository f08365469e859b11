/*
 * Adapts one Qt Charts series to two interfaces: the chart's own for points and looks, and the
 * colour interface through which it is greyed. Both work on the same Qt series, so a colour set
 * through one is seen through the other.
 */
#pragma once

#include "ChartSeriesColors.h"
#include "TMapChart.h"

#include <utility>
#include <vector>

class QXYSeries;

/// A flat series of the chart (points or a line) over Qt Charts; it can be greyed.
class TQtChartSeries final : public TMapChartSeries, public TPoint3DSeriesColors {
public:
    explicit TQtChartSeries(QXYSeries* series) : series_(series) {}

    void SetActive(bool active) override;
    [[nodiscard]] bool IsActive() const override;
    void Clear() override;
    void AddXY(double x, double y) override;
    [[nodiscard]] int GetCount() const override;
    [[nodiscard]] double GetX(int index) const override;
    [[nodiscard]] double GetY(int index) const override;
    void SetXY(int index, double x, double y) override;
    void SetPoints(const std::vector<std::pair<double, double>>& points) override;
    void SetColor(TColor color) override;
    [[nodiscard]] TColor GetColor() const override;
    void SetMarksVisible(bool visible) override;
    [[nodiscard]] bool GetMarksVisible() const override;

    // Forwarding to `SetColor` lets a greyed point series change its marker borders along with the
    // fill.
    [[nodiscard]] TColor GetSeriesColor() const override { return GetColor(); }
    void SetSeriesColor(TColor color) override { SetColor(color); }
    [[nodiscard]] TColor GetLinePenColor() const override;
    void SetLinePenColor(TColor color) override;
    /// Marker size of points, pen width of lines.
    void SetSize(double size);
    [[nodiscard]] QXYSeries* GetQtSeries() const { return series_; }

private:
    // Not owned: the chart adds the series to its `QChart`, which takes it over. It must not be
    // null, as the methods use it unchecked.
    QXYSeries* series_;
};
