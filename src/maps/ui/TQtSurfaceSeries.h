#pragma once

#include "ChartSeriesColors.h"
#include "TGraphScreen.h"
#include "TMapChart.h"
#include "TMapGraph3D.h"

#include <QImage>
#include <QLinearGradient>
#include <QVector3D>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QColor;
class QPainter;
class QPointF;
class QRectF;

/// A surface of the 3D look: its palette is a gradient of three colours, and it keeps one
/// colour per point; it can be greyed. It keeps its points and colours itself; the graph's
/// surface exists only while the series is in a graph.
class TQtSurfaceSeries final : public TStoredMapSeries,
                               public TSurfaceSeriesColors,
                               public TValueColorSeries {
public:
    /// `name` names the graph's series; `wireframe`: its grid lines are drawn over it.
    TQtSurfaceSeries(std::string name, bool wireframe);
    ~TQtSurfaceSeries() override;
    TQtSurfaceSeries(const TQtSurfaceSeries&) = delete;
    TQtSurfaceSeries& operator=(const TQtSurfaceSeries&) = delete;
    [[nodiscard]] const std::string& GetName() const { return name_; }
    /// Makes the graph's surface in that graph and shows the kept points and colours in it;
    /// null takes it out of its graph and lets it go.
    void SetGraph(TMapGraph3D* graph);

    void SetActive(bool active) override;
    void AddXY(double x, double y) override { AddXYZ(x, y, 0.0); }
    void AddXYZ(double x, double y, double z) override;
    void Clear() override;
    /// Shows the points as a grid (its rows are the runs of equal depth) coloured by a
    /// texture: point k's colour fills the cell between its row and the row before, from
    /// its column to the next, in proportion to the axes.
    void Commit() override;

    [[nodiscard]] TColor GetStartColor() const override { return start_; }
    void SetStartColor(TColor color) override;
    [[nodiscard]] TColor GetMidColor() const override { return mid_; }
    void SetMidColor(TColor color) override;
    [[nodiscard]] TColor GetEndColor() const override { return end_; }
    void SetEndColor(TColor color) override;
    [[nodiscard]] int GetCount() const override { return TStoredMapSeries::GetCount(); }
    [[nodiscard]] TColor GetValueColor(int index) const override;
    void SetValueColor(int index, TColor color) override;
    /// The graph's series; null while the series is in no graph.
    [[nodiscard]] QSurface3DSeries* GetQtSeries() const {
        return surface_ ? surface_->GetQtSeries() : nullptr;
    }
    /// The graph's surface; null while the series is in no graph.
    [[nodiscard]] TGraphSurface3D* GetGraphSurface() const { return surface_.get(); }

    /// The grid the graph draws of this series (axis values); empty while the series is in no
    /// graph or is not drawn.
    [[nodiscard]] TGraphScreen::TSurface DrawnGrid() const;

    /// Where set, called when what the graph draws of this series changes (its grid, or
    /// whether it is shown): the texts standing behind it may be hidden now, or free.
    std::function<void()> DrawnChanged;
    /// Where set, the coloured cells are hatched in this colour.
    TColor Hatch = kColorNone;
    /// False: the series keeps its points and colours but another series draws them.
    bool Drawn = true;
    /// Paints over the cells; `at` gives the texture position of an (x, z) of the grid.
    std::function<void(QPainter& painter, const std::function<QPointF(double x, double z)>& at)> PaintOver;
    /// Series whose points, while active, are joined by lines drawn on the surface (a single
    /// point by a small square): they follow the surface wherever it bends.
    std::vector<const TMapChartSeries*> Outlines;
    /// Paints the texture again (colours and lines) without touching the grid; the graph
    /// gets it when it differs from the one it has.
    void RepaintTexture();
    /// The texture of the kept points and colours (null when they make no grid).
    [[nodiscard]] QImage PaintTexture() const;
    /// The palette as the graph's gradient.
    [[nodiscard]] QLinearGradient Gradient() const;
    /// The texture's extent in pixels.
    [[nodiscard]] static QRectF TextureRect();
    /// Hatches a cell of the texture in `colour`: a tint of it under a cross of lines bold
    /// enough that the cell keeps its colour where the graph draws the texture smaller than
    /// it is (the chart at the program's own size) and shows its hatching where larger.
    static void HatchCell(QPainter& painter, const QRectF& cell, const QColor& colour);

private:
    /// Columns and rows of the points (runs of equal depth); 0, 0 when they make no grid.
    [[nodiscard]] std::pair<int, int> Grid() const;
    static void PaintOutline(QPainter& painter, const TMapChartSeries& outline,
                             const std::function<QPointF(double, double)>& at);
    void ApplyGradient();

    std::string name_;
    bool wireframe_;
    std::unique_ptr<TGraphSurface3D> surface_;
    // What the graph shows now: a commit that changes neither leaves the graph alone.
    std::vector<QVector3D> shownGrid_;
    QImage shownTexture_;
    TColor start_ = 0xFFFFFF;
    TColor mid_ = 0x808080;
    TColor end_ = 0xFF0000;
    std::vector<TColor> valueColors_;
};
