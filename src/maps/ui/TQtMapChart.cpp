#include "TQtMapChart.h"

#include "Clock.h"
#include "DecimalComma.h"
#include "MapGraph3DModule.h"
#include "MessageBoxFlags.h"
#include "TColorQt.h"
#include "TDialogBox.h"
#include "TGraphFit.h"
#include "TScopeGuard.h"
#include "TextSubstitution.h"
#include "Translate.h"
#include "WindowsKeyCodes.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QFont>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLineSeries>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScatterSeries>
#include <QShowEvent>
#include <QTimer>
#include <QValueAxis>
#include <QWindow>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string_view>
#include <utility>

namespace {

enum class TKind { Points, Line, Surface };

struct TSeriesSpec {
    const char* name;
    TKind kind;
    bool leftAxis; // the multiplier's axis; the others are drawn against the pressure axis
    TColor color;
    double size;
};

// The flat series in drawing order, with the look they have until a theme says otherwise.
constexpr TSeriesSpec kSeries2D[] = {
    {"WykresOsOdchylki", TKind::Line, false, 0x808080, 1},
    {"WykresOdchylka", TKind::Line, false, 0x0000FF, 2},
    {"WykresMapaBenzAproksymacja", TKind::Line, false, 0xFF0000, 2},
    {"WykresMapaGazAproksymacja", TKind::Line, false, 0x008000, 2},
    {"WykresMapaBenz", TKind::Points, false, 0xFF0000, 6},
    {"WykresMapaGaz", TKind::Points, false, 0x008000, 6},
    {"WykresMnoznik", TKind::Line, true, 0x000000, 2},
    {"WykresPunktyMnoznika", TKind::Points, true, 0x000000, 8},
    {"WykresPunktMnoznikaAktywny", TKind::Points, true, 0x0000FF, 10},
    {"WykresWskaznikX", TKind::Line, false, 0x808080, 1},
    {"WykresWskaznikY", TKind::Line, false, 0x808080, 1},
    {"WykresWskaznik", TKind::Points, false, 0xFF0000, 12},
};

// A round tick distance giving about five ticks over the range: 1, 2, 2.5 or 5 times a
// power of ten.
double NiceInterval(double range) {
    if (!(range > 0.0)) {
        return 1.0;
    }
    const double raw = range / 5.0;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 2.5, 5.0}) {
        if (raw <= factor * power) {
            return factor * power;
        }
    }
    return 10.0 * power;
}

// Depth about half the width, as the chart's 3D look has always had it.
constexpr double kDepthRatio = 1.8;

// The chart's zoom of 100 fills its place with the graph, Qt's own leaves room around it.
constexpr double kZoom3DScale = 1.9;
// A place narrower than this (width to height) is filled by zooming further in.
constexpr double kZoomedPlaceRatio = 1.35;
// The axis labels' point size for a graph of 100 px: the graph scales its labels with itself.
constexpr double kLabelPointsPer100Px = 75.0;
// The room the graph keeps from the edges of its place: pixels, and a share of the place.
constexpr double kRoomMargin = 6.0;
constexpr double kRoomShare = 0.015;

/// Calls back on every click and key press of the technician's, anywhere in the program, and
/// hands every key press and change of the keyboard's focus to `onKeyboard`, which takes the
/// event where it answers true.
class TInputWatch final : public QObject {
public:
    TInputWatch(std::function<void()> onInput, std::function<bool(QObject*, QEvent*)> onKeyboard,
                QObject* parent)
        : QObject(parent), onInput_(std::move(onInput)), onKeyboard_(std::move(onKeyboard)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyPress) {
            onInput_();
        }
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::FocusIn) {
            return onKeyboard_(watched, event);
        }
        return false;
    }

private:
    std::function<void()> onInput_;
    std::function<bool(QObject*, QEvent*)> onKeyboard_;
};

// Tab, Space, the arrows, Insert and Delete.
bool IsChartKey(int code) {
    return code == 9 || code == 32 || (code >= 37 && code <= 40) || code == 45 || code == 46;
}

bool IsSurfaceName(const std::string& name) {
    return name == "Wykres3DMapaKorekcji" || name.find("_3Dsurface") != std::string::npos;
}

} // namespace

