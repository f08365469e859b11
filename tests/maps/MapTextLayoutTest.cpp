// The 3D graph's texts as the technician sees them, laid out without a graph: every view of the map
// chart on the maps of the simulated controller that the look tool starts (generations 7 and 8,
// eight of twelve rows collected; the correction view of generation 4, on the controller's own
// axes), at the program's own size and maximised, with the texts of both language files, at the
// default camera, the camera earlier versions started with, and turned as far as the technician
// can turn it. (That the graph draws the texts where the layout puts them is checked on a real
// graph in MapChartViewButtonsTest.)

#include "MapChartMapsRig.h"
#include "MapChartScene.h"
#include "TVirtVarkLangTranslator.h"

#include <QPolygonF>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using TKind = TGraphFit::TTextKind;

// The chart's places in the map frame as the program shows it at its own size (975 x 592) and
// maximised on a 1920 x 1080 screen, in Polish and in English: the correction view's, and the map
// views' beside their wider legend.
const QSize kPlaces[] = {QSize(309, 311),  QSize(335, 311),  QSize(340, 311),  QSize(363, 311),
                         QSize(1254, 639), QSize(1280, 639), QSize(1285, 642), QSize(1308, 642)};

struct TCameraCase {
    const char* what;
    TMapCamera camera;
};
// The default camera first; then the one earlier versions started with, one 180 pixel drag to the
// right (60 degrees round), the rotation turned as far as it goes by more drags, seen from high
// above, and the four corners of what the keys and the mouse reach.
const TCameraCase kCameras[] = {
    {"the default camera", {310.0, 335.0, 80.0, 100.0}},
    {"the earlier default", {350.0, 355.0, 80.0, 100.0}},
    {"a drag to the right", {310.0, 275.0, 80.0, 100.0}},
    {"turned round", {310.0, 271.0, 80.0, 100.0}},
    {"from high above", {280.0, 335.0, 80.0, 100.0}},
    {"low, from the side", {359.0, 271.0, 80.0, 100.0}},
    {"low, from the front", {359.0, 359.0, 80.0, 100.0}},
    {"high, from the side", {272.0, 272.0, 80.0, 100.0}},
    {"high, from the front", {272.0, 359.0, 80.0, 100.0}},
};

std::string Name(const TGraphFit::TTextId& id) {
    const char* kinds[] = {"rpm label",    "bottom label", "value label",
                           "bottom title", "depth title",  "value title"};
    std::string name = kinds[static_cast<int>(id.kind)];
    if (id.kind == TKind::RpmLabel || id.kind == TKind::BottomLabel || id.kind == TKind::ValueLabel) {
        name += " " + std::to_string(id.index);
    }
    return name;
}

/// A line of the screen: an edge of the plot's box as seen.
struct TLine {
    QPointF from, to;
};

/// The twelve edges of the plot's box with its walls, as the screen shows them.
std::vector<TLine> BoxEdges(const TGraphScreen& screen) {
    const QVector3D half = screen.HalfBox();
    std::vector<TLine> lines;
    for (const float a : {-1.0f, 1.0f}) {
        for (const float b : {-1.0f, 1.0f}) {
            const auto at = [&](float x, float y, float z) {
                return screen.ScreenOfScene({x * half.x(), y * half.y(), z * half.z()});
            };
            lines.push_back({at(-1.0f, a, b), at(1.0f, a, b)});
            lines.push_back({at(a, -1.0f, b), at(a, 1.0f, b)});
            lines.push_back({at(a, b, -1.0f), at(a, b, 1.0f)});
        }
    }
    return lines;
}

