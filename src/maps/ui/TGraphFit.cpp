#include "TGraphFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>

namespace {

using TPlacedText = TGraphFit::TPlacedText;
using TChartText = TGraphFit::TChartText;
using TTextKind = TGraphFit::TTextKind;

// Steps of fitting the graph into its place; each comes nearer, two or three suffice.
constexpr int kFitSteps = 6;
// A little room around a shown text, this much of its height: the graph blends the pixels of a
// text's plate into their neighbours.
constexpr double kClearance = 0.1;
// Pixels the plot's floor, walls and surfaces keep clear of a text.
constexpr double kEdge = 1.5;
// A text's plate stands this share of its own height off the edge it is beside, beyond the pixels
// the plot keeps clear of it; a title this share of its height beyond the labels it follows.
constexpr double kOffEdge = 0.25;
constexpr double kBeyondLabels = 0.5;

bool Visible(const QRectF& box) {
    // A text standing edge-on to the camera is not seen.
    return box.width() >= 1.0 && box.height() >= 1.0;
}

QRectF WithRoom(const QRectF& box) {
    if (box.isNull()) {
        return box;
    }
    const double clearance = std::clamp(kClearance * box.height(), 1.0, 4.0);
    return box.adjusted(-clearance, -clearance, clearance, clearance);
}

bool Meet(const QRectF& a, const QRectF& b) {
    return Visible(a) && Visible(b) && WithRoom(a).intersects(WithRoom(b));
}

double Dot(const QPointF& a, const QPointF& b) {
    return a.x() * b.x() + a.y() * b.y();
}

QPointF Unit(const QPointF& v) {
    const double length = std::hypot(v.x(), v.y());
    return length > 1e-9 ? v / length : QPointF();
}

/// A text of the chart's standing at `center` (scene units), facing the camera, turned on to read
/// upwards where `upright`.
TPlacedText Placed(const TGraphScreen& screen, const QVector3D& center, const QString& text, bool upright) {
    TPlacedText placed;
    placed.upright = upright;
    placed.turn =
        upright ? screen.Facing() * QQuaternion::fromAxisAndAngle(0.0f, 0.0f, 1.0f, 90.0f) : screen.Facing();
    const float scale = TGraphFit::kChartTextScale;
    placed.box = screen.TextBox(center, placed.turn, {}, text, screen.Font(), scale);
    placed.plate = screen.TextBox(center, placed.turn, {}, text, screen.Font(), scale, true);
    placed.depth = screen.DepthOfScene(center);
    placed.absolute = screen.Absolute(center);
    return placed;
}

/// How far `box` reaches beyond the line through `at` on the side `away` (a unit screen vector):
/// the distance of its farthest corner.
double Reach(const QRectF& box, const QPointF& at, const QPointF& away) {
    double reach = -std::numeric_limits<double>::max();
    for (const QPointF& corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()}) {
        reach = std::max(reach, Dot(corner - at, away));
    }
    return reach;
}

/// An edge of the plot's box as the screen shows it: its two ends (scene units) and the way across
/// the screen away from the plot, beside which texts stand.
struct TEdge {
    QVector3D from;
    QVector3D to;
    QPointF away;
    /// The point `share` of the way along it.
    [[nodiscard]] QVector3D At(float share) const { return from + (to - from) * share; }
};

/// The way across the screen, square to the edge from `from` to `to`, that leads away from
/// `inside`; along the way from `inside` where the edge is seen end on.
QPointF AwayFrom(const TGraphScreen& screen, const QVector3D& from, const QVector3D& to,
                 const QVector3D& inside) {
    const QPointF a = screen.ScreenOfScene(from);
    const QPointF b = screen.ScreenOfScene(to);
    const QPointF middle = (a + b) / 2.0;
    const QPointF out = middle - screen.ScreenOfScene(inside);
    const QPointF along = Unit(b - a);
    QPointF away = along.isNull() ? Unit(out) : QPointF(-along.y(), along.x());
    if (Dot(away, out) < 0.0) {
        away = -away;
    }
    return away.isNull() ? QPointF(0.0, 1.0) : away;
}

/// The edges of the plot's box beside which the chart's texts stand, at the scene's camera: the
/// floor's two edges nearer the camera (the bottom axis's along its width, the depth axis's along
/// its depth: nothing of the plot is drawn beyond them) and the four vertical edges (the value
/// axis's labels stand beside one of them).
struct TBoxEdges {
    TEdge bottom;
    TEdge depth;
    std::array<TEdge, 4> vertical;
    // Where the bottom and the depth axis run in the scene: the half extent of the axes.
    QVector3D axes;
};