TQtMapChart::TQtMapChart(QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("ChartMap"));
    chart_ = new QChart();
    chart_->legend()->hide();
    // Axis labels in the program's number format, not the C locale's printf.
    chart_->setLocale(DecimalCommaLocale());
    chart_->setLocalizeNumbers(true);
    chart_->setMargins(QMargins(4, 4, 4, 4));
    view_ = new QChartView(chart_, this);
    view_->setRenderHint(QPainter::Antialiasing);
    // A moved cursor leaves several small dirty strips; clipped to such a region, every
    // antialiased grid line was drawn pixel by pixel against it, which cost more than
    // drawing the one rectangle around them all.
    view_->setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    view_->setCursor(Qt::PointingHandCursor);
    view_->setFocusPolicy(Qt::StrongFocus);
    view_->viewport()->installEventFilter(this);
    view_->installEventFilter(this);
    addWidget(view_);

    const Qt::Alignment sides[] = {Qt::AlignLeft, Qt::AlignBottom, Qt::AlignRight};
    // The depth axis is rpm, over the correction map's rows.
    TMapChart::SetAxisMaximum(TMapAxis::Depth, 6000.0);
    for (int i = 0; i < 3; ++i) {
        axes2D_[i] = new QValueAxis();
        // Qt elides a label to "…" as soon as it needs more than its share of the axis less
        // padding, long before labels would meet (the deviation's thirteen labels at the
        // program's own size): labels are shown whole, and one that would overlap its
        // neighbour is left out.
        axes2D_[i]->setTruncateLabels(false);
        chart_->addAxis(axes2D_[i], sides[i]);
        ApplyAxis(static_cast<TMapAxis>(i));
    }
    for (const TSeriesSpec& spec : kSeries2D) {
        QXYSeries* series = spec.kind == TKind::Points ? static_cast<QXYSeries*>(new QScatterSeries())
                                                       : static_cast<QXYSeries*>(new QLineSeries());
        series->setObjectName(QLatin1String(spec.name));
        chart_->addSeries(series);
        series->attachAxis(Axis2D(TMapAxis::Bottom));
        series->attachAxis(Axis2D(spec.leftAxis ? TMapAxis::Left : TMapAxis::Right));
        auto adapter = std::make_unique<TQtChartSeries>(series);
        adapter->SetColor(spec.color);
        adapter->SetSize(spec.size);
        // The deviation has a view of its own.
        adapter->SetActive(std::string_view(spec.name).find("Odchyl") == std::string_view::npos);
        if (spec.leftAxis) {
            // The multiplier is drawn in the correction map's 3D look as well.
            auto mirror = std::make_unique<TMirror3D>();
            mirror->flat = adapter.get();
            TMirror3D* m = mirror.get();
            const auto update = [this, m] { UpdateMirror(*m); };
            connect(series, &QXYSeries::pointsReplaced, this, update);
            connect(series, &QXYSeries::pointReplaced, this, update);
            connect(series, &QXYSeries::pointAdded, this, update);
            connect(series, &QXYSeries::pointsRemoved, this, update);
            connect(series, &QXYSeries::colorChanged, this, update);
            connect(series, &QXYSeries::visibleChanged, this, update);
            mirrors_.push_back(std::move(mirror));
        }
        (void)AddSeries(spec.name, std::move(adapter));
    }
    // The 3D series keep their points and colours for the 3D graph, which takes them when it
    // is made.
    for (const std::string& name : MapChartSeriesNames3D()) {
        if (IsSurfaceName(name)) {
            // The cells where collection is allowed are hatched over the map, not filled.
            // Both lie in one plane: the bottom one is drawn with the top one's cells painted
            // over it (through its paint hook), so that neither hides the other.
            const bool bottom = name == "WykresMapaWarunkowZebraniaBottom_3Dsurface";
            auto adapter = std::make_unique<TQtSurfaceSeries>(name, !bottom);
            if (bottom) {
                adapter->Hatch = 0x0000FF;
            } else if (name == "WykresMapaWarunkowZebraniaTop_3Dsurface") {
                adapter->Hatch = 0x00FFFF;
                adapter->Drawn = false;
            }
            // A surface that changes may hide a text now, or leave one free.
            adapter->DrawnChanged = [this] { LayOutTextsAnew(); };
            surfaces_.push_back(adapter.get());
            (void)AddSeries(name, std::move(adapter));
        } else {
            auto points = std::make_unique<TQt3DPointSeries>();
            points3D_.push_back(points.get());
            (void)AddSeries(name, std::move(points));
        }
    }
    // The rpm labels are the chart's own texts, laid out with the axes' and shown with them: their
    // series tells their rows and numbers, and shows nothing of its own.
    if (auto* rpmLabels = dynamic_cast<TQt3DPointSeries*>(FindSeriesByName("Wykres3DOsZLabel"))) {
        // Making or resizing the graph sets its axes, font and camera one by one, each of which
        // moves the labels: what a commit of them finds is laid out once, after all of them.
        rpmLabels->Prepare = [this] { LayOutTextsAnew(); };
        rpmLabels->Shown = [](int /*index*/) { return false; };
    }
    heldRender_ = new QTimer(this);
    heldRender_->setSingleShot(true);
    // The held render goes through when the program's clock says the gap is over (it asks
    // the pace again, and waits on if the timer came early), or at once for a click.
    connect(heldRender_, &QTimer::timeout, this, [this] {
        if (graph_ != nullptr) {
            QEvent request(QEvent::UpdateRequest);
            QCoreApplication::sendEvent(graph_->GetWindow(), &request);
        }
    });
    // The selection outline runs along the correction surface's grid lines.
    if (auto* outline = dynamic_cast<TQt3DPointSeries*>(FindSeriesByName("Wykres3DZaznaczenie"))) {
        if (auto* surface = dynamic_cast<TQtSurfaceSeries*>(FindSeriesByName("Wykres3DMapaKorekcji"))) {
            outline->LinesOn = surface;
            surface->Outlines.push_back(outline);
        }
    }
    for (TQt3DPointSeries* points : MarkingSeries()) {
        LayOutMarksOf(*points);
    }
}

TQtMapChart::~TQtMapChart() {
    // The container owns the graph; both go before the series they may hold.
    inGraphEvent_ = 0;
    Destroy3D();
}

QValueAxis* TQtMapChart::Axis2D(TMapAxis axis) const {
    return axis == TMapAxis::Depth ? nullptr : axes2D_[static_cast<int>(axis)];
}

