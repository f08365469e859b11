#include "TGraphFit.h"

#include <QLineF>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace {

using TPlacedText = TGraphFit::TPlacedText;

// Steps of fitting the graph into its place; each comes nearer, two or three suffice.
constexpr int kFitSteps = 6;
// A little room around a shown text, this much of its height: the graph blends the pixels of a
// text's plate into their neighbours.
constexpr double kClearance = 0.2;
// Pixels a surface keeps clear of a text.
constexpr double kEdge = 1.5;
// The depth axis's title stands this far out from the floor's side edge (scene units).
constexpr float kTitleMargin = 0.05f;

bool Visible(const QRectF& box) {
    // A text standing edge-on to the camera is not seen.
    return box.width() >= 1.0 && box.height() >= 1.0;
}

QRectF WithRoom(const QRectF& box) {
    if (box.isNull()) {
        return box;
    }
    const double clearance = std::clamp(kClearance * box.height(), 1.5, 4.0);
    return box.adjusted(-clearance, -clearance, clearance, clearance);
}

bool Meet(const QRectF& a, const QRectF& b) {
    return Visible(a) && Visible(b) && WithRoom(a).intersects(WithRoom(b));
}

/// A vertical edge of the plot's box, at the corner of the signs `x` and `z` (each -1 or 1), and
/// the side of it on the screen that lies away from the plot (-1 left, 1 right).
struct TEdge {
    int x = 1;
    int z = 1;
    int side = 1;
};

/// The two vertical edges of the plot's box that stand outermost on the screen, the left one
/// first: nothing of the plot lies beyond them, and the value axis's labels stand there.
std::array<TEdge, 2> OuterEdges(const TGraphScreen& screen) {
    const QVector3D half = screen.HalfBox();
    std::array<TEdge, 2> outer{TEdge{1, 1, -1}, TEdge{1, 1, 1}};
    double left = std::numeric_limits<double>::max();
    double right = -left;
    for (const int x : {-1, 1}) {
        for (const int z : {-1, 1}) {
            const double at =
                screen
                    .ScreenOfScene({static_cast<float>(x) * half.x(), 0.0f, static_cast<float>(z) * half.z()})
                    .x();
            if (at < left) {
                left = at;
                outer[0] = {x, z, -1};
            }
            if (at > right) {
                right = at;
                outer[1] = {x, z, 1};
            }
        }
    }
    return outer;
}