TBoxEdges EdgesOf(const TGraphScreen& screen) {
    const QVector3D half = screen.HalfBox();
    const float floor = screen.FloorHeight();
    const auto nearer = [&screen, floor](const QVector3D& plus, const QVector3D& minus) {
        return screen.DepthOfScene(plus + QVector3D(0.0f, floor, 0.0f)) <=
                       screen.DepthOfScene(minus + QVector3D(0.0f, floor, 0.0f))
                   ? 1.0f
                   : -1.0f;
    };
    // The side of each axis nearer the camera; the right and the front where both are as near.
    const float xn = nearer({half.x(), 0.0f, 0.0f}, {-half.x(), 0.0f, 0.0f});
    const float zn = nearer({0.0f, 0.0f, half.z()}, {0.0f, 0.0f, -half.z()});
    const QVector3D middle(0.0f, floor, 0.0f);
    TBoxEdges edges;
    edges.axes = screen.HalfAxes();
    const QVector3D bottomFrom(-half.x(), floor, zn * half.z());
    const QVector3D bottomTo(half.x(), floor, zn * half.z());
    edges.bottom = {bottomFrom, bottomTo, AwayFrom(screen, bottomFrom, bottomTo, middle)};
    // The depth axis runs from its minimum (the front of the scene) to its maximum.
    const QVector3D depthFrom(xn * half.x(), floor, half.z());
    const QVector3D depthTo(xn * half.x(), floor, -half.z());
    edges.depth = {depthFrom, depthTo, AwayFrom(screen, depthFrom, depthTo, middle)};
    // The two ends of the bottom axis's edge and of the depth axis's that are not the corner they
    // share first (beside them a column of labels keeps apart from the floor's labels), then that
    // corner and the one behind the plot.
    const std::array<std::pair<float, float>, 4> corners = {std::pair{-xn, zn}, std::pair{xn, -zn},
                                                            std::pair{xn, zn}, std::pair{-xn, -zn}};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const QVector3D foot(corners[i].first * half.x(), -half.y(), corners[i].second * half.z());
        const QVector3D top(foot.x(), half.y(), foot.z());
        edges.vertical[i] = {foot, top, AwayFrom(screen, foot, top, QVector3D())};
    }
    return edges;
}

/// A text facing the camera (reading upwards where `upright`) beside `edge` at `at` (scene units, a
/// point of the edge): its whole plate `off` pixels beyond the edge, nearest it across from `at`.
TPlacedText Beside(const TGraphScreen& screen, const TEdge& edge, const QVector3D& at, const QString& text,
                   bool upright, double off) {
    const QPointF anchor = screen.ScreenOfScene(at);
    QVector3D center = at;
    TPlacedText placed = Placed(screen, center, text, upright);
    // A move in the plane facing the camera moves the text on the screen; in perspective its size
    // changes a little with it: a few steps settle it.
    for (int step = 0; step < 3 && Visible(placed.plate); ++step) {
        const QPointF& away = edge.away;
        const double reach = std::abs(away.x()) * placed.plate.width() / 2.0 +
                             std::abs(away.y()) * placed.plate.height() / 2.0;
        const QPointF moved = anchor + away * (off + reach) - placed.plate.center();
        if (std::abs(moved.x()) + std::abs(moved.y()) < 0.5) {
            break;
        }
        const QPointF origin = screen.ScreenOfScene(center);
        const QPointF right = screen.ScreenOfScene(center + screen.Right()) - origin;
        const QPointF up = screen.ScreenOfScene(center + screen.Up()) - origin;
        const double det = right.x() * up.y() - right.y() * up.x();
        if (std::abs(det) < 1e-9) {
            break;
        }
        const auto a = static_cast<float>((moved.x() * up.y() - moved.y() * up.x()) / det);
        const auto b = static_cast<float>((right.x() * moved.y() - right.y() * moved.x()) / det);
        center += screen.Right() * a + screen.Up() * b;
        placed = Placed(screen, center, text, upright);
    }
    return placed;
}

/// How far a label of this height keeps off its edge.
double OffEdge(const TPlacedText& placed) {
    return kEdge + kOffEdge * (placed.upright ? placed.plate.width() : placed.plate.height());
}

/// How far beyond `edge` the farthest of the labels beside it reaches, and a gap after.
double BeyondLabels(const TGraphScreen& screen, const TEdge& edge, const std::vector<TPlacedText>& labels) {
    const QPointF from = screen.ScreenOfScene(edge.from);
    double reach = 0.0;
    for (const TPlacedText& label : labels) {
        if (Visible(label.plate)) {
            reach = std::max(reach, Reach(label.plate, from, edge.away));
        }
    }
    return reach;
}

/// Where each text of a family may stand, its places best first.
using TPlaces = std::vector<std::vector<TPlacedText>>;

/// The places of the chart's texts at the scene's camera, before any is weighed against another.
class TCandidates {
public:
    TCandidates(const TGraphFit::TScene& scene, const TGraphScreen& screen)
        : scene_(scene), screen_(screen), edges_(EdgesOf(screen)) {
        for (const TGraphScreen::TSurface& surface : scene.surfaces) {
            surfaces_.push_back(screen.See(surface));
        }
    }

