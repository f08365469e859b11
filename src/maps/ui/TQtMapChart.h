#pragma once

#include "ChartSeriesColors.h"
#include "TMapChart.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPointer>
#include <QSize>
#include <QStackedWidget>
#include <QVector3D>
#include <QtDataVisualization/QSurface3DSeries>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QChart;
class QPainter;
class QPointF;
class QRectF;
class QChartView;
class QValueAxis;
class QCustom3DLabel;
class QValue3DAxis;
class QTimer;
class QXYSeries;
class Q3DSurface;
class TQtSurfaceSeries;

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
    /// Where set, the points are joined by lines drawn on that surface (which repaints with
    /// every commit), and only the points with a mark text get a label.
    TQtSurfaceSeries* LinesOn = nullptr;
    /// False: the texts stand without a box behind them.
    bool TextBackground = true;
    /// The font of the texts and signs; the chart sets it with the axis labels'.
    void SetFont(const QFont& font);

    /// Where set, only the points it answers true for are shown.
    std::function<bool(int index)> Shown;

private:
    void Remove();
    /// What a label of the graph shows now: a commit changes only what differs.
    struct TLabelState {
        QString text;
        QVector3D position;
        QColor colour;
        float scale = 0.0f;
        bool visible = false;
        bool background = false;
        QFont font;
        bool set = false; // everything above has been handed to the label once
    };
    Q3DSurface* graph_ = nullptr;
    std::vector<QCustom3DLabel*> labels_;
    std::vector<TLabelState> shown_;
    QFont font_{QStringLiteral("Sans"), 30};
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
/// colours, and it keeps one colour per point; it can be greyed. It keeps its points and
/// colours itself; the graph's series exists only while the series is in a graph.
class TQtSurfaceSeries final : public TStoredMapSeries,
                               public TSurfaceSeriesColors,
                               public TValueColorSeries {
public:
    /// `name` names the graph's series; `drawMode` is how the graph draws it.
    TQtSurfaceSeries(std::string name, QSurface3DSeries::DrawFlags drawMode);
    ~TQtSurfaceSeries() override;
    TQtSurfaceSeries(const TQtSurfaceSeries&) = delete;
    TQtSurfaceSeries& operator=(const TQtSurfaceSeries&) = delete;
    /// Makes the graph's series in that graph and shows the kept points and colours in it;
    /// null takes it out of its graph and lets it go.
    void SetGraph(Q3DSurface* graph);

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
    [[nodiscard]] QSurface3DSeries* GetQtSeries() const { return series_; }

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

private:
    /// Columns and rows of the points (runs of equal depth); 0, 0 when they make no grid.
    [[nodiscard]] std::pair<int, int> Grid() const;
    static void PaintOutline(QPainter& painter, const TMapChartSeries& outline,
                             const std::function<QPointF(double, double)>& at);
    void ApplyGradient();

    std::string name_;
    QSurface3DSeries::DrawFlags drawMode_;
    Q3DSurface* graph_ = nullptr;
    QPointer<QSurface3DSeries> series_;
    // What the graph shows now: a commit that changes neither leaves the graph alone.
    std::vector<QVector3D> shownGrid_;
    QImage shownTexture_;
    TColor start_ = 0xFFFFFF;
    TColor mid_ = 0x808080;
    TColor end_ = 0xFF0000;
    std::vector<TColor> valueColors_;
};

class TQtMapChart;

