#pragma once

#include "ChartSeriesColors.h"
#include "TMapChart.h"

#include <QPointer>
#include <QStackedWidget>
#include <QtDataVisualization/QSurface3DSeries>

#include <functional>
#include <map>
#include <optional>

class QChart;
class QChartView;
class QValueAxis;
class QCustom3DLabel;
class QValue3DAxis;
class QXYSeries;
class Q3DSurface;

/// A point series of the 3D look: each point is shown as a label at its place in the graph,
/// with its mark text when marks are visible and a text is given, else a small marker sign.
class TQt3DPointSeries final : public TStoredMapSeries {
public:
    void SetActive(bool active) override;
    void SetMarksVisible(bool visible) override;
    void Commit() override;
    /// The graph the labels go to (null: none shown).
    void SetGraph(Q3DSurface* graph);
    void SetMarkTextSource(std::function<std::string(int index)> source) override {
        MarkText = std::move(source);
    }
    /// The mark text of point i; empty for none.
    std::function<std::string(int index)> MarkText;
    /// The sign shown at a point without a text.
    std::string Sign = "\u25CF";

private:
    void Remove();
    Q3DSurface* graph_ = nullptr;
    std::vector<QCustom3DLabel*> labels_;
};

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

    [[nodiscard]] TColor GetSeriesColor() const override { return GetColor(); }
    void SetSeriesColor(TColor color) override { SetColor(color); }
    [[nodiscard]] TColor GetLinePenColor() const override;
    void SetLinePenColor(TColor color) override;
    /// Marker size of points, pen width of lines.
    void SetSize(double size);
    [[nodiscard]] QXYSeries* GetQtSeries() const { return series_; }

private:
    QXYSeries* series_;
};

/// A surface of the 3D look over Qt Data Visualization: its palette is a gradient of three
/// colours, and it keeps one colour per point; it can be greyed.
class TQtSurfaceSeries final : public TStoredMapSeries,
                               public TSurfaceSeriesColors,
                               public TValueColorSeries {
public:
    explicit TQtSurfaceSeries(QSurface3DSeries* series);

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
    [[nodiscard]] QSurface3DSeries* GetQtSeries() const { return series_; }

private:
    void ApplyGradient();

    QPointer<QSurface3DSeries> series_;
    TColor start_ = 0xFFFFFF;
    TColor mid_ = 0x808080;
    TColor end_ = 0xFF0000;
    std::vector<TColor> valueColors_;
};

/// The map frame's chart: a Qt Charts view for the flat look and, made when first needed,
/// a Q3DSurface for the 3D look, stacked in one place. Axis, camera and legend settings are
/// kept and handed to whichever of the two exists.
class TQtMapChart final : public QStackedWidget, public TMapChart {
public:
    explicit TQtMapChart(QWidget* parent = nullptr);
    ~TQtMapChart() override;

    void SetView3D(bool on) override;
    void SetCamera(const TMapCamera& camera) override;
    void SetAxisTitle(TMapAxis axis, const std::string& title) override;
    void SetAxisMinimum(TMapAxis axis, double value) override;
    void SetAxisMaximum(TMapAxis axis, double value) override;
    void SetAxisVisible(TMapAxis axis, bool visible) override;
    void SetAxisLabelColor(TMapAxis axis, TColor color) override;
    void SetAxisIncrement(TMapAxis axis, double increment, int minorCount) override;
    void ApplyTheme(const TMapChartTheme& theme) override;
    [[nodiscard]] int GetWidth() const override { return width(); }

    [[nodiscard]] QChart* Chart2D() const { return chart_; }
    [[nodiscard]] QChartView* ChartView() const { return view_; }
    /// The 3D graph; null until the chart first shows its 3D look.
    [[nodiscard]] Q3DSurface* Graph3D() const { return graph_; }

    /// Called with every resize of the chart.
    std::function<void()> OnResize;
    /// Mouse moves (right button held or not) and arrow keys over the 3D look.
    std::function<void(bool rightButton, int x, int y)> OnMouseMove3D;
    std::function<void(int key, bool shift, bool ctrl)> OnKey3D;
    /// A mouse press on the flat look: the point of the named series under it (-1 for
    /// none) and the bottom-axis value under it.
    std::function<void(bool rightButton, int index, double x)> OnClick2D;
    /// Keys on the flat look (Windows key codes: Space, arrows, Insert, Delete, and Tab).
    std::function<void(int key, bool shift, bool ctrl)> OnKey2D;
    /// Mouse on the 3D look: a press, a release, and the surface point a press or a move found
    /// under the pointer (the series' selected point; -1 for none).
    std::function<void(bool rightButton, int x, int y)> OnMousePress3D;
    std::function<void()> OnMouseRelease3D;
    std::function<void(const std::string& series, int index)> OnSurfacePick;
    /// The series whose points a click can hit.
    std::string ClickableSeries = "WykresPunktyMnoznika";

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Create3D();
    void ApplyAxis(TMapAxis axis);
    void ApplyCamera();
    void ApplyTheme3D();
    [[nodiscard]] QValueAxis* Axis2D(TMapAxis axis) const;
    [[nodiscard]] QValue3DAxis* Axis3D(TMapAxis axis) const;

    QChart* chart_ = nullptr;
    QChartView* view_ = nullptr;
    QValueAxis* axes2D_[3] = {};
    QPointer<QWidget> container_;
    Q3DSurface* graph_ = nullptr;
    std::vector<TQtSurfaceSeries*> surfaces_;
    std::vector<TQt3DPointSeries*> points3D_;
    std::optional<TMapChartTheme> theme_;
};