void TQtMapChart::ApplyAxis(TMapAxis axis) {
    const QString title = QString::fromStdString(GetAxisTitle(axis));
    const double min = GetAxisMinimum(axis);
    const double max = GetAxisMaximum(axis);
    if (QValueAxis* a = Axis2D(axis)) {
        a->setTitleText(title);
        a->setRange(min, max);
        a->setVisible(IsAxisVisible(axis));
        a->setLabelsColor(ToQColor(GetAxisLabelColor(axis)));
        const double increment = GetAxisIncrement(axis);
        a->setTickType(QValueAxis::TicksDynamic);
        a->setTickAnchor(min);
        a->setTickInterval(increment > 0.0 ? increment : NiceInterval(max - min));
        // Minor ticks as marks on the axis, without grid lines of their own.
        a->setMinorTickCount(std::max(GetAxisMinorCount(axis) - 1, 0));
        a->setMinorGridLineVisible(false);
    }
    UpdateLegend();
    if (graph_ && axis != TMapAxis::Right) {
        graph_->SetAxis(axis == TMapAxis::Bottom ? TGraphAxis3D::Bottom
                        : axis == TMapAxis::Left ? TGraphAxis3D::Left
                                                 : TGraphAxis3D::Depth,
                        title, min, max);
        // The multiplier's ridge is as high and as deep as a share of the axes.
        if (axis != TMapAxis::Bottom) {
            for (const auto& mirror : mirrors_) {
                UpdateMirror(*mirror);
            }
        }
        ApplyCamera(); // the axis's texts take their room, and the rpm labels move with the range
    }
}

void TQtMapChart::SetAxisTitle(TMapAxis axis, const std::string& title) {
    TMapChart::SetAxisTitle(axis, title);
    ApplyAxis(axis);
}
void TQtMapChart::SetAxisMinimum(TMapAxis axis, double value) {
    TMapChart::SetAxisMinimum(axis, value);
    ApplyAxis(axis);
}
void TQtMapChart::SetAxisMaximum(TMapAxis axis, double value) {
    TMapChart::SetAxisMaximum(axis, value);
    ApplyAxis(axis);
}
void TQtMapChart::SetAxisVisible(TMapAxis axis, bool visible) {
    TMapChart::SetAxisVisible(axis, visible);
    ApplyAxis(axis);
}
void TQtMapChart::SetAxisLabelColor(TMapAxis axis, TColor color) {
    TMapChart::SetAxisLabelColor(axis, color);
    ApplyAxis(axis);
}
void TQtMapChart::SetAxisIncrement(TMapAxis axis, double increment, int minorCount) {
    TMapChart::SetAxisIncrement(axis, increment, minorCount);
    ApplyAxis(axis);
}

void TQtMapChart::SetLegendActive(bool active) {
    TMapChart::SetLegendActive(active);
    UpdateLegend();
}

void TQtMapChart::SetLegend(TMapChartLegend* legend) {
    legend_ = legend;
    UpdateLegend();
}

void TQtMapChart::UpdateLegend() {
    if (!legend_) {
        return;
    }
    // Without its module the 3D look shows the flat chart: no legend of 3D axes beside it.
    legend_->setVisible(IsLegendActive() && IsView3D() && moduleFailure_.empty());
    legend_->setFixedSize(legend_->sizeHint());
    legend_->update();
}

bool TQtMapChart::Can3D() {
    std::string failure;
    if (graph_ != nullptr || LoadMapGraph3DModule(failure)) {
        return true;
    }
    moduleFailure_ = failure;
    UpdateLegend();
    ShowModuleFailure(moduleFailure_);
    return false;
}

void TQtMapChart::SetView3D(bool on) {
    const bool chosen = on && !IsView3D();
    TMapChart::SetView3D(on);
    UpdateLegend();
    if (on && graph_ == nullptr && !Create3D() && chosen) {
        // Told once each time the 3D look is chosen, not at every step of its swing.
        ShowModuleFailure(moduleFailure_);
    }
    if (!on) {
        setCurrentIndex(0);
        // The graph holds a GL context, its textures and the renderer's threads: they are
        // given back as soon as the flat look is shown.
        Destroy3D();
    } else if (graph_ != nullptr) {
        setCurrentIndex(1);
    }
}

void TQtMapChart::showEvent(QShowEvent* event) {
    QStackedWidget::showEvent(event);
    if (IsView3D() && graph_ == nullptr && Create3D()) {
        setCurrentIndex(1);
    }
}

void TQtMapChart::ShowModuleFailure(const std::string& reason) {
    if (const std::shared_ptr<TDialogBox> box = GetDialogBox()) {
        std::string text = ::Translate("Map3D_ModuleNotLoaded");
        (void)ReplaceFirst(text, "%NAME%", kMapGraph3DModuleName);
        (void)ReplaceFirst(text, "%REASON%", reason);
        (void)box->Show(TDialogBox::Error, text, MB_OK);
    }
}

void TQtMapChart::hideEvent(QHideEvent* event) {
    QStackedWidget::hideEvent(event);
    // Another page or sub-tab is shown (not the window minimised): the 3D graph goes until the
    // chart is seen again.
    if (!event->spontaneous() && graph_ != nullptr) {
        setCurrentIndex(0);
        Destroy3D();
    }
}