    [[nodiscard]] const TBoxEdges& Edges() const { return edges_; }

    /// The rpm labels beside the depth axis's edge, each across from its row.
    [[nodiscard]] TPlaces RpmLabels() const {
        std::vector<QVector3D> points;
        std::vector<QString> texts;
        for (const TGraphFit::TRpmLabel& label : scene_.rpmLabels) {
            const float z = screen_.Scene(QVector3D(0.0f, 0.0f, static_cast<float>(label.rpm))).z();
            points.emplace_back(edges_.depth.from.x(), edges_.depth.from.y(), z);
            texts.push_back(label.text);
        }
        return AlongTheFloor(edges_.depth, points, texts);
    }
    /// The bottom axis's labels beside its edge, each across from its grid line.
    [[nodiscard]] TPlaces BottomLabels() const {
        std::vector<QVector3D> points;
        const int count = static_cast<int>(scene_.bottomTexts.size());
        for (int i = 0; i < count && count >= 2; ++i) {
            const float x = -edges_.axes.x() +
                            2.0f * edges_.axes.x() * static_cast<float>(i) / static_cast<float>(count - 1);
            points.emplace_back(x, edges_.bottom.from.y(), edges_.bottom.from.z());
        }
        return count >= 2 ? AlongTheFloor(edges_.bottom, points, scene_.bottomTexts) : TPlaces{};
    }
    /// The value axis's labels beside a vertical edge, each across from its grid line; the lowest
    /// lifted clear of the floor's edge, beyond which the floor's labels stand.
    [[nodiscard]] TPlaces ValueLabels(const TEdge& edge) const {
        TPlaces places;
        const int count = static_cast<int>(scene_.valueTexts.size());
        const float top = edges_.axes.y();
        for (int i = 0; i < count && count >= 2; ++i) {
            const QString& text = scene_.valueTexts[static_cast<std::size_t>(i)];
            float y = -top + 2.0f * top * static_cast<float>(i) / static_cast<float>(count - 1);
            if (i == 0) {
                y += static_cast<float>(
                    TGraphScreen::PlateHalfSize(text, screen_.Font(), TGraphFit::kChartTextScale).height());
            }
            places.push_back({Off(edge, QVector3D(edge.from.x(), y, edge.from.z()), text)});
        }
        return places;
    }
    /// A title beyond the labels beside `edge`: at its middle, reading along the screen or upwards,
    /// whichever runs nearer the edge first; then a quarter of the way from either end.
    [[nodiscard]] std::vector<TPlacedText> Title(const TEdge& edge, const QString& title,
                                                 const std::vector<TPlacedText>& labels) const {
        std::vector<TPlacedText> places;
        if (title.trimmed().isEmpty()) {
            return places;
        }
        const QPointF along = screen_.ScreenOfScene(edge.to) - screen_.ScreenOfScene(edge.from);
        const bool upright = std::abs(along.y()) > std::abs(along.x());
        const double beyond = BeyondLabels(screen_, edge, labels);
        for (const float share : {0.5f, 0.25f, 0.75f}) {
            for (const bool up : {upright, !upright}) {
                // As far beyond the labels as a share of its own thickness.
                const TPlacedText first = Placed(screen_, edge.At(share), title, up);
                const double thickness = up ? first.plate.width() : first.plate.height();
                places.push_back(
                    Beside(screen_, edge, edge.At(share), title, up, beyond + kBeyondLabels * thickness));
            }
        }
        return places;
    }

private:
    [[nodiscard]] TPlacedText Off(const TEdge& edge, const QVector3D& at, const QString& text,
                                  double beyond = 0.0) const {
        // Its distance from the edge follows its own size, which its place hardly changes.
        const TPlacedText first = Placed(screen_, at, text, false);
        return Beside(screen_, edge, at, text, false, OffEdge(first) + beyond);
    }
    /// How far beyond a floor edge the surfaces reach across the screen, on the way away from the
    /// plot, along the stretch of the edge between `first` and `last` (scene units): in the lens the
    /// top of the plot stands nearer the camera, and wider, than its floor, and a surface raised at
    /// the edge stands over the place beside it. A column of texts along that stretch stands beyond.
    [[nodiscard]] double Overhang(const TEdge& edge, const QVector3D& first, const QVector3D& last) const {
        const QPointF from = screen_.ScreenOfScene(first);
        const QPointF to = screen_.ScreenOfScene(last);
        const QPointF along = Unit(to - from);
        const double length = Dot(to - from, along);
        double overhang = 0.0;
        for (const TGraphScreen::TSeenSurface& surface : surfaces_) {
            for (const QPointF& point : surface.screen) {
                const QPointF d = point - from;
                const double t = Dot(d, along);
                if (t >= 0.0 && t <= length) {
                    overhang = std::max(overhang, Dot(d, edge.away));
                }
            }
        }
        return overhang;
    }
    /// The labels of a family along a floor edge, each across from its point, all as far beyond
    /// the surfaces as the farthest reach of the surfaces along their stretch.
    [[nodiscard]] TPlaces AlongTheFloor(const TEdge& edge, const std::vector<QVector3D>& points,
                                        const std::vector<QString>& texts) const {
        TPlaces places;
        double beyond = 0.0;
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            beyond = std::max(beyond, Overhang(edge, points[i], points[i + 1]));
        }
        for (std::size_t i = 0; i < points.size(); ++i) {
            places.push_back(texts[i].trimmed().isEmpty()
                                 ? std::vector<TPlacedText>{}
                                 : std::vector{Off(edge, points[i], texts[i], beyond)});
        }
        return places;
    }

    const TGraphFit::TScene& scene_;
    const TGraphScreen& screen_;
    TBoxEdges edges_;
    std::vector<TGraphScreen::TSeenSurface> surfaces_;
};