/// Which of the floor's edges along the bottom axis lies nearer the camera: 1 the front (the depth
/// axis's minimum), -1 the back.
float NearerFloorEdge(const TGraphScreen& screen) {
    const float floor = screen.FloorHeight();
    const float z = screen.HalfBox().z();
    return screen.DepthOfScene({0.0f, floor, z}) <= screen.DepthOfScene({0.0f, floor, -z}) ? 1.0f : -1.0f;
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

/// A text of the chart's beside `at` (scene units) on the `side` (-1 left, 1 right), facing the
/// camera, a third of its height apart.
TPlacedText PlacedBeside(const TGraphScreen& screen, const QVector3D& at, const QString& text, int side) {
    const float shift = static_cast<float>(side) * TGraphScreen::BesideShift(TGraphScreen::PlateHalfSize(
                                                       text, screen.Font(), TGraphFit::kChartTextScale));
    return Placed(screen, at + screen.Facing().rotatedVector(QVector3D(shift, 0.0f, 0.0f)), text, false);
}

/// A text of the chart's facing the camera, reading upwards where `upright`, moved from `at`
/// (scene units) along the screen `away` (1 or -1 across it, or down it) until its box stands
/// beyond the screen coordinate `limit` along that way, half its own thickness and a little
/// more apart from it.
enum class TAway { Left, Right, Down };
TPlacedText PlacedBeyond(const TGraphScreen& screen, const QString& text, const QVector3D& at, bool upright,
                         TAway away, double limit) {
    const bool across = away != TAway::Down;
    const float sign = away == TAway::Left ? -1.0f : 1.0f;
    const QVector3D direction = across ? sign * screen.Right() : -screen.Up();
    QVector3D center = at;
    TPlacedText placed = Placed(screen, center, text, upright);
    for (int step = 0; step < 4 && placed.box.isValid(); ++step) {
        const QRectF& box = placed.box;
        const double gap = 8.0 + (across ? box.width() : box.height()) / 2.0;
        // How far the box's edge nearest the limit is to go along the way, in pixels.
        const double move = away == TAway::Left    ? box.right() - (limit - gap)
                            : away == TAway::Right ? limit + gap - box.left()
                                                   : limit + gap - box.top();
        if (std::abs(move) < 0.5) {
            break;
        }
        const double pixels =
            QLineF(screen.ScreenOfScene(center), screen.ScreenOfScene(center + direction)).length();
        if (!(pixels > 0.0)) {
            break;
        }
        center += direction * static_cast<float>(move / pixels);
        placed = Placed(screen, center, text, upright);
    }
    return placed;
}

/// The value axis's labels, `texts` from the bottom one up, each at its height beside the edge,
/// away from the plot; the one nearest the floor lifted clear of it.
std::vector<TPlacedText> ValueLabels(const TGraphScreen& screen, const std::vector<QString>& texts,
                                     const TEdge& edge) {
    std::vector<TPlacedText> labels;
    const int count = static_cast<int>(texts.size());
    if (count < 2) {
        return labels;
    }
    const QVector3D half = screen.HalfBox();
    const float x = static_cast<float>(edge.x) * half.x();
    const float z = static_cast<float>(edge.z) * half.z();
    const float top = screen.HalfAxes().y();
    const float halfHeight = static_cast<float>(
        TGraphScreen::PlateHalfSize(texts.front(), screen.Font(), TGraphFit::kChartTextScale).height());
    const bool fromBelow = screen.FloorHeight() > 0.0f;
    const int lowest = fromBelow ? count - 1 : 0;
    for (int i = 0; i < count; ++i) {
        float y = -top + 2.0f * top * static_cast<float>(i) / static_cast<float>(count - 1);
        if (i == lowest) {
            // Standing on its grid line, clear of the floor's edge and the bottom axis's labels
            // below it.
            y += i == 0 ? halfHeight : -halfHeight;
        }
        labels.push_back(
            PlacedBeside(screen, QVector3D(x, y, z), texts[static_cast<std::size_t>(i)], edge.side));
    }
    return labels;
}

/// The value axis's title reading upwards at half the plot's height, beyond the outermost of the
/// `labels` standing beside the edge.
TPlacedText ValueTitle(const TGraphScreen& screen, const QString& title,
                       const std::vector<TPlacedText>& labels, const TEdge& edge) {
    // Beyond the outermost of the labels on the screen (the edge slants away in perspective).
    if (labels.empty()) {
        return {};
    }
    double outermost =
        edge.side < 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
    for (const TPlacedText& label : labels) {
        outermost =
            edge.side < 0 ? std::min(outermost, label.box.left()) : std::max(outermost, label.box.right());
    }
    const QVector3D half = screen.HalfBox();
    return PlacedBeyond(
        screen, title,
        QVector3D(static_cast<float>(edge.x) * half.x(), 0.0f, static_cast<float>(edge.z) * half.z()), true,
        edge.side < 0 ? TAway::Left : TAway::Right, outermost);
}

/// The depth axis's title beside the floor's side edge of the sign `x` (-1 or 1), at the depth
/// `z` (absolute: -1 the front, 1 the back), away from the plot, or centred `below` it; or, where
/// it is to stand `beyond` a screen x (what stands beside the edge), reading upwards beyond it.
TPlacedText DepthTitle(const TGraphScreen& screen, const QString& title, int x, float z, bool below = false,
                       std::optional<double> beyond = std::nullopt) {
    const QVector3D half = screen.HalfBox();
    const QVector3D at(static_cast<float>(x) * (half.x() + kTitleMargin), screen.FloorHeight(),
                       -z * half.z());
    // Away from the plot: on the side of the edge that lies away from the plot's middle.
    const int side = screen.ScreenOfScene(at).x() < screen.ScreenOfScene(QVector3D()).x() ? -1 : 1;
    if (beyond.has_value()) {
        return PlacedBeyond(screen, title, at, true, side < 0 ? TAway::Left : TAway::Right, *beyond);
    }
    if (below) {
        const auto down = static_cast<float>(
            (5.0 / 3.0) *
            TGraphScreen::PlateHalfSize(title, screen.Font(), TGraphFit::kChartTextScale).height());
        return Placed(screen, at - screen.Up() * down, title, false);
    }
    return PlacedBeside(screen, at, title, side);
}

} // namespace