void TQtMapChart::Destroy3D() {
    if (graph_ == nullptr) {
        return;
    }
    for (TQt3DPointSeries* points : points3D_) {
        points->SetGraph(nullptr);
    }
    for (TQtSurfaceSeries* surface : surfaces_) {
        surface->SetGraph(nullptr);
    }
    marksLeftOut_.clear();
    chartTexts_.Clear();
    layout_.Forget();
    for (const auto& mirror : mirrors_) {
        if (mirror->points) {
            mirror->points->SetGraph(nullptr);
            mirror->points.reset();
        }
        mirror->ridge.reset();
        mirror->drawn = {};
    }
    graph_->GetWindow()->removeEventFilter(this);
    delete inputWatch_;
    inputWatch_ = nullptr;
    keysToGraph_ = false;
    heldRender_->stop();
    pickSeries_ = nullptr;
    graph_.reset();
    QWidget* container = container_;
    container_ = nullptr;
    removeWidget(container);
    // The renderer's buffers and compiled shaders were freed with the graph, but the allocator
    // keeps freed memory for later: it goes back to the system once the container has taken
    // the graph and its context with it.
    connect(container, &QObject::destroyed, [] { (void)::malloc_trim(0); });
    // The container owns the graph; inside one of the graph's own events it goes afterwards.
    if (inGraphEvent_ > 0) {
        container->hide();
        container->deleteLater();
    } else {
        delete container;
    }
}

void TQtMapChart::SetCamera(const TMapCamera& camera) {
    TMapChart::SetCamera(camera);
    ApplyCamera();
}

TGraphScreen::TSetup TQtMapChart::GraphSetup(const QSize& place, const TMapCamera& camera,
                                             const QFont& font) {
    TGraphScreen::TSetup setup;
    setup.place = QSizeF(place);
    const bool sized = place.width() > 0 && place.height() > 0;
    // A flat graph in a tall place would leave most of it empty: the graph is as high, for its
    // width, as the place is.
    setup.aspectRatio = sized ? std::clamp(1.15 * place.width() / place.height(), 0.8, 3.0) : 2.0;
    // Seen from straight above the depth runs up the place: the map takes the place's shape.
    const bool fromAbove = camera.Elevation <= 270.0;
    const double ratio = sized ? static_cast<double>(place.width()) / place.height() : kDepthRatio;
    setup.horizontalAspectRatio = fromAbove ? std::clamp(ratio, 1.0, kDepthRatio) : kDepthRatio;
    setup.ortho = camera.Perspective == 0.0;
    // The labels grow with the graph; a smaller font on a larger graph keeps them near the
    // program's own text size, never below it.
    setup.font = font;
    if (sized) {
        const double points = kLabelPointsPer100Px * 100.0 / std::min(place.width(), place.height());
        setup.font.setPointSizeF(std::clamp(points, std::max(font.pointSizeF(), 10.0), 30.0));
    }
    return setup;
}

TGraphFit::TCamera TQtMapChart::AskedCamera(const QSize& place, const TMapCamera& camera) {
    // Elevation 360 and rotation 360 look at the front; lower values turn the view up and to the
    // side. Qt frames the graph by the place's height: a narrow place needs more zoom for the same
    // width.
    const double narrow = place.width() > 0 && place.height() > 0
                              ? std::max(1.0, kZoomedPlaceRatio * place.height() / place.width())
                              : 1.0;
    const auto yRotation = static_cast<float>(360.0 - camera.Elevation);
    return {static_cast<float>(camera.Rotation - 360.0), yRotation,
            static_cast<float>(camera.Zoom * kZoom3DScale * narrow), TGraphFit::StartTarget(yRotation)};
}

QRectF TQtMapChart::RoomOf(const QSize& place) {
    const double margin = std::max(kRoomMargin, kRoomShare * std::min(place.width(), place.height()));
    return QRectF(QPointF(0.0, 0.0), QSizeF(place)).adjusted(margin, margin, -margin, -margin);
}

void TQtMapChart::ApplyCamera() {
    if (graph_ == nullptr) {
        return;
    }
    renderAtOnce_ = true;
    const TMapCamera& camera = GetCamera();
    const TGraphScreen::TSetup setup = GraphSetup(size(), camera, font());
    graph_->SetOrthoProjection(setup.ortho);
    graph_->SetHorizontalAspectRatio(setup.horizontalAspectRatio);
    // The layout fits this camera into the place once everything that comes with this change is set
    // (the axes' texts and the rpm labels among them), and the graph is given what it chose.
    const TGraphFit::TCamera asked = AskedCamera(size(), camera);
    layout_.AskCamera(asked.xRotation, asked.yRotation, asked.zoom);
    QueueLayOut();
}

TGraphFit::TScene TQtMapChart::Scene(bool whole) const {
    TGraphFit::TScene scene;
    scene.setup = graph_->GetScreenSetup();
    scene.setup.place = QSizeF(size());
    scene.room = RoomOf(size());
    MarksInto(scene);
    if (!whole) {
        return scene;
    }
    if (IsAxisVisible(TMapAxis::Left)) {
        scene.valueTexts = graph_->GetAxisLabelTexts(TGraphAxis3D::Left);
    }
    scene.bottomTexts = graph_->GetAxisLabelTexts(TGraphAxis3D::Bottom);
    scene.valueTitle = QString::fromStdString(GetAxisTitle(TMapAxis::Left));
    scene.bottomTitle = QString::fromStdString(GetAxisTitle(TMapAxis::Bottom));
    scene.depthTitle = QString::fromStdString(GetAxisTitle(TMapAxis::Depth));
    if (const auto* labels = dynamic_cast<const TQt3DPointSeries*>(FindSeriesByName("Wykres3DOsZLabel"));
        labels != nullptr && labels->IsActive()) {
        for (int i = 0; i < labels->GetCount(); ++i) {
            scene.rpmLabels.push_back(
                {labels->GetZ(i), labels->IsNull(i) ? QString() : labels->LabelText(i)});
        }
    }
    for (const TQtSurfaceSeries* surface : surfaces_) {
        if (TGraphScreen::TSurface grid = surface->DrawnGrid(); !grid.points.empty()) {
            scene.surfaces.push_back(std::move(grid));
        }
    }
    for (const auto& mirror : mirrors_) {
        if (mirror->ridge && !mirror->drawn.points.empty()) {
            scene.surfaces.push_back(mirror->drawn);
        }
    }
    return scene;
}