/// The first place of each text of a family.
std::vector<TPlacedText> FirstPlaces(const TPlaces& places) {
    std::vector<TPlacedText> first;
    for (const std::vector<TPlacedText>& options : places) {
        first.push_back(options.empty() ? TPlacedText{} : options.front());
    }
    return first;
}

/// The plot's floor and walls as the screen shows them: a text over them would have their grid
/// lines run through it, or its plate hide them.
std::vector<TGraphScreen::TSeenSurface> BoxOf(const TGraphScreen& screen) {
    std::vector<TGraphScreen::TSeenSurface> box = screen.SeeWalls();
    box.push_back(screen.SeeFloor());
    return box;
}

bool Over(const TGraphScreen& screen, const std::vector<TGraphScreen::TSeenSurface>& parts,
          const QRectF& plate) {
    const QRectF outer = plate.adjusted(-kEdge, -kEdge, kEdge, kEdge);
    constexpr double kAnyDepth = std::numeric_limits<double>::max();
    return std::any_of(parts.begin(), parts.end(), [&](const TGraphScreen::TSeenSurface& part) {
        return screen.Covers(part, outer, kAnyDepth);
    });
}

/// The vertical edge beside which the value axis's labels stand: of the four, in their order of
/// preference, the one beside which most of them stand over nothing of the box and meet none of
/// the floor's labels. It follows the camera's turn alone, not the room or the surfaces: the fit
/// keeps room for the labels where the layout puts them.
std::pair<std::size_t, TPlaces> ValueEdgeOf(const TCandidates& candidates, const TGraphScreen& screen,
                                            const std::vector<TGraphScreen::TSeenSurface>& box,
                                            const TPlaces& rpm, const TPlaces& bottom) {
    std::vector<QRectF> floorLabels;
    for (const TPlaces* family : {&rpm, &bottom}) {
        for (const TPlacedText& label : FirstPlaces(*family)) {
            if (Visible(label.plate)) {
                floorLabels.push_back(label.plate);
            }
        }
    }
    const TBoxEdges& box3D = candidates.Edges();
    const std::array<TEdge, 4>& edges = box3D.vertical;
    // A vertical edge that runs on from a floor edge across the screen would have the value axis's
    // numbers continue that edge's column of numbers: they would read as one.
    const auto alongFloor = [&screen](const TEdge& vertical, const TEdge& floor) {
        const QPointF up = Unit(screen.ScreenOfScene(vertical.to) - screen.ScreenOfScene(vertical.from));
        const QPointF along = Unit(screen.ScreenOfScene(floor.to) - screen.ScreenOfScene(floor.from));
        return std::abs(Dot(up, along));
    };
    const std::array<double, 4> along = {
        alongFloor(edges[0], box3D.bottom), alongFloor(edges[1], box3D.depth),
        std::max(alongFloor(edges[2], box3D.bottom), alongFloor(edges[2], box3D.depth)), 0.0};
    constexpr double kRunsOn = 0.8;
    std::size_t best = 0;
    TPlaces bestPlaces;
    int most = std::numeric_limits<int>::min();
    for (std::size_t i = 0; i < edges.size(); ++i) {
        // Where the other edges leave room for nearly as many, those that run on from a column give
        // way; of those that run on alike, the one that least does.
        int standing = along[i] > kRunsOn ? -static_cast<int>(edges.size()) : 0;
        TPlaces places = candidates.ValueLabels(edges[i]);
        for (const TPlacedText& label : FirstPlaces(places)) {
            standing +=
                Visible(label.plate) && !Over(screen, box, label.plate) &&
                        std::none_of(floorLabels.begin(), floorLabels.end(),
                                     [&label](const QRectF& other) { return Meet(other, label.plate); })
                    ? 1
                    : 0;
        }
        if (standing > most || (standing == most && along[i] < along[best])) {
            most = standing;
            best = i;
            bestPlaces = std::move(places);
        }
    }
    return {best, std::move(bestPlaces)};
}