QVector3D TGraphFit::StartTarget(float yRotation) {
    // The labels and titles hang below and beside the plot: the camera looks a little below
    // its middle, so that they stay in the place too; from straight above, at the middle.
    return {0.0f, yRotation >= 90.0f ? 0.0f : -0.06f, 0.0f};
}

bool TGraphFit::UnderASurface(const TScene& scene, const QVector3D& point) {
    // The rows nearest the point's depth, and the point below any of their points.
    const double tolerance = 1e-3 * (scene.setup.y.max - scene.setup.y.min);
    for (const TGraphScreen::TSurface& surface : scene.surfaces) {
        float nearest = std::numeric_limits<float>::max();
        for (const QVector3D& at : surface.points) {
            nearest = std::min(nearest, std::abs(at.z() - point.z()));
        }
        for (const QVector3D& at : surface.points) {
            if (std::abs(at.z() - point.z()) <= nearest && at.y() > point.y() + tolerance) {
                return true;
            }
        }
    }
    return false;
}

QVector3D TGraphFit::RpmLabelPoint(const TScene& scene, std::size_t index,
                                   TQt3DPointSeries::TTextPlace place) {
    return TQt3DPointSeries::PlacedPosition(scene.rpmLabels[index].point, scene.rpmFont, place,
                                            scene.setup.aspectRatio, scene.setup.y.min, scene.setup.y.max);
}

QRectF TGraphFit::RpmLabelBox(const TScene& scene, const TGraphScreen& screen, std::size_t index,
                              TQt3DPointSeries::TTextPlace place, bool wholePlate) {
    const QString& text = scene.rpmLabels[index].text;
    const QVector3D at = RpmLabelPoint(scene, index, place);
    // The graph leaves out a label whose place lies outside its axes.
    const bool inside = at.y() >= scene.setup.y.min && at.y() <= scene.setup.y.max;
    if (text.isEmpty() || !inside) {
        return {};
    }
    if (wholePlate) {
        return screen.FacingPlateBox(at, text, scene.rpmFont, TQt3DPointSeries::kTextScale, place.beside,
                                     place.left);
    }
    return place.beside ? screen.FacingLabelBoxBeside(at, text, scene.rpmFont, TQt3DPointSeries::kTextScale,
                                                      place.left)
                        : screen.FacingLabelBox(at, text, scene.rpmFont, TQt3DPointSeries::kTextScale);
}

QVector3D TGraphFit::RpmLabelBeside(const TScene& scene, std::size_t index,
                                    TQt3DPointSeries::TTextPlace place) {
    const QString& text = scene.rpmLabels[index].text;
    const QVector3D at = RpmLabelPoint(scene, index, place);
    return TGraphScreen(scene.setup)
        .AbsoluteBeside(at, text, scene.rpmFont, TQt3DPointSeries::kTextScale, place.left);
}