void TQtMapChart::MarksInto(TGraphFit::TScene& scene) const {
    for (const TQt3DPointSeries* series : MarkingSeries()) {
        scene.markRadius = TQt3DPointSeries::MarkRadius(series->GetFont());
        TGraphFit::TMarks& marks = scene.marks.emplace_back();
        marks.owner = series;
        for (const int i : MarkedPoints(*series)) {
            marks.points.emplace_back(static_cast<float>(series->GetX(i)),
                                      static_cast<float>(series->GetY(i)),
                                      static_cast<float>(series->GetZ(i)));
        }
    }
}

std::vector<QRect> TQtMapChart::ShownTextBoxes(const std::string& series) const {
    const auto* points = dynamic_cast<const TQt3DPointSeries*>(FindSeriesByName(series));
    if (graph_ == nullptr || points == nullptr) {
        return {};
    }
    TGraphScreen::TSetup setup = graph_->GetScreenSetup();
    setup.place = QSizeF(size());
    std::vector<QRect> boxes;
    for (const QRectF& box : points->ShownTextBoxes(TGraphScreen(setup))) {
        boxes.push_back(box.toAlignedRect());
    }
    return boxes;
}

std::vector<TQt3DPointSeries*> TQtMapChart::MarkingSeries() const {
    std::vector<TQt3DPointSeries*> marking;
    const TMapChartSeries* rpmLabels = FindSeriesByName("Wykres3DOsZLabel");
    for (TQt3DPointSeries* points : points3D_) {
        // The selection outline is drawn on the surface, its texts only as labels.
        if (points != rpmLabels && points->LinesOn == nullptr) {
            marking.push_back(points);
        }
    }
    for (const auto& mirror : mirrors_) {
        if (mirror->points) {
            marking.push_back(mirror->points.get());
        }
    }
    return marking;
}

std::vector<int> TQtMapChart::MarkedPoints(const TQt3DPointSeries& series) {
    std::vector<int> marked;
    if (!series.IsActive()) {
        return marked;
    }
    for (int i = 0; i < series.GetCount(); ++i) {
        if (!series.IsNull(i) && series.LabelText(i).isEmpty()) {
            marked.push_back(i);
        }
    }
    return marked;
}

void TQtMapChart::LayOutMarksOf(TQt3DPointSeries& series) {
    series.Shown = [this, &series](int index) {
        const auto found = marksLeftOut_.find(&series);
        return found == marksLeftOut_.end() || index < 0 || index >= static_cast<int>(found->second.size()) ||
               !found->second[static_cast<std::size_t>(index)];
    };
    // Moved points may stand on a text, or leave one: they are weighed against the texts laid
    // out before the graph is next drawn. The texts do not give way to them.
    series.Prepare = [this, &series] { LayOutMarksAnew(series); };
}

void TQtMapChart::QueueLayOut() {
    if (!layoutQueued_) {
        layoutQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                layoutQueued_ = false;
                LayOutTexts();
            },
            Qt::QueuedConnection);
    }
}

void TQtMapChart::LayOutTextsAnew() {
    // What the layout itself commits to the graph asks for no other.
    if (graph_ == nullptr || layingOutTexts_) {
        return;
    }
    layout_.TextsChanged();
    QueueLayOut();
}

void TQtMapChart::LayOutMarksAnew(const TQt3DPointSeries& series) {
    if (graph_ == nullptr || layingOutTexts_) {
        return;
    }
    layout_.MarksMoved(&series);
    QueueLayOut();
}

void TQtMapChart::LayOutTexts() {
    // Asked before every render: the texts are looked up only when they are due.
    const TGraphFit::TDue due = layout_.Due();
    if (graph_ == nullptr || due == TGraphFit::TDue::Nothing) {
        return;
    }
    // Only marks moved (the operating point with a running engine): the texts stay where they are,
    // and the scene needs no more than the marks.
    const bool texts = due == TGraphFit::TDue::Texts;
    const TGraphFit::TLayout& layout = layout_.LayOut(Scene(texts));
    const auto laying = SetForScope(layingOutTexts_, true);
    if (texts) {
        const TGraphFit::TCamera& camera = layout.camera;
        graph_->SetCamera(camera.xRotation, camera.yRotation, camera.zoom, camera.target);
        ShowTexts(layout);
    }
    ShowMarks(layout.marks);
}