/// One layout of the chart's texts at the scene's camera, family by family, each text where it is
/// free (within the room, over nothing of the plot: its floor and walls, with their grid lines,
/// and its surfaces) and clear of the texts taken before it (neither its ink nor its whole plate
/// meets theirs). `Run` takes the steps below in their order, which is the order of priority.
class TPlacing {
public:
    explicit TPlacing(const TGraphFit::TScene& scene)
        : scene_(scene), screen_(scene.setup), candidates_(scene, screen_), box_(BoxOf(screen_)) {
        for (const TGraphScreen::TSurface& surface : scene.surfaces) {
            surfaces_.push_back(screen_.See(surface));
        }
    }
    TPlacing(const TPlacing&) = delete;
    TPlacing& operator=(const TPlacing&) = delete;

    void Run() {
        PlaceRpmLabels();
        PlaceBottomLabels();
        PlaceValueLabels();
        PlaceTitles();
        PlaceMarks();
    }
    [[nodiscard]] TGraphFit::TLayout Done(const TGraphFit::TCamera& camera) {
        layout_.camera = camera;
        return std::move(layout_);
    }
    [[nodiscard]] const std::vector<QRectF>& ShownPlates() const { return plates_; }

private:
    /// 1. The rpm labels beside the depth axis's edge of the floor: each tells a row that no
    /// other text tells.
    void PlaceRpmLabels() {
        rpm_ = candidates_.RpmLabels();
        AlongALine(rpm_, TTextKind::RpmLabel, [this](std::size_t i) { return scene_.rpmLabels[i].text; });
    }
    /// 2. The bottom axis's labels beside its edge of the floor.
    void PlaceBottomLabels() {
        bottom_ = candidates_.BottomLabels();
        AlongALine(bottom_, TTextKind::BottomLabel, [this](std::size_t i) { return scene_.bottomTexts[i]; });
    }
    /// 3. The value axis's labels beside the vertical edge that leaves them most room.
    void PlaceValueLabels() {
        if (scene_.valueTexts.size() < 2) {
            return;
        }
        auto [edge, places] = ValueEdgeOf(candidates_, screen_, box_, rpm_, bottom_);
        valueEdge_ = candidates_.Edges().vertical[edge];
        value_ = std::move(places);
        AlongALine(value_, TTextKind::ValueLabel, [this](std::size_t i) { return scene_.valueTexts[i]; });
    }
    /// 4. The titles, each beyond its axis's labels at the first of its places that is free and
    /// clear: the bottom axis's, the depth axis's and the value axis's.
    void PlaceTitles() {
        const TBoxEdges& edges = candidates_.Edges();
        FirstClear(candidates_.Title(edges.bottom, scene_.bottomTitle, FirstPlaces(bottom_)),
                   TTextKind::BottomTitle, scene_.bottomTitle);
        FirstClear(candidates_.Title(edges.depth, scene_.depthTitle, FirstPlaces(rpm_)),
                   TTextKind::DepthTitle, scene_.depthTitle);
        FirstClear(value_.empty() ? std::vector<TPlacedText>{}
                                  : candidates_.Title(valueEdge_, scene_.valueTitle, FirstPlaces(value_)),
                   TTextKind::ValueTitle, scene_.valueTitle);
    }
    /// 5. The marks whose ball meets none of the texts shown.
    void PlaceMarks() {
        for (const TGraphFit::TMarks& marks : scene_.marks) {
            layout_.marks.push_back(TGraphFit::MarksShown(scene_, marks, plates_));
        }
    }