std::vector<TPlacedText> TGraphFit::DepthTitlePlaces(const TScene& scene, const TGraphScreen& screen) {
    std::vector<TPlacedText> places;
    if (scene.depthTitle.trimmed().isEmpty()) {
        return places;
    }
    // Along the floor's side edge on the right of the screen first, beside it at its middle,
    // then towards its front and its back, then below it; then along the other side edge; and
    // last, reading upwards beyond the rpm labels on the right (as a plot seen from above
    // shows the depth axis).
    const int right = OuterEdges(screen)[1].x;
    for (const int x : {right, -right}) {
        for (const bool below : {false, true}) {
            for (const float z : {0.0f, -0.5f, 0.5f}) {
                places.push_back(DepthTitle(screen, scene.depthTitle, x, z, below));
            }
        }
    }
    places.push_back(UprightDepthTitle(scene, screen));
    return places;
}

TPlacedText TGraphFit::UprightDepthTitle(const TScene& scene, const TGraphScreen& screen) {
    double outermost = screen.PlotBox().right();
    for (std::size_t i = 0; i < scene.rpmLabels.size(); ++i) {
        const QRectF box = RpmLabelBox(scene, screen, i, kRpmLabelPlaces[0]);
        if (Visible(box)) {
            outermost = std::max(outermost, box.right());
        }
    }
    return DepthTitle(screen, scene.depthTitle, OuterEdges(screen)[1].x, 0.0f, false, outermost);
}

std::vector<std::vector<TPlacedText>> TGraphFit::BottomLabels(const TScene& scene,
                                                              const TGraphScreen& screen) {
    std::vector<std::vector<TPlacedText>> labels;
    const int count = static_cast<int>(scene.bottomTexts.size());
    if (count < 2) {
        return labels;
    }
    // Below the floor's edge that lies nearer the camera, each under its grid line, half its
    // height apart from the edge: clear of the value axis's lowest labels standing on the floor.
    // Where the floor would hide it there (the edge running steeply across the screen, the floor
    // beside it), beside the edge on the side away from the plot.
    const float width = screen.HalfAxes().x();
    const float z = NearerFloorEdge(screen) * screen.HalfBox().z();
    const double middle = screen.ScreenOfScene(QVector3D(0.0f, screen.FloorHeight(), 0.0f)).x();
    for (int i = 0; i < count; ++i) {
        const QString& text = scene.bottomTexts[static_cast<std::size_t>(i)];
        const auto half =
            static_cast<float>(TGraphScreen::PlateHalfSize(text, screen.Font(), kChartTextScale).height());
        const QVector3D at(-width + 2.0f * width * static_cast<float>(i) / static_cast<float>(count - 1),
                           screen.FloorHeight(), z);
        const int away = screen.ScreenOfScene(at).x() < middle ? -1 : 1;
        labels.push_back({Placed(screen, at - screen.Up() * (2.0f * half), text, false),
                          PlacedBeside(screen, at - screen.Up() * half, text, away)});
    }
    return labels;
}

TPlacedText TGraphFit::BottomTitle(const TScene& scene, const TGraphScreen& screen,
                                   const std::vector<std::vector<TPlacedText>>& labels) {
    if (scene.bottomTitle.trimmed().isEmpty() || labels.empty()) {
        return {};
    }
    // Centred under the middle of the floor's nearer edge, below the lowest of the labels at their
    // first places.
    const QVector3D middle(0.0f, screen.FloorHeight(), NearerFloorEdge(screen) * screen.HalfBox().z());
    double lowest = screen.ScreenOfScene(middle).y();
    for (const std::vector<TPlacedText>& places : labels) {
        if (Visible(places.front().box)) {
            lowest = std::max(lowest, places.front().box.bottom());
        }
    }
    return PlacedBeyond(screen, scene.bottomTitle, middle, false, TAway::Down, lowest);
}