/// How far what the plot draws (its surfaces) reaches beyond the line on either side, along the
/// line's stretch.
std::pair<double, double> PlotReach(const TLine& line,
                                    const std::vector<TGraphScreen::TSeenSurface>& surfaces) {
    const QPointF along = line.to - line.from;
    const double length = std::hypot(along.x(), along.y());
    std::pair<double, double> reach{0.0, 0.0};
    if (length < 1.0) {
        return reach;
    }
    const QPointF unit = along / length;
    const QPointF normal(-unit.y(), unit.x());
    for (const TGraphScreen::TSeenSurface& surface : surfaces) {
        for (const QPointF& point : surface.screen) {
            const QPointF d = point - line.from;
            const double t = d.x() * unit.x() + d.y() * unit.y();
            if (t >= 0.0 && t <= length) {
                const double across = d.x() * normal.x() + d.y() * normal.y();
                reach.first = std::max(reach.first, -across);
                reach.second = std::max(reach.second, across);
            }
        }
    }
    return reach;
}

/// How far `box` stands beyond the line, beyond what the plot draws on that side (`reach`), if it
/// stands beside it: wholly on one side of it (the side `side`, -1 or 1, taken from the first box
/// of a column), near it (no farther off than its own size) and across from a point of it.
std::optional<double> OffLine(const QRectF& box, const TLine& line, const std::pair<double, double>& reach,
                              int& side) {
    const QPointF along = line.to - line.from;
    const double length = std::hypot(along.x(), along.y());
    if (length < 1.0) {
        return std::nullopt;
    }
    const QPointF unit = along / length;
    const QPointF normal(-unit.y(), unit.x());
    double nearest = std::numeric_limits<double>::max();
    double farthest = -nearest;
    for (const QPointF& corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()}) {
        const QPointF d = corner - line.from;
        const double across = d.x() * normal.x() + d.y() * normal.y();
        nearest = std::min(nearest, across);
        farthest = std::max(farthest, across);
    }
    const int at = nearest > 0.0 ? 1 : farthest < 0.0 ? -1 : 0;
    const double gap = (at > 0 ? nearest : -farthest) - (at > 0 ? reach.second : reach.first);
    const QPointF c = box.center() - line.from;
    const double t = c.x() * unit.x() + c.y() * unit.y();
    const double extent = std::max(box.width(), box.height());
    const bool near = at != 0 && gap <= std::max(6.0, 0.8 * std::min(box.width(), box.height())) &&
                      t >= -extent / 2.0 && t <= length + extent / 2.0;
    if (!near || (side != 0 && at != side)) {
        return std::nullopt;
    }
    side = at;
    return gap;
}

/// The edge of the box beside which every shown text of the family stands, nearest of those; -1
/// for none.
int EdgeOfColumn(const TGraphFit::TLayout& layout, TKind kind, const std::vector<TLine>& edges,
                 const std::vector<TGraphScreen::TSeenSurface>& surfaces) {
    int best = -1;
    double nearest = std::numeric_limits<double>::max();
    for (std::size_t e = 0; e < edges.size(); ++e) {
        int side = 0;
        bool all = true;
        int count = 0;
        double farthest = 0.0;
        const std::pair<double, double> reach = PlotReach(edges[e], surfaces);
        for (const TGraphFit::TChartText& text : layout.texts) {
            if (text.shown && text.id.kind == kind && all) {
                const std::optional<double> gap = OffLine(text.placed.plate, edges[e], reach, side);
                all = gap.has_value();
                farthest = all ? std::max(farthest, *gap) : farthest;
                ++count;
            }
        }
        if (all && count > 0 && farthest < nearest) {
            nearest = farthest;
            best = static_cast<int>(e);
        }
    }
    return best;
}