void TQtMapChart::ShowTexts(const TGraphFit::TLayout& layout) {
    // Each axis's labels in its label colour, as the flat chart shows them, the rpm labels in their
    // series' colour; the titles in the theme's.
    const QColor valueColour = ToQColor(GetAxisLabelColor(TMapAxis::Left));
    const QColor bottomColour = ToQColor(GetAxisLabelColor(TMapAxis::Bottom));
    const TMapChartSeries* rpmLabels = FindSeriesByName("Wykres3DOsZLabel");
    const QColor rpmColour = rpmLabels != nullptr ? ToQColor(rpmLabels->GetColor()) : QColor();
    std::vector<TGraphTexts::TText> texts;
    for (const TGraphFit::TChartText& text : layout.texts) {
        const TGraphFit::TTextKind kind = text.id.kind;
        texts.push_back({text.text, text.placed.absolute, text.placed.upright, text.placed.turn, text.shown,
                         kind == TGraphFit::TTextKind::ValueLabel    ? valueColour
                         : kind == TGraphFit::TTextKind::BottomLabel ? bottomColour
                         : kind == TGraphFit::TTextKind::RpmLabel    ? rpmColour
                                                                     : QColor()});
    }
    chartTexts_.Show(graph_.get(), texts, graph_->GetScreenSetup().font,
                     theme_ ? ToQColor(theme_->Text) : QColor(Qt::black));
}

void TQtMapChart::ShowMarks(const std::vector<TGraphFit::TMarksShown>& shown) {
    const auto laying = SetForScope(layingOutTexts_, true);
    for (TQt3DPointSeries* series : MarkingSeries()) {
        const auto found =
            std::find_if(shown.begin(), shown.end(),
                         [series](const TGraphFit::TMarksShown& marks) { return marks.owner == series; });
        std::vector<bool>& leftOut = marksLeftOut_[series];
        const std::vector<bool> before = leftOut;
        leftOut.assign(static_cast<std::size_t>(series->GetCount()), false);
        std::size_t mark = 0;
        for (const int i : MarkedPoints(*series)) {
            leftOut[static_cast<std::size_t>(i)] =
                found != shown.end() && mark < found->shown.size() && !found->shown[mark];
            ++mark;
        }
        if (leftOut != before) {
            series->Commit();
        }
    }
}

bool TQtMapChart::Create3D() {
    std::string failure;
    graph_ = MakeMapGraph3D(DecimalCommaLocale(), this, failure);
    if (graph_ == nullptr) {
        // The flat looks go on as they are.
        moduleFailure_ = failure;
        UpdateLegend();
        return false;
    }
    if (!moduleFailure_.empty()) {
        moduleFailure_.clear();
        UpdateLegend();
    }
    renderAtOnce_ = true;
    graph_->GetWindow()->installEventFilter(this);
    // What a click or a key changes (a view, a map cleared, a cell edited) is drawn at once,
    // not held behind the pace of the moving values.
    inputWatch_ = new TInputWatch(
        [this] {
            renderAtOnce_ = true;
            if (heldRender_->isActive()) {
                heldRender_->start(0); // once the click's own changes are made
            }
        },
        [this](QObject* watched, QEvent* event) { return KeepKeys(watched, event); }, this);
    QCoreApplication::instance()->installEventFilter(inputWatch_);
    for (TQtSurfaceSeries* surface : surfaces_) {
        surface->SetGraph(graph_.get());
        if (TGraphSurface3D* shown = surface->GetGraphSurface()) {
            shown->OnSelectedPointChanged = [this, surface] {
                pickSeries_ = surface;
                QueuePick();
            };
        }
    }
    graph_->OnQueriedPositionChanged = [this] { QueuePick(); };
    for (TQt3DPointSeries* points : points3D_) {
        points->SetGraph(graph_.get());
    }
    for (const auto& mirror : mirrors_) {
        if (qobject_cast<QScatterSeries*>(mirror->flat->GetQtSeries()) != nullptr) {
            mirror->points = std::make_unique<TQt3DPointSeries>();
            LayOutMarksOf(*mirror->points);
            mirror->points->SetGraph(graph_.get());
        } else {
            mirror->ridge = graph_->AddSurface(mirror->flat->GetQtSeries()->objectName(), false);
        }
        UpdateMirror(*mirror);
    }
    container_ = graph_->GetContainer();
    container_->setFocusPolicy(Qt::StrongFocus);
    addWidget(container_);
    for (const TMapAxis axis : {TMapAxis::Left, TMapAxis::Bottom, TMapAxis::Depth}) {
        ApplyAxis(axis);
    }
    ApplyTheme3D();
    Fit3D();
    ApplyCamera();
    return true;
}

void TQtMapChart::UpdateMirror(TMirror3D& mirror) {
    if (graph_ == nullptr) {
        return;
    }
    const QXYSeries* flat = mirror.flat->GetQtSeries();
    const double z0 = GetAxisMinimum(TMapAxis::Depth);
    if (mirror.points) {
        TQt3DPointSeries& points = *mirror.points;
        points.Clear();
        for (const QPointF& p : flat->points()) {
            points.AddXYZ(p.x(), p.y(), z0);
        }
        points.SetColor(ToTColor(flat->color()));
        points.SetActive(flat->isVisible()); // commits
        return;
    }
    if (!mirror.ridge) {
        return;
    }
    const QList<QPointF> line = flat->points();
    const bool shown = flat->isVisible() && line.size() >= 2;
    mirror.ridge->SetVisible(shown);
    mirror.ridge->SetUniformColor(flat->color());
    if (!shown) {
        if (!mirror.drawn.points.empty()) {
            mirror.drawn = {};
            LayOutTextsAnew(); // a text it hid may be free now
        }
        return;
    }
    TGraphScreen::TSurface grid = Ridge(line, *this);
    if (grid.points != mirror.drawn.points) {
        mirror.ridge->SetGrid(grid.points, grid.columns);
        mirror.drawn = std::move(grid);
        LayOutTextsAnew(); // it may hide a text now, or leave one free
    }
}