QRectF TGraphFit::DrawnBox(const TScene& scene, const TGraphScreen& screen) {
    std::vector<QRectF> boxes;
    // The bottom axis's labels and title, the rpm labels along the depth axis at the places they
    // are best shown at, the depth axis's title at its last place (upright beyond them, where it
    // takes least room), and the value axis's labels and title beside the left edge have room.
    // The value axis's labels beside the right edge tell again what those on the left tell:
    // they are shown where there is room for them, and the plot is not made smaller for them.
    const std::vector<std::vector<TPlacedText>> bottoms = BottomLabels(scene, screen);
    for (const std::vector<TPlacedText>& places : bottoms) {
        boxes.push_back(places.front().box);
    }
    boxes.push_back(BottomTitle(scene, screen, bottoms).box);
    for (std::size_t i = 0; i < scene.rpmLabels.size(); ++i) {
        boxes.push_back(RpmLabelBox(scene, screen, i, kRpmLabelPlaces[0]));
    }
    if (!scene.depthTitle.trimmed().isEmpty()) {
        boxes.push_back(UprightDepthTitle(scene, screen).box);
    }
    const TEdge left = OuterEdges(screen)[0];
    const std::vector<TPlacedText> labels = ValueLabels(screen, scene.valueTexts, left);
    for (const TPlacedText& label : labels) {
        boxes.push_back(label.box);
    }
    if (!labels.empty() && !scene.valueTitle.trimmed().isEmpty()) {
        boxes.push_back(ValueTitle(screen, scene.valueTitle, labels, left).box);
    }
    boxes.push_back(screen.PlotBox());
    QRectF drawn;
    for (const QRectF& box : boxes) {
        if (Visible(box)) {
            drawn = drawn.isNull() ? box : drawn.united(box);
        }
    }
    return drawn;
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
    const auto screenAt = [&] {
        // The graph holds its target within its axes.
        const QVector3D& t = camera.target;
        camera.target = QVector3D(std::clamp(t.x(), -1.0f, 1.0f), std::clamp(t.y(), -1.0f, 1.0f),
                                  std::clamp(t.z(), -1.0f, 1.0f));
        return TGraphScreen(Seen(scene, camera).setup);
    };
    QRectF drawn = DrawnBox(scene, screenAt());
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
        camera.zoom *= static_cast<float>(scale);
        drawn = DrawnBox(scene, screenAt());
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
        const TGraphScreen screen = screenAt();
        camera.target = from + screen.TargetShiftFor(shift);
        const QPointF moved = DrawnBox(scene, screenAt()).center() - drawn.center();
        const auto gain = [](double wanted, double got) {
            return std::abs(wanted) > 0.5 ? std::clamp(got / wanted, 0.25, 4.0) : 1.0;
        };
        camera.target = from + screen.TargetShiftFor(QPointF(shift.x() / gain(shift.x(), moved.x()),
                                                             shift.y() / gain(shift.y(), moved.y())));
        drawn = DrawnBox(scene, screenAt());
        // Seen from elsewhere the graph may take more room: a little further out, then.
        const double scale = std::min(room.width() / drawn.width(), room.height() / drawn.height());
        if (scale < 1.0) {
            camera.zoom *= static_cast<float>(0.99 * scale);
            drawn = DrawnBox(scene, screenAt());
        }
    }
    (void)screenAt(); // the target as the graph holds it
    return camera;
}