/// The convex hull of the boxes of a family's shown texts.
QPolygonF HullOf(const TGraphFit::TLayout& layout, TKind kind) {
    std::vector<QPointF> points;
    for (const TGraphFit::TChartText& text : layout.texts) {
        if (text.shown && text.id.kind == kind) {
            const QRectF& b = text.placed.box;
            points.insert(points.end(), {b.topLeft(), b.topRight(), b.bottomLeft(), b.bottomRight()});
        }
    }
    std::sort(points.begin(), points.end(), [](const QPointF& a, const QPointF& b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    const auto cross = [](const QPointF& o, const QPointF& a, const QPointF& b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
    };
    std::vector<QPointF> hull;
    for (int pass = 0; pass < 2; ++pass) {
        const std::size_t start = hull.size();
        for (const QPointF& p : points) {
            while (hull.size() >= start + 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0.0) {
                hull.pop_back();
            }
            hull.push_back(p);
        }
        hull.pop_back();
        std::reverse(points.begin(), points.end());
    }
    return QPolygonF(QList<QPointF>(hull.begin(), hull.end()));
}

/// Everything the layout shows at one camera that breaks its rules, one line each.
std::vector<std::string> Faults(const TGraphFit::TScene& scene, const TGraphFit::TLayout& layout,
                                bool fullView) {
    std::vector<std::string> faults;
    const TGraphFit::TScene seen = TGraphFit::Seen(scene, layout.camera);
    const TGraphScreen screen(seen.setup);
    for (const auto& [a, b] : TGraphFit::Overlaps(TGraphFit::ShownTexts(layout))) {
        faults.push_back(Name(a) + " meets " + Name(b));
    }
    // Nothing of the plot behind or over a text: its floor, walls and surfaces, whose grid lines
    // would run through it.
    std::vector<TGraphScreen::TSeenSurface> plot = screen.SeeWalls();
    plot.push_back(screen.SeeFloor());
    std::vector<TGraphScreen::TSeenSurface> surfaces;
    for (const TGraphScreen::TSurface& surface : seen.surfaces) {
        surfaces.push_back(screen.See(surface));
        plot.push_back(surfaces.back());
    }
    const QRectF room = scene.room.adjusted(-1.0, -1.0, 1.0, 1.0);
    for (const TGraphFit::TChartText& text : layout.texts) {
        if (!text.shown) {
            continue;
        }
        if (!room.contains(text.placed.box)) {
            faults.push_back(Name(text.id) + " outside the room");
        }
        const QRectF inner = text.placed.plate.adjusted(0.5, 0.5, -0.5, -0.5);
        for (std::size_t p = 0; p < plot.size(); ++p) {
            if (screen.Covers(plot[p], inner, std::numeric_limits<double>::max())) {
                faults.push_back(Name(text.id) + (p < 3 ? " over the floor or a wall" : " over a surface"));
                break;
            }
        }
    }
    // Each axis's numbers in a column of their own beside an edge of the box: no number of
    // another axis among them.
    const std::vector<TLine> edges = BoxEdges(screen);
    const TKind columns[] = {TKind::RpmLabel, TKind::BottomLabel, TKind::ValueLabel};
    for (const TKind kind : columns) {
        const bool any =
            std::any_of(layout.texts.begin(), layout.texts.end(),
                        [kind](const TGraphFit::TChartText& t) { return t.shown && t.id.kind == kind; });
        if (!any) {
            continue;
        }
        if (EdgeOfColumn(layout, kind, edges, surfaces) < 0) {
            faults.push_back(Name({kind, 0}) + "s stand beside no edge of their own");
        }
        const QPolygonF hull = HullOf(layout, kind);
        for (const TGraphFit::TChartText& text : layout.texts) {
            if (text.shown && text.id.kind != kind &&
                std::find(std::begin(columns), std::end(columns), text.id.kind) != std::end(columns) &&
                hull.containsPoint(text.placed.box.center(), Qt::OddEvenFill)) {
                faults.push_back(Name(text.id) + " among the " + Name({kind, 0}) + "s");
            }
        }
    }
    // Nor does a column run on from another's end, as if one: the value axis's numbers after the
    // bottom axis's on one line (seen from the side, the bottom axis's edge runs up the screen).
    const auto ends = [&layout](TKind kind) {
        std::vector<QPointF> centres;
        for (const TGraphFit::TChartText& text : layout.texts) {
            if (text.shown && text.id.kind == kind) {
                centres.push_back(text.placed.box.center());
            }
        }
        return centres;
    };
    const std::vector<QPointF> values = ends(TKind::ValueLabel);
    for (const TKind kind : {TKind::BottomLabel, TKind::RpmLabel}) {
        const std::vector<QPointF> other = ends(kind);
        if (values.size() < 2 || other.size() < 2) {
            continue;
        }
        const auto unit = [](const QPointF& v) { return v / std::max(1e-9, std::hypot(v.x(), v.y())); };
        const QPointF a = unit(values.back() - values.front());
        const QPointF b = unit(other.back() - other.front());
        double gap = std::numeric_limits<double>::max();
        for (const QPointF& p : {values.front(), values.back()}) {
            for (const QPointF& q : {other.front(), other.back()}) {
                gap = std::min(gap, std::hypot(p.x() - q.x(), p.y() - q.y()));
            }
        }
        // Its direction, and the way from one column's near end to the other's, all along one line.
        const double spacing = std::hypot(values[1].x() - values[0].x(), values[1].y() - values[0].y());
        if (std::abs(a.x() * b.x() + a.y() * b.y()) > 0.9 && gap < 2.0 * spacing) {
            faults.push_back(Name({TKind::ValueLabel, 0}) + "s run on from the " + Name({kind, 0}) + "s");
        }
    }
    if (fullView) {
        for (const TGraphFit::TChartText& text : layout.texts) {
            // The collection state seen from above has no height, nor a value axis to name.
            const bool hiddenAxis = text.id.kind == TKind::ValueTitle && scene.valueTexts.empty();
            if (!text.shown && !text.text.trimmed().isEmpty() && !hiddenAxis) {
                faults.push_back(Name(text.id) + " (" + text.text.toStdString() +
                                 ") left out at the default camera");
            }
        }
    }
    return faults;
}

/// Whether the rig's controller collects 3D maps (generation 7 and later).
template <class TRig> struct CollectsMaps : std::false_type {};
template <class TModel, int kGeneration>
struct CollectsMaps<MapChartOn<TModel, kGeneration>> : std::bool_constant<(kGeneration >= 7)> {};

template <class TRig> class TextLayout : public CollectedMaps<TRig> {
public:
    static constexpr bool kMaps = CollectsMaps<TRig>::value;

    void SetUp() override {
        CollectedMaps<TRig>::SetUp();
        if (this->HasFatalFailure()) {
            return;
        }
        if constexpr (kMaps) {
            // As the look tool's controller: both halves of the collection range reported.
            for (const int which : {SimulatedVarkV7Part::kPetrol, SimulatedVarkV7Part::kGas}) {
                this->sim.SetMap3DStatus(which, true, true);
            }
        }
    }
    /// The maps the controller holds, collected by the chart: the look tool's (the lower eight
    /// of twelve rows learnt, rising with rpm and pressure), or six rows of one value each; then
    /// the chart logic drives a chart that keeps its state, in its 3D look.
    void Collect(const std::string& maps) {
        if constexpr (kMaps) {
            if (maps == "eight rising rows") {
                this->CollectEightRisingRows();
            } else {
                this->CollectSixRows();
            }
        }
        // The depth axis is rpm, over the correction map's rows, as the chart sets it.
        stored.SetAxisMaximum(TMapAxis::Depth, 6000.0);
        this->Chart().SetChart(&stored);
        this->frame->SetVirtualVark(this->Shared());
        this->Refresh();
        this->Chart().GetViewChanger().SwitchTo3D(true);
    }
    void TearDown() override {
        this->Chart().SetChart(this->frame->ChartMap);
        CollectedMaps<TRig>::TearDown();
    }
    /// Shows a view through the chart logic, as its button does.
    void Show(const std::string& view) {
        TGuiWykresMap& logic = this->Chart();
        if (view == "correction map") {
            logic.OnShowCorrectionMapClick();
        } else if (view == "petrol") {
            logic.OnShowPetrolClick();
        } else if (view == "gas") {
            logic.OnShowGasClick();
        } else if (view == "deviation") {
            logic.OnShowDeviationClick();
        } else {
            logic.ShowCollectionState();
        }
    }
    /// Every fault of every view, size, language and camera on the maps collected.
    std::vector<std::string> AllFaults(const std::string& maps) {
        std::vector<std::string> all;
        std::vector<std::string> views = {"correction map"};
        if (kMaps) {
            views.insert(views.end(), {"petrol", "gas", "deviation", "collection state"});
        }
        for (const char* language : {"Polish.lng", "English.lng"}) {
            TVirtVarkLangTranslator texts(std::string(ZEMO_SOURCE_DIR) + "/Lang/" + language);
            SetTranslateHook([&texts](const std::string& key) { return texts.Translate(key); });
            for (const std::string& view : views) {
                Show(view);
                const bool fromAbove = view == "collection state";
                for (const QSize& place : kPlaces) {
                    for (const TCameraCase& turn : kCameras) {
                        if (fromAbove && &turn != &kCameras[0]) {
                            continue; // straight down, and not to be turned
                        }
                        const TMapCamera camera = fromAbove ? stored.GetCamera() : turn.camera;
                        const TGraphFit::TScene scene = chart::SceneOf(this->Chart(), stored, place, camera);
                        TGraphFit layout;
                        const TGraphFit::TCamera asked = TQtMapChart::AskedCamera(place, camera);
                        layout.AskCamera(asked.xRotation, asked.yRotation, asked.zoom);
                        const TGraphFit::TLayout& laidOut = layout.LayOut(scene);
                        const std::string where = maps + ", " + language + ", " + view + ", " +
                                                  std::to_string(place.width()) + " x " +
                                                  std::to_string(place.height()) + ", " +
                                                  (fromAbove ? "straight down" : turn.what) + ": ";
                        if (laidOut.camera.zoom > asked.zoom) {
                            all.push_back(where + "nearer than the chart asks");
                        }
                        for (const std::string& fault : Faults(scene, laidOut, &turn == &kCameras[0])) {
                            all.push_back(where + fault);
                        }
                    }
                }
            }
        }
        SetTranslateHook([](const std::string& key) { return "[" + key + "]"; });
        return all;
    }

    TStoredMapChart stored;
};

using LaidOutGenerations =
    ::testing::Types<MapChartOn<TVark_v4, 4>, MapChartOn<TVark_v7, 7>, MapChartOn<TVark_v8, 8>>;
TYPED_TEST_SUITE(TextLayout, LaidOutGenerations);

/// The faults of every view on the maps collected, each on a line of its own.
template <class TFixture> void ExpectNoFault(TFixture& test, const std::string& maps) {
    test.Collect(maps);
    const std::vector<std::string> faults = test.AllFaults(maps);
    std::string told;
    for (const std::string& fault : faults) {
        told += fault + "\n";
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << told;
}

// In every view, at either size, in either language and at every camera the technician can reach,
// each axis's numbers stand in a column of their own beside an edge of the box (no number of
// another axis among them), off the plot (over none of its floor, walls or surfaces, where their
// grid lines would run through them), within the room and clear of each other; at the default
// camera every text is shown: every rpm row's label (500 ... 5500), every number of the value and
// bottom axes and every title. On the look tool's maps: the lower eight of twelve rows learnt,
// rising with rpm and pressure (the correction view alone on generation 4).
TYPED_TEST(TextLayout, OnTheLookToolsMapsEveryTextStandsInItsColumnOffThePlotAndClear) {
    ExpectNoFault(*this, "eight rising rows");
}

// The same on maps collected over their first six rows only, one value each: the deviation view
// raises the rows not collected to the top of its axis, beside the rpm labels' edge.
TYPED_TEST(TextLayout, OnSixCollectedRowsEveryTextStandsInItsColumnOffThePlotAndClear) {
    ExpectNoFault(*this, "six rows");
}

} // namespace