    [[nodiscard]] bool Free(const TPlacedText& text) const {
        // The fit brings the texts within the room to a fraction of a pixel.
        const QRectF room = scene_.room.adjusted(-1.0, -1.0, 1.0, 1.0);
        return Visible(text.box) && room.contains(text.box) && !Over(screen_, box_, text.plate) &&
               !Over(screen_, surfaces_, text.plate);
    }
    [[nodiscard]] bool Clear(const TPlacedText& text) const {
        for (std::size_t i = 0; i < taken_.size(); ++i) {
            if (Meet(taken_[i], text.box) || Meet(taken_[i], text.plate) || Meet(plates_[i], text.box)) {
                return false;
            }
        }
        return true;
    }
    void Take(const TGraphFit::TTextId& id, const QString& text, const TPlacedText& placed, bool shown) {
        layout_.texts.push_back({text, id, placed, shown});
        if (shown) {
            taken_.push_back(placed.box);
            plates_.push_back(placed.plate);
        }
    }
    /// The texts of a family along their line: the two ends first, then each other that is free
    /// and clear of those taken.
    template <typename TTextOf>
    void AlongALine(const TPlaces& places, TTextKind kind, const TTextOf& textOf) {
        std::vector<std::vector<QRectF>> boxes;
        std::vector<std::vector<QRectF>> wholes;
        for (const std::vector<TPlacedText>& options : places) {
            std::vector<QRectF>& at = boxes.emplace_back();
            std::vector<QRectF>& plate = wholes.emplace_back();
            for (const TPlacedText& label : options) {
                const bool there = Free(label) && Clear(label);
                at.push_back(there ? label.box : QRectF());
                plate.push_back(there ? label.plate : QRectF());
            }
        }
        const std::vector<int> chosen = TGraphFit::ChooseClear(boxes, taken_, wholes);
        for (std::size_t i = 0; i < places.size(); ++i) {
            const TPlacedText placed = places[i].empty()
                                           ? TPlacedText{}
                                           : places[i][static_cast<std::size_t>(std::max(chosen[i], 0))];
            Take({kind, static_cast<int>(i)}, textOf(i), placed, chosen[i] >= 0);
        }
    }
    void FirstClear(const std::vector<TPlacedText>& places, TTextKind kind, const QString& text) {
        for (const TPlacedText& place : places) {
            if (Free(place) && Clear(place)) {
                Take({kind, 0}, text, place, true);
                return;
            }
        }
        Take({kind, 0}, text, places.empty() ? TPlacedText{} : places.front(), false);
    }

    const TGraphFit::TScene& scene_;
    TGraphScreen screen_;
    TCandidates candidates_;
    std::vector<TGraphScreen::TSeenSurface> box_;
    std::vector<TGraphScreen::TSeenSurface> surfaces_;
    TPlaces rpm_, bottom_, value_;
    TEdge valueEdge_;
    std::vector<QRectF> taken_;
    std::vector<QRectF> plates_;
    TGraphFit::TLayout layout_;
};

/// The box around the plot and every text at its first place at the scene's camera, whether the
/// layout shows it or not: the room the fit keeps within the place. (The camera is fitted for a
/// camera or a place asked for, not for a surface that changes: the graph stands still while its
/// maps are collected.)
QRectF DrawnBox(const TGraphFit::TScene& scene) {
    const TGraphScreen screen(scene.setup);
    const TCandidates candidates(scene, screen);
    const TPlaces rpm = candidates.RpmLabels();
    const TPlaces bottom = candidates.BottomLabels();
    std::vector<TPlacedText> texts = FirstPlaces(rpm);
    const std::vector<TPlacedText> bottoms = FirstPlaces(bottom);
    texts.insert(texts.end(), bottoms.begin(), bottoms.end());
    const TBoxEdges& edges = candidates.Edges();
    for (const auto& [edge, title, labels] : {std::tuple{edges.bottom, scene.bottomTitle, bottoms},
                                              std::tuple{edges.depth, scene.depthTitle, FirstPlaces(rpm)}}) {
        if (const std::vector<TPlacedText> places = candidates.Title(edge, title, labels); !places.empty()) {
            texts.push_back(places.front());
        }
    }
    if (scene.valueTexts.size() >= 2) {
        const auto [chosen, valuePlaces] = ValueEdgeOf(candidates, screen, BoxOf(screen), rpm, bottom);
        const TEdge& edge = edges.vertical[chosen];
        const std::vector<TPlacedText> values = FirstPlaces(valuePlaces);
        texts.insert(texts.end(), values.begin(), values.end());
        if (const std::vector<TPlacedText> places = candidates.Title(edge, scene.valueTitle, values);
            !places.empty()) {
            texts.push_back(places.front());
        }
    }
    QRectF drawn = screen.PlotBox();
    for (const TPlacedText& text : texts) {
        if (Visible(text.box)) {
            drawn = drawn.united(text.box);
        }
    }
    return drawn;
}

} // namespace

const TGraphFit::TChartText* TGraphFit::TLayout::Find(const TTextId& id) const {
    const auto found = std::find_if(texts.begin(), texts.end(),
                                    [&id](const TChartText& text) { return text.id == id && text.shown; });
    return found != texts.end() ? &*found : nullptr;
}

void TGraphFit::AskCamera(float xRotation, float yRotation, float zoom) {
    asked_ = {xRotation, yRotation, zoom, StartTarget(yRotation)};
    fitDue_ = true;
    textsDue_ = true;
}

void TGraphFit::TextsChanged() {
    textsDue_ = true;
}

void TGraphFit::MarksMoved(const void* owner) {
    if (std::find(marksDue_.begin(), marksDue_.end(), owner) == marksDue_.end()) {
        marksDue_.push_back(owner);
    }
}

TGraphFit::TDue TGraphFit::Due() const {
    return textsDue_ ? TDue::Texts : !marksDue_.empty() ? TDue::Marks : TDue::Nothing;
}