TGraphFit::TLayout TGraphFit::LayOut(const TScene& scene) {
    TLayout layout;
    const TGraphScreen screen(scene.setup);
    // The graph's floor and walls hide what lies behind them as a surface does.
    const std::vector<TGraphScreen::TSeenSurface> walls = [&screen] {
        std::vector<TGraphScreen::TSeenSurface> seen = screen.SeeWalls();
        seen.push_back(screen.SeeFloor());
        return seen;
    }();
    std::vector<TGraphScreen::TSeenSurface> surfaces;
    for (const TGraphScreen::TSurface& surface : scene.surfaces) {
        surfaces.push_back(screen.See(surface));
    }
    // A text stands free where it lies within the room and nothing nearer the camera hides any
    // of it. A surface is dark beside a text: it keeps a pixel or two clear of it.
    const auto hidden = [&](const QRectF& text, double depth) {
        const QRectF outer = text.adjusted(-kEdge, -kEdge, kEdge, kEdge);
        return std::any_of(walls.begin(), walls.end(),
                           [&](const TGraphScreen::TSeenSurface& wall) {
                               return screen.Covers(wall, text, depth);
                           }) ||
               std::any_of(surfaces.begin(), surfaces.end(), [&](const TGraphScreen::TSeenSurface& surface) {
                   return screen.Covers(surface, outer, depth);
               });
    };
    // The fit brings the texts within the room to a fraction of a pixel.
    const QRectF room = scene.room.adjusted(-1.0, -1.0, 1.0, 1.0);
    const auto free = [&](const TPlacedText& text) {
        return Visible(text.box) && room.contains(text.box) && !hidden(text.box, text.depth);
    };
    // Every text gives way to the texts chosen before it: neither its ink nor its whole plate
    // (which hides what lies behind it) may meet theirs, nor its ink their plates.
    std::vector<QRectF> taken;
    std::vector<QRectF> plates;
    const auto underAPlate = [&plates](const QRectF& box) {
        return std::any_of(plates.begin(), plates.end(),
                           [&box](const QRectF& plate) { return Meet(plate, box); });
    };
    const auto clear = [&](const TPlacedText& text) {
        return std::none_of(
                   taken.begin(), taken.end(),
                   [&](const QRectF& box) { return Meet(box, text.box) || Meet(box, text.plate); }) &&
               !underAPlate(text.box);
    };
    const auto take = [&](const TChartText& text) {
        if (text.shown) {
            taken.push_back(text.placed.box);
            plates.push_back(text.placed.plate);
        }
        return text;
    };
    // An axis's labels along one line, each with the places it may take, best first: the ends
    // first, then each other that is clear of those shown; or, where they are to be `whole`, all
    // of them or none.
    const auto alongALine = [&](const std::vector<std::vector<TPlacedText>>& placed,
                                const std::vector<QString>& texts, TTextKind kind, int side, bool whole) {
        std::vector<std::vector<QRectF>> boxes;
        std::vector<std::vector<QRectF>> wholes;
        for (const std::vector<TPlacedText>& places : placed) {
            std::vector<QRectF>& at = boxes.emplace_back();
            std::vector<QRectF>& plate = wholes.emplace_back();
            for (const TPlacedText& label : places) {
                const bool there = free(label) && !underAPlate(label.box);
                at.push_back(there ? label.box : QRectF());
                plate.push_back(there ? label.plate : QRectF());
            }
        }
        const std::vector<int> chosen = ChooseClear(boxes, taken, wholes);
        const bool all = std::all_of(chosen.begin(), chosen.end(), [](int place) { return place >= 0; });
        std::vector<TChartText> labels;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const auto place = static_cast<std::size_t>(std::max(chosen[i], 0));
            labels.push_back({texts[i],
                              {kind, static_cast<int>(i), side},
                              placed[i][place],
                              chosen[i] >= 0 && (all || !whole)});
        }
        for (const TChartText& label : labels) {
            take(label);
        }
        return labels;
    };
    const auto onePlaceEach = [](const std::vector<TPlacedText>& labels) {
        std::vector<std::vector<TPlacedText>> places;
        for (const TPlacedText& label : labels) {
            places.push_back({label});
        }
        return places;
    };
    // A title at the first of its places that is free and clear.
    const auto firstClear = [&](const std::vector<TPlacedText>& candidates, TTextKind kind,
                                const QString& says) {
        for (const TPlacedText& title : candidates) {
            if (free(title) && clear(title)) {
                return take({says, {kind, 0, 0}, title, true});
            }
        }
        return TChartText{says, {kind, 0, 0}, candidates.empty() ? TPlacedText{} : candidates.front(), false};
    };
    // The bottom axis's labels first, and those of the value axis beside the left edge; then the
    // value axis's title beyond those labels (else beyond the right edge's) and the bottom axis's
    // title below its labels; then the rpm labels, each at the first place where it is free and
    // clear of every text shown and of each other; then the depth axis's title beside the floor
    // or beyond the rpm labels, and last the labels of the right edge, which tell again the values
    // the left edge tells (a few of them standing apart would tell less than none).
    const std::array<TEdge, 2> edges = OuterEdges(screen);
    const std::vector<std::vector<TPlacedText>> bottomPlaced = BottomLabels(scene, screen);
    const std::array<std::vector<TPlacedText>, 2> valuePlaced = {
        ValueLabels(screen, scene.valueTexts, edges[0]), ValueLabels(screen, scene.valueTexts, edges[1])};
    const std::vector<TChartText> bottoms =
        alongALine(bottomPlaced, scene.bottomTexts, TTextKind::BottomLabel, 0, false);
    const std::vector<TChartText> left =
        alongALine(onePlaceEach(valuePlaced[0]), scene.valueTexts, TTextKind::ValueLabel, -1, false);
    std::vector<TPlacedText> valueTitles;
    if (!valuePlaced[0].empty() && !scene.valueTitle.trimmed().isEmpty()) {
        for (std::size_t side = 0; side < edges.size(); ++side) {
            valueTitles.push_back(ValueTitle(screen, scene.valueTitle, valuePlaced[side], edges[side]));
        }
    }
    const TChartText valueTitle = firstClear(valueTitles, TTextKind::ValueTitle, scene.valueTitle);
    std::vector<TPlacedText> bottomTitles;
    if (const TPlacedText title = BottomTitle(scene, screen, bottomPlaced); Visible(title.box)) {
        bottomTitles.push_back(title);
    }
    const TChartText bottomTitle = firstClear(bottomTitles, TTextKind::BottomTitle, scene.bottomTitle);
    // The rpm labels all at their points' height, or else all at the top, whichever shows more.
    struct TRpmChoice {
        std::vector<std::vector<QRectF>> boxes;
        std::vector<std::vector<QRectF>> plates;
        std::vector<int> chosen;
    };
    const auto rpmChoice = [&](int first, int end) {
        TRpmChoice choice;
        choice.boxes.assign(scene.rpmLabels.size(), std::vector<QRectF>(std::size(kRpmLabelPlaces)));
        choice.plates.assign(scene.rpmLabels.size(), std::vector<QRectF>(std::size(kRpmLabelPlaces)));
        for (std::size_t i = 0; i < scene.rpmLabels.size(); ++i) {
            for (int p = first; p < end; ++p) {
                const TQt3DPointSeries::TTextPlace place = kRpmLabelPlaces[p];
                const QRectF box = RpmLabelBox(scene, screen, i, place);
                // One over the plot stands there only on a surface, not under one.
                const bool under = place.left && UnderASurface(scene, scene.rpmLabels[i].point);
                const bool at = scene.room.contains(box) && !under &&
                                !hidden(box, screen.Depth(RpmLabelPoint(scene, i, place))) &&
                                !underAPlate(box);
                choice.boxes[i][static_cast<std::size_t>(p)] = at ? box : QRectF();
                choice.plates[i][static_cast<std::size_t>(p)] =
                    at ? RpmLabelBox(scene, screen, i, place, true) : QRectF();
            }
        }
        choice.chosen = ChooseClear(choice.boxes, taken, choice.plates);
        return choice;
    };
    const auto shown = [](const std::vector<int>& chosen) {
        return std::count_if(chosen.begin(), chosen.end(), [](int place) { return place >= 0; });
    };
    TRpmChoice rpm = rpmChoice(0, kFirstTopPlace);
    if (shown(rpm.chosen) < static_cast<std::ptrdiff_t>(std::count_if(
                                scene.rpmLabels.begin(), scene.rpmLabels.end(),
                                [](const TRpmLabel& label) { return !label.text.isEmpty(); }))) {
        TRpmChoice top = rpmChoice(kFirstTopPlace, static_cast<int>(std::size(kRpmLabelPlaces)));
        if (shown(top.chosen) > shown(rpm.chosen)) {
            rpm = std::move(top);
        }
    }
    layout.rpmPlaces = rpm.chosen;
    for (std::size_t i = 0; i < rpm.boxes.size() && i < rpm.chosen.size(); ++i) {
        if (const int place = rpm.chosen[i]; place >= 0) {
            taken.push_back(rpm.boxes[i][static_cast<std::size_t>(place)]);
            plates.push_back(rpm.plates[i][static_cast<std::size_t>(place)]);
        }
    }
    const TChartText depthTitle =
        firstClear(DepthTitlePlaces(scene, screen), TTextKind::DepthTitle, scene.depthTitle);
    const std::vector<TChartText> right =
        alongALine(onePlaceEach(valuePlaced[1]), scene.valueTexts, TTextKind::ValueLabel, 1, true);
    for (const std::vector<TChartText>* labels : {&bottoms, &left, &right}) {
        layout.texts.insert(layout.texts.end(), labels->begin(), labels->end());
    }
    layout.texts.push_back(bottomTitle);
    layout.texts.push_back(valueTitle);
    layout.texts.push_back(depthTitle);
    layout.bottomTitle = bottomTitle.shown;
    layout.valueTitle = valueTitle.shown;
    layout.depthTitle = depthTitle.shown;
    layout.shownBoxes = taken;
    layout.marksShown = MarksShown(scene, layout.shownBoxes);
    return layout;
}