TGraphScreen::TSurface TQtMapChart::Ridge(const QList<QPointF>& line, const TMapChart& chart) {
    // A ridge along the line: up from it at the front edge and back down a little deeper, so
    // that it shows as a line from the front and from above alike.
    const double z0 = chart.GetAxisMinimum(TMapAxis::Depth);
    const double depth = chart.GetAxisMaximum(TMapAxis::Depth) - z0;
    const double height = chart.GetAxisMaximum(TMapAxis::Left) - chart.GetAxisMinimum(TMapAxis::Left);
    const struct {
        double dz;
        double dy;
    } rows[] = {{0.0, 0.0}, {0.001 * depth, 0.01 * height}, {0.01 * depth, 0.0}};
    TGraphScreen::TSurface grid;
    grid.columns = static_cast<int>(line.size());
    grid.points.reserve(std::size(rows) * static_cast<std::size_t>(line.size()));
    for (const auto& row : rows) {
        for (const QPointF& point : line) {
            grid.points.emplace_back(static_cast<float>(point.x()), static_cast<float>(point.y() + row.dy),
                                     static_cast<float>(z0 + row.dz));
        }
    }
    return grid;
}

void TQtMapChart::QueryAt(const QPoint& at) {
    // The pointer's cell is answered by the next render: it comes at once.
    renderAtOnce_ = true;
    graph_->QueryAt(at);
}

void TQtMapChart::QueuePick() {
    if (!pickQueued_) {
        pickQueued_ = true;
        QMetaObject::invokeMethod(
            this, [this] { DispatchPick(); }, Qt::QueuedConnection);
    }
}

void TQtMapChart::DispatchPick() {
    pickQueued_ = false;
    if (!OnSurfacePick || graph_ == nullptr || pickSeries_ == nullptr ||
        pickSeries_->GetGraphSurface() == nullptr) {
        return;
    }
    // The graph position runs from -1 to 1 over each axis' range; outside it is no place.
    const QVector3D place = graph_->GetQueriedPosition();
    const auto value = [this](float at, TGraphAxis3D axis) {
        const double min = graph_->GetAxisMinimum(axis);
        const double max = graph_->GetAxisMaximum(axis);
        return std::abs(at) <= 1.0f ? min + (at + 1.0) / 2.0 * (max - min)
                                    : std::numeric_limits<double>::quiet_NaN();
    };
    OnSurfacePick(pickSeries_->GetName(), pickSeries_->GetGraphSurface()->GetSelectedIndex(),
                  value(place.x(), TGraphAxis3D::Bottom), value(place.z(), TGraphAxis3D::Depth));
}

void TQtMapChart::ApplyTheme(const TMapChartTheme& theme) {
    TMapChart::ApplyTheme(theme);
    theme_ = theme;
    chart_->setBackgroundBrush(ToQColor(theme.Background));
    chart_->setPlotAreaBackgroundBrush(ToQColor(theme.PlotBackground));
    chart_->setPlotAreaBackgroundVisible(true);
    for (QValueAxis* axis : axes2D_) {
        axis->setTitleBrush(ToQColor(theme.Text));
        axis->setGridLineColor(ToQColor(theme.Grid));
    }
    for (const auto& [name, look] : theme.Series) {
        if (auto* series = dynamic_cast<TQtChartSeries*>(FindSeriesByName(name))) {
            if (look.Color >= 0) {
                series->SetColor(static_cast<TColor>(look.Color));
            }
            if (look.Size > 0.0) {
                series->SetSize(look.Size);
            }
        } else if (auto* surface = dynamic_cast<TQtSurfaceSeries*>(FindSeriesByName(name));
                   surface != nullptr && look.Color >= 0) {
            surface->SetEndColor(static_cast<TColor>(look.Color));
        }
    }
    ApplyTheme3D();
}

void TQtMapChart::ApplyTheme3D() {
    if (graph_ == nullptr || !theme_) {
        return;
    }
    graph_->SetColors(ToQColor(theme_->Background), ToQColor(theme_->PlotBackground), ToQColor(theme_->Text),
                      ToQColor(theme_->Grid));
    LayOutTextsAnew(); // the chart's own texts take the theme's colour
}

void TQtMapChart::Fit3D() {
    if (graph_ == nullptr || width() <= 0 || height() <= 0) {
        return;
    }
    const TGraphScreen::TSetup setup = GraphSetup(size(), GetCamera(), this->font());
    graph_->SetAspectRatio(setup.aspectRatio);
    const QFont& font = setup.font;
    graph_->SetFont(font);
    for (TQt3DPointSeries* points3D : points3D_) {
        points3D->SetFont(font);
    }
    for (const auto& mirror : mirrors_) {
        if (mirror->points) {
            mirror->points->SetFont(font);
        }
    }
    ApplyCamera();
}

void TQtMapChart::resizeEvent(QResizeEvent* event) {
    QStackedWidget::resizeEvent(event);
    Fit3D();
    if (OnResize) {
        OnResize();
    }
}