void TGraphFit::Forget() {
    shown_ = {};
    shownPlates_.clear();
    fitDue_ = textsDue_ = true;
    marksDue_.clear();
}

const TGraphFit::TLayout& TGraphFit::LayOut(const TScene& scene) {
    if (textsDue_) {
        TCamera camera = shown_.camera;
        if (fitDue_) {
            camera = Fit(scene, asked_.xRotation, asked_.yRotation, asked_.zoom);
            fitDue_ = scene.setup.place.isEmpty();
        }
        const TScene seen = Seen(scene, camera);
        TPlacing placing(seen);
        placing.Run();
        shownPlates_ = placing.ShownPlates();
        shown_ = placing.Done(camera);
        textsDue_ = false;
        marksDue_.clear();
        ++layouts_;
    } else if (!marksDue_.empty()) {
        // Only the series that moved: the others stand where they were weighed.
        const TScene seen = Seen(scene, shown_.camera);
        std::vector<TMarksShown> marks;
        for (const TMarks& series : seen.marks) {
            const auto was =
                std::find_if(shown_.marks.begin(), shown_.marks.end(),
                             [&series](const TMarksShown& m) { return m.owner == series.owner; });
            const bool moved = std::find(marksDue_.begin(), marksDue_.end(), series.owner) != marksDue_.end();
            marks.push_back(moved || was == shown_.marks.end() || was->shown.size() != series.points.size()
                                ? MarksShown(seen, series, shownPlates_)
                                : *was);
        }
        shown_.marks = std::move(marks);
        marksDue_.clear();
    }
    return shown_;
}

QVector3D TGraphFit::StartTarget(float yRotation) {
    // The labels and titles hang below and beside the plot: the camera looks a little below
    // its middle, so that they stay in the place too; from straight above, at the middle.
    return {0.0f, yRotation >= 90.0f ? 0.0f : -0.06f, 0.0f};
}

TGraphFit::TScene TGraphFit::Seen(const TScene& scene, const TCamera& camera) {
    TScene seen = scene;
    seen.setup.xRotation = camera.xRotation;
    seen.setup.yRotation = camera.yRotation;
    seen.setup.zoomLevel = camera.zoom;
    seen.setup.target = camera.target;
    return seen;
}

TGraphFit::TCamera TGraphFit::Fit(const TScene& scene, float xRotation, float yRotation, float zoom) {
    // The chart's zoom leaves the graph and every text of its axes within the place at the
    // program's own size; a wider or larger place, or a turned camera, may not: the graph is
    // zoomed out as far as it takes and moved as little as it takes into the place.
    TCamera camera{xRotation, yRotation, zoom, StartTarget(yRotation)};
    const auto drawnAt = [&] {
        // The graph holds its target within its axes.
        const QVector3D& t = camera.target;
        camera.target = QVector3D(std::clamp(t.x(), -1.0f, 1.0f), std::clamp(t.y(), -1.0f, 1.0f),
                                  std::clamp(t.z(), -1.0f, 1.0f));
        return DrawnBox(Seen(scene, camera));
    };
    QRectF drawn = drawnAt();
    const QRectF& room = scene.room;
    if (scene.setup.place.isEmpty() || drawn.isEmpty() || room.isEmpty()) {
        return camera;
    }
    // Its size first, never nearer than the chart's zoom asks...
    for (int step = 0; step < kFitSteps; ++step) {
        const double scale = std::min({room.width() / drawn.width(), room.height() / drawn.height(),
                                       static_cast<double>(zoom / camera.zoom)});
        if (std::abs(scale - 1.0) < 0.002) {
            break;
        }
        camera.zoom = std::min(camera.zoom * static_cast<float>(scale), zoom);
        drawn = drawnAt();
    }
    // ...then its place: just into the room, so that where the graph fits it stays where the
    // camera puts it.
    const auto into = [](double low, double high, double roomLow, double roomHigh) {
        return low < roomLow ? roomLow - low : high > roomHigh ? roomHigh - high : 0.0;
    };
    for (int step = 0; step < kFitSteps; ++step) {
        const QPointF shift(into(drawn.left(), drawn.right(), room.left(), room.right()),
                            into(drawn.top(), drawn.bottom(), room.top(), room.bottom()));
        if (shift.isNull()) {
            break;
        }
        // The texts nearest the camera move further than the target for a move of the target:
        // a trial move tells how far the picture goes for it.
        const QVector3D from = camera.target;
        const TGraphScreen screen(Seen(scene, camera).setup);
        camera.target = from + screen.TargetShiftFor(shift);
        const QPointF moved = drawnAt().center() - drawn.center();
        const auto gain = [](double wanted, double got) {
            return std::abs(wanted) > 0.5 ? std::clamp(got / wanted, 0.25, 4.0) : 1.0;
        };
        camera.target = from + screen.TargetShiftFor(QPointF(shift.x() / gain(shift.x(), moved.x()),
                                                             shift.y() / gain(shift.y(), moved.y())));
        drawn = drawnAt();
        // Seen from elsewhere the graph may take more room: a little further out, then.
        const double scale = std::min(room.width() / drawn.width(), room.height() / drawn.height());
        if (scale < 1.0) {
            camera.zoom *= static_cast<float>(0.99 * scale);
            drawn = drawnAt();
        }
    }
    return camera;
}