std::vector<bool> TGraphFit::MarksShown(const TScene& scene, const std::vector<QRectF>& shownBoxes) {
    // A mark's sign stands on a plate, which hides the texts behind it: a mark that would stand
    // on one of them is left out there.
    std::vector<bool> shown;
    shown.reserve(scene.marks.size());
    const TGraphScreen screen(scene.setup);
    const QSizeF plate(scene.markRadius, scene.markRadius);
    // The texts with the room kept around them, once for every mark.
    std::vector<QRectF> texts;
    for (const QRectF& text : shownBoxes) {
        if (Visible(text)) {
            texts.push_back(WithRoom(text));
        }
    }
    for (const QVector3D& mark : scene.marks) {
        const QRectF box = screen.FacingPlateBox(mark, plate);
        const QRectF sign = WithRoom(box);
        shown.push_back(!Visible(box) ||
                        std::none_of(texts.begin(), texts.end(),
                                     [&sign](const QRectF& text) { return sign.intersects(text); }));
    }
    return shown;
}

std::vector<TGraphFit::TShownText> TGraphFit::ShownTexts(const TScene& scene, const TLayout& layout) {
    std::vector<TShownText> texts;
    const TGraphScreen screen(scene.setup);
    const auto add = [&texts](const QRectF& box, const TTextId& id) {
        if (Visible(box)) {
            texts.push_back({box, id});
        }
    };
    for (const TChartText& text : layout.texts) {
        if (text.shown) {
            add(text.placed.box, text.id);
        }
    }
    for (std::size_t i = 0; i < scene.rpmLabels.size() && i < layout.rpmPlaces.size(); ++i) {
        if (layout.rpmPlaces[i] >= 0) {
            add(RpmLabelBox(scene, screen, i, kRpmLabelPlaces[layout.rpmPlaces[i]]),
                {TTextKind::RpmLabel, static_cast<int>(i), 0});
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
