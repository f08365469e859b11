#pragma once

#include "TGraphFit.h"
#include "TGraphTexts.h"
#include "TMapChart.h"
#include "TMapChartLegend.h"
#include "TMapGraph3D.h"
#include "TQt3DPointSeries.h"
#include "TQtChartSeries.h"
#include "TQtSurfaceSeries.h"
#include "TRenderPace.h"

#include <QPointer>
#include <QStackedWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QChart;
class QChartView;
class QValueAxis;
class QTimer;
class Q3DSurface;

/// The map frame's chart: a Qt Charts view for the flat look and, made when first needed,
/// the 3D graph of the 3D module for the 3D look, stacked in one place. Axis, camera and
/// legend settings are kept and handed to whichever of the two exists.
class TQtMapChart final : public QStackedWidget, public TMapChart {
public:
    explicit TQtMapChart(QWidget* parent = nullptr);
    ~TQtMapChart() override;

    [[nodiscard]] bool Can3D() override;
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
    [[nodiscard]] std::vector<QRect> ShownTextBoxes(const std::string& series) const override;

    /// How the chart sets its 3D graph up for a place and a camera (without the axes' ranges): its
    /// proportions and projection, and the font of its texts for the program's font `font`.
    [[nodiscard]] static TGraphScreen::TSetup GraphSetup(const QSize& place, const TMapCamera& camera,
                                                         const QFont& font);
    /// The camera the chart asks the layout to fit into a place for its own camera.
    [[nodiscard]] static TGraphFit::TCamera AskedCamera(const QSize& place, const TMapCamera& camera);
    /// The room the graph and its texts keep within in a place: all of it less a little at the edges.
    [[nodiscard]] static QRectF RoomOf(const QSize& place);

    /// The thin ridge along the multiplier's line by which the 3D look draws it, in the front plane
    /// of the chart's axes.
    [[nodiscard]] static TGraphScreen::TSurface Ridge(const QList<QPointF>& line, const TMapChart& chart);

    [[nodiscard]] QChart* Chart2D() const { return chart_; }
    [[nodiscard]] QChartView* ChartView() const { return view_; }
    /// The 3D graph; null while the chart shows its flat look or cannot be seen: it is made
    /// when the 3D look is shown and let go, with its memory, when the look is left.
    [[nodiscard]] Q3DSurface* Graph3D() const { return graph_ ? graph_->GetSurface() : nullptr; }
    /// How often the 3D graph is rendered for a change of the data it shows (the live cursor
    /// among them), from what its renders cost; a turn of the camera is drawn at once.
    [[nodiscard]] const TRenderPace& GetRenderPace() const { return pace_; }
    /// Renders of the 3D graph let through so far.
    [[nodiscard]] int GetRenderCount() const { return renders_; }
    /// How often the texts of the 3D graph (axis labels, titles, rpm labels) were laid out so far;
    /// marks that moved alone are weighed against the texts laid out, and count for nothing here.
    [[nodiscard]] int GetTextLayoutCount() const { return layout_.GetLayoutCount(); }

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
    /// Makes the 3D graph; false when its module cannot be loaded.
    bool Create3D();
    /// Tells the technician that the 3D look cannot be had, and why.
    static void ShowModuleFailure(const std::string& reason);
    /// Lets the graph go with everything in it; the series keep their points.
    void Destroy3D();
    /// Lets a render of the graph through, or holds it until the pace lets it.
    [[nodiscard]] bool HoldRender();
    /// Renders the graph for the update request and times it for the pace.
    void Render(QObject* graphWindow, QEvent* request);
    /// The graph's own events (mouse, keys): true when taken.
    bool GraphEvent(QEvent* event);
    /// Follows which has the keyboard, and takes the keys the graph had that a menu opened and
    /// closed left with the program's window: true when taken.
    bool KeepKeys(QObject* watched, QEvent* event);
    /// A copy of what the graph draws with for its texts' layout: its set-up and its marks, and
    /// where the texts are to be laid out anew (`whole`) the axes' texts, the rpm labels and the
    /// surfaces too.
    [[nodiscard]] TGraphFit::TScene Scene(bool whole) const;
    /// The marks of the point series that mark their points, added to `scene`.
    void MarksInto(TGraphFit::TScene& scene) const;
    /// Every text is to be laid out anew for the present camera, size, font, axes and surfaces:
    /// once, after every change that comes with this one, and before the graph is next drawn.
    void LayOutTextsAnew();
    /// The series' marks moved: they are to be weighed anew against the texts as they were laid
    /// out.
    void LayOutMarksAnew(const TQt3DPointSeries& series);
    void QueueLayOut();
    /// Has the layout work out what is due, and shows what it returns.
    void LayOutTexts();
    void ShowTexts(const TGraphFit::TLayout& layout);
    /// Has each marking series show the marks the layout lets stand.
    void ShowMarks(const std::vector<TGraphFit::TMarksShown>& shown);
    void ApplyAxis(TMapAxis axis);
    void ApplyCamera();
    void ApplyTheme3D();
    /// The graph's proportions and label font for the place it has.
    void Fit3D();
    [[nodiscard]] QValueAxis* Axis2D(TMapAxis axis) const;