TGraphFit::TMarksShown TGraphFit::MarksShown(const TScene& scene, const TMarks& marks,
                                             const std::vector<QRectF>& plates) {
    // A ball drawn over a text would hide part of it: a mark that would stand on one is left out.
    TMarksShown shown{marks.owner, {}};
    shown.shown.reserve(marks.points.size());
    const TGraphScreen screen(scene.setup);
    const QSizeF ball(scene.markRadius, scene.markRadius);
    // The texts with the room kept around them, once for every mark.
    std::vector<QRectF> texts;
    for (const QRectF& text : plates) {
        if (Visible(text)) {
            texts.push_back(WithRoom(text));
        }
    }
    for (const QVector3D& mark : marks.points) {
        const QRectF box = screen.FacingPlateBox(mark, ball);
        shown.shown.push_back(!Visible(box) ||
                              std::none_of(texts.begin(), texts.end(),
                                           [&box](const QRectF& text) { return box.intersects(text); }));
    }
    return shown;
}

std::vector<TGraphFit::TShownText> TGraphFit::ShownTexts(const TLayout& layout) {
    std::vector<TShownText> texts;
    for (const TChartText& text : layout.texts) {
        if (text.shown && Visible(text.placed.box)) {
            texts.push_back({text.placed.box, text.id});
        }
    }
    return texts;
}

std::vector<std::pair<TGraphFit::TTextId, TGraphFit::TTextId>>
TGraphFit::Overlaps(const std::vector<TShownText>& texts) {
    std::vector<std::pair<TTextId, TTextId>> pairs;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t k = i + 1; k < texts.size(); ++k) {
            if (Meet(texts[i].box, texts[k].box)) {
                pairs.emplace_back(texts[i].id, texts[k].id);
            }
        }
    }
    return pairs;
}

std::vector<int> TGraphFit::ChooseClear(const std::vector<std::vector<QRectF>>& places,
                                        const std::vector<QRectF>& obstacles,
                                        const std::vector<std::vector<QRectF>>& plates) {
    const std::size_t count = places.size();
    std::vector<int> chosen(count, -1);
    const auto plate = [&](std::size_t i, std::size_t p) {
        return i < plates.size() && p < plates[i].size() ? plates[i][p] : QRectF();
    };
    const auto meets = [](const QRectF& a, const QRectF& b) { return WithRoom(a).intersects(WithRoom(b)); };
    // Two of these texts meet where their texts come near each other (the graph draws the
    // farther first: the clear part of a nearer one's plate lets it show through).
    const auto meetEachOther = [&](std::size_t i, std::size_t p, std::size_t k, std::size_t q) {
        return meets(places[i][p], places[k][q]);
    };
    // The places of each text that meet no obstacle, best first.
    std::vector<std::vector<std::size_t>> free(count);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t p = 0; p < places[i].size(); ++p) {
            const QRectF& box = places[i][p];
            if (!box.isNull() && std::none_of(obstacles.begin(), obstacles.end(), [&](const QRectF& o) {
                    return meets(box, o) || meets(plate(i, p), o);
                })) {
                free[i].push_back(p);
            }
        }
    }
    // The two ends first: the pair of texts farthest apart that can both be shown.
    bool paired = false;
    for (std::size_t span = count > 0 ? count - 1 : 0; span > 0 && !paired; --span) {
        for (std::size_t i = 0; i + span < count && !paired; ++i) {
            for (const std::size_t p : free[i]) {
                for (const std::size_t q : free[i + span]) {
                    if (!meetEachOther(i, p, i + span, q)) {
                        chosen[i] = static_cast<int>(p);
                        chosen[i + span] = static_cast<int>(q);
                        paired = true;
                        break;
                    }
                }
                if (paired) {
                    break;
                }
            }
        }
    }
    // Then every other text, in order, at the first of its places clear of those shown.
    for (std::size_t i = 0; i < count; ++i) {
        if (chosen[i] >= 0) {
            continue;
        }
        for (const std::size_t p : free[i]) {
            bool clear = true;
            for (std::size_t k = 0; k < count && clear; ++k) {
                clear = chosen[k] < 0 || !meetEachOther(k, static_cast<std::size_t>(chosen[k]), i, p);
            }
            if (clear) {
                chosen[i] = static_cast<int>(p);
                break;
            }
        }
    }
    return chosen;
}