/// The legend of the 3D looks: the titles of the left, bottom and depth axes, each in its
/// colour after a short line of it, in three rows. It stands beside the chart: the 3D graph
/// is a native window that would cover a widget laid over it.
class TMapChartLegend final : public QWidget {
public:
    TMapChartLegend(const TQtMapChart& chart, QWidget* parent);
    /// The tops of the three rows of a legend of that height whose first row starts at top.
    [[nodiscard]] static std::array<int, 3> RowTops(int top, int height);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] std::array<std::pair<QString, QColor>, 3> Rows() const;
    const TQtMapChart& chart_;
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
    /// The 3D graph; null while the chart shows its flat look or cannot be seen: it is made
    /// when the 3D look is shown and let go, with its memory, when the look is left.
    [[nodiscard]] Q3DSurface* Graph3D() const { return graph_; }
    /// The shortest time between two renders of the 3D graph for a change of the data it
    /// shows (the live cursor among them); a turn of the camera is drawn at once.
    static constexpr int kDataFrameMs = 200;
    /// Renders of the 3D graph let through so far.
    [[nodiscard]] int GetRenderCount() const { return renders_; }
    /// Of the rpm labels along the depth axis every this many is shown: as many as the
    /// depth axis has room for at the present camera and size.
    [[nodiscard]] int GetRpmLabelStep() const { return rpmLabelStep_; }
    /// The step that leaves each shown rpm label room for its text when neighbouring labels
    /// 1000 rpm apart stand `spacing` pixels apart on the screen (dx across, dy up), with text
    /// `textWidth` x `textHeight` pixels; the labels are 500 rpm to 5500 rpm.
    [[nodiscard]] static int RpmLabelStepFor(double dx, double dy, double textWidth, double textHeight);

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
    /// under the pointer (the series' selected point; -1 for none) with the place on the graph
    /// under the pointer in axis values (x bottom, z depth; NaN when off the graph).
    std::function<void(bool rightButton, int x, int y)> OnMousePress3D;
    std::function<void()> OnMouseRelease3D;
    std::function<void(const std::string& series, int index, double x, double z)> OnSurfacePick;
    void SetLegendActive(bool active) override;
    /// The legend the frame placed beside the chart (null: none); shown while the legend is
    /// active in a 3D look.
    void SetLegend(TMapChartLegend* legend);
    /// The series whose points a click can hit.
    std::string ClickableSeries = "WykresPunktyMnoznika";

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Create3D();
    /// Lets the graph go with everything in it; the series keep their points.
    void Destroy3D();
    /// Lets a render of the graph through, or holds it until `kDataFrameMs` after the last.
    [[nodiscard]] bool HoldRender();
    /// The graph's own events (mouse, keys): true when taken.
    bool GraphEvent(QEvent* event);
    /// The rpm label step for the present camera, size and font; the labels are shown anew
    /// when it changed.
    void PlaceRpmLabels();
    void ApplyAxis(TMapAxis axis);
    void ApplyCamera();
    void ApplyTheme3D();
    /// The graph's proportions and label font for the place it has.
    void Fit3D();
    [[nodiscard]] QValueAxis* Axis2D(TMapAxis axis) const;
    [[nodiscard]] QValue3DAxis* Axis3D(TMapAxis axis) const;

    QChart* chart_ = nullptr;
    QChartView* view_ = nullptr;
    QValueAxis* axes2D_[3] = {};
    QPointer<QWidget> container_;
    Q3DSurface* graph_ = nullptr;
    // Render pacing: when the last render ran, whether the next may run at once (a camera
    // or size change), and the timer that lets a held render through.
    qint64 lastRenderMs_ = -1;
    bool renderAtOnce_ = true;
    QTimer* heldRender_ = nullptr;
    // Set while an event of the graph's own is handled: the graph is then not let go in it.
    int inGraphEvent_ = 0;
    int rpmLabelStep_ = 1;
    int renders_ = 0;
    std::vector<TQtSurfaceSeries*> surfaces_;
    std::vector<TQt3DPointSeries*> points3D_;
    std::optional<TMapChartTheme> theme_;
    QPointer<TMapChartLegend> legend_;
    void UpdateLegend();
    /// The selected point and the graph position come from the same render in either order:
    /// both are read once the render is over.
    void QueuePick();
    void DispatchPick();
    void QueryAt(const QPoint& at);
    QPointer<QSurface3DSeries> pickSeries_;
    bool pickQueued_ = false;

    /// A flat series of the multiplier drawn in the 3D look too, in the front plane (the
    /// smallest depth): a line as a thin ridge, points as signs.
    struct TMirror3D {
        TQtChartSeries* flat = nullptr;
        QPointer<QSurface3DSeries> ridge;
        std::unique_ptr<TQt3DPointSeries> points;
    };
    void UpdateMirror(TMirror3D& mirror);
    std::vector<std::unique_ptr<TMirror3D>> mirrors_;
};