    QChart* chart_ = nullptr;
    QChartView* view_ = nullptr;
    QValueAxis* axes2D_[3] = {};
    QPointer<QWidget> container_;
    std::unique_ptr<TMapGraph3D> graph_;
    // Why the 3D graph's module could not be loaded the last time it was tried; empty once
    // it was.
    std::string moduleFailure_;
    // Render pacing: when the renders ran and what they cost, whether the next may run at once
    // (a camera or size change, a click), whether a render let through is under way, and the
    // timer that lets a held render through.
    TRenderPace pace_;
    bool renderAtOnce_ = true;
    bool rendering_ = false;
    QTimer* heldRender_ = nullptr;
    // Watches the technician's clicks and keys while the 3D graph exists.
    QObject* inputWatch_ = nullptr;
    // Set while an event of the graph's own is handled: the graph is then not let go in it.
    int inGraphEvent_ = 0;
    // The graph's window had the keyboard last (a menu aside).
    bool keysToGraph_ = false;
    // Where the texts stand and the camera that shows them, and the texts as the graph shows them.
    TGraphFit layout_;
    TGraphTexts chartTexts_;
    bool layoutQueued_ = false;
    bool layingOutTexts_ = false;
    int renders_ = 0;
    std::vector<TQtSurfaceSeries*> surfaces_;
    std::vector<TQt3DPointSeries*> points3D_;
    /// The point series that mark their points (the rpm labels and the selection outline aside),
    /// the multiplier's points among them.
    [[nodiscard]] std::vector<TQt3DPointSeries*> MarkingSeries() const;
    /// A series' points as marks: each point shown by a ball, in order.
    [[nodiscard]] static std::vector<int> MarkedPoints(const TQt3DPointSeries& series);
    /// Has the series' marks shown only where the layout leaves them, and weighed anew when its
    /// points change.
    void LayOutMarksOf(TQt3DPointSeries& series);
    // Per series, the points whose mark the layout leaves out.
    std::map<const TQt3DPointSeries*, std::vector<bool>> marksLeftOut_;
    std::optional<TMapChartTheme> theme_;
    QPointer<TMapChartLegend> legend_;
    void UpdateLegend();
    /// The selected point and the graph position come from the same render in either order:
    /// both are read once the render is over.
    void QueuePick();
    void DispatchPick();
    void QueryAt(const QPoint& at);
    TQtSurfaceSeries* pickSeries_ = nullptr;
    bool pickQueued_ = false;

    /// A flat series of the multiplier drawn in the 3D look too, in the front plane (the
    /// smallest depth): a line as a thin ridge, points as marks.
    struct TMirror3D {
        TQtChartSeries* flat = nullptr;
        std::unique_ptr<TGraphSurface3D> ridge;
        // The ridge's grid as the graph draws it (empty while it is not shown).
        TGraphScreen::TSurface drawn;
        std::unique_ptr<TQt3DPointSeries> points;
    };
    void UpdateMirror(TMirror3D& mirror);
    std::vector<std::unique_ptr<TMirror3D>> mirrors_;
};