bool TQtMapChart::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_->viewport() && event->type() == QEvent::MouseButtonPress && OnClick2D) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        view_->setFocus();
        auto* clickable = dynamic_cast<TQtChartSeries*>(FindSeriesByName(ClickableSeries));
        if (clickable == nullptr) {
            return false;
        }
        QXYSeries* series = clickable->GetQtSeries();
        const QPointF at = view_->mapToScene(mouse->position().toPoint());
        int hit = -1;
        for (int i = 0; i < series->count(); ++i) {
            const QPointF point = chart_->mapToPosition(series->at(i), series);
            if (QLineF(point, at).length() <= 6.0) {
                hit = i;
                break;
            }
        }
        OnClick2D(mouse->button() == Qt::RightButton, hit, chart_->mapToValue(at, series).x());
        return true;
    }
    if (watched == view_ && event->type() == QEvent::KeyPress && OnKey2D) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int code = WindowsKeyCode(*key);
        if (IsChartKey(code)) {
            OnKey2D(code, (key->modifiers() & Qt::ShiftModifier) != 0,
                    (key->modifiers() & Qt::ControlModifier) != 0);
            return true;
        }
    }
    const QObject* graphWindow = graph_ ? graph_->GetWindow() : nullptr;
    if (graphWindow != nullptr && watched == graphWindow && event->type() == QEvent::UpdateRequest) {
        if (rendering_) {
            return false; // the render let through below
        }
        LayOutTexts(); // a render never shows the labels where they stood before a change
        if (!HoldRender()) {
            Render(watched, event);
        }
        return true;
    }
    if (graphWindow != nullptr && watched == graphWindow) {
        // The handlers below may leave the 3D look: the graph must outlive its own event.
        ++inGraphEvent_;
        const bool taken = GraphEvent(event);
        --inGraphEvent_;
        if (taken) {
            return true;
        }
    }
    return QStackedWidget::eventFilter(watched, event);
}

namespace {

/// Processor time the program has used, all its threads together, in ms.
double ProcessCpuMs() {
    timespec used{};
    return ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) == 0
               ? static_cast<double>(used.tv_sec) * 1e3 + static_cast<double>(used.tv_nsec) / 1e6
               : 0.0;
}

} // namespace

bool TQtMapChart::HoldRender() {
    const qint64 wait = renderAtOnce_ ? 0 : pace_.WaitMs(::NowMs());
    if (wait <= 0) {
        renderAtOnce_ = false;
        heldRender_->stop();
        ++renders_;
        return false;
    }
    if (!heldRender_->isActive()) {
        heldRender_->start(static_cast<int>(wait));
    }
    return true;
}

void TQtMapChart::Render(QObject* graphWindow, QEvent* request) {
    // The software renderer draws the whole graph, at a cost that follows its area: the
    // processor time the render took (the renderer's threads with it, where it has any; not
    // the time others took the processor meanwhile) spaces the renders for moving values.
    const TMillis start = ::NowMs();
    const double before = ProcessCpuMs();
    const auto rendering = SetForScope(rendering_, true);
    ++inGraphEvent_;
    QCoreApplication::sendEvent(graphWindow, request);
    --inGraphEvent_;
    pace_.Drawn(start, ProcessCpuMs() - before);
}

bool TQtMapChart::KeepKeys(QObject* watched, QEvent* event) {
    if (graph_ == nullptr) {
        return false;
    }
    if (event->type() == QEvent::FocusIn) {
        // The graph's window took the keyboard, or a widget of the program's (a menu only lends
        // itself the keys while it is open).
        if (watched == graph_->GetWindow()) {
            keysToGraph_ = true;
        } else if (auto* widget = qobject_cast<QWidget*>(watched);
                   widget != nullptr && widget != container_ && qobject_cast<QMenu*>(widget) == nullptr) {
            keysToGraph_ = false;
        }
        return false;
    }
    // A menu opened and closed leaves the program's window with the keyboard and no widget of its
    // own to give it to: the keys the graph had are the graph's still.
    const QWidget* top = window();
    const bool stray = watched == (top != nullptr ? top->windowHandle() : nullptr) &&
                       QApplication::focusWidget() == nullptr && QApplication::activePopupWidget() == nullptr;
    if (!keysToGraph_ || !stray || !isVisible() || currentWidget() != container_) {
        return false;
    }
    ++inGraphEvent_;
    const bool taken = GraphEvent(event);
    --inGraphEvent_;
    return taken;
}

bool TQtMapChart::GraphEvent(QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        if (OnMousePress3D) {
            OnMousePress3D(mouse->button() == Qt::RightButton, at.x(), at.y());
        }
        // The surface under the pointer answers through its selected point and the place.
        QueryAt(at);
    } else if (event->type() == QEvent::MouseButtonRelease && OnMouseRelease3D) {
        OnMouseRelease3D();
    } else if (event->type() == QEvent::Leave && OnSurfacePick) {
        // The pointer left: no cell under it.
        OnSurfacePick("Wykres3DMapaKorekcji", -1, std::numeric_limits<double>::quiet_NaN(),
                      std::numeric_limits<double>::quiet_NaN());
    } else if (event->type() == QEvent::MouseMove && OnMouseMove3D) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        OnMouseMove3D((mouse->buttons() & Qt::RightButton) != 0, at.x(), at.y());
        if ((mouse->buttons() & Qt::RightButton) == 0) {
            QueryAt(at);
        }
    } else if (event->type() == QEvent::KeyPress && OnKey3D) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int code = WindowsKeyCode(*key);
        if (IsChartKey(code)) {
            OnKey3D(code, (key->modifiers() & Qt::ShiftModifier) != 0,
                    (key->modifiers() & Qt::ControlModifier) != 0);
            return true;
        }
    }
    return false;
}
