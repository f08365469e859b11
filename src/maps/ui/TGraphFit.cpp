#include "TGraphFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// Steps of fitting the graph into its place; each comes nearer, two or three suffice.
constexpr int kFitSteps = 6;
// A little room around a shown text when two are weighed, as when the rpm labels are chosen.
constexpr double kClearance = 0.2;
// Pixels at a text's edge that blend with what lies beside it.
constexpr double kEdge = 1.5;

bool Visible(const QRectF& box) {
    // A text standing edge-on to the camera is not seen.
    return box.width() >= 1.0 && box.height() >= 1.0;
}

QRectF WithRoom(const QRectF& box) {
    const double clearance = std::clamp(kClearance * box.height(), 1.5, 4.0);
    return box.adjusted(-clearance, -clearance, clearance, clearance);
}

bool Meet(const QRectF& a, const QRectF& b) {
    return Visible(a) && Visible(b) && WithRoom(a).intersects(WithRoom(b));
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

std::vector<TGraphScreen::TPlacedText> TGraphFit::DepthTitlePlaces(const TScene& scene,
                                                                   const TGraphScreen& screen) {
    std::vector<TGraphScreen::TPlacedText> places;
    if (scene.depthTitle.trimmed().isEmpty()) {
        return places;
    }
    // Along the floor's side edge on the right of the screen first, beside it at its middle,
    // then towards its front and its back, then below it; then along the other side edge; and
    // last, reading upwards beyond the rpm labels on the right (as a plot seen from above
    // shows the depth axis).
    const int right = screen.OuterEdges()[1].x;
    for (const int x : {right, -right}) {
        for (const bool below : {false, true}) {
            for (const float z : {0.0f, -0.5f, 0.5f}) {
                places.push_back(screen.DepthTitle(scene.depthTitle, x, z, below));
            }
        }
    }
    places.push_back(UprightDepthTitle(scene, screen));
    return places;
}

TGraphScreen::TPlacedText TGraphFit::UprightDepthTitle(const TScene& scene, const TGraphScreen& screen) {
    double outermost = screen.PlotBox().right();
    for (std::size_t i = 0; i < scene.rpmLabels.size(); ++i) {
        const QRectF box = RpmLabelBox(scene, screen, i, kRpmLabelPlaces[0]);
        if (Visible(box)) {
            outermost = std::max(outermost, box.right());
        }
    }
    return screen.DepthTitle(scene.depthTitle, screen.OuterEdges()[1].x, 0.0f, false, outermost);
}

QRectF TGraphFit::DrawnBox(const TScene& scene, const TGraphScreen& screen) {
    std::vector<QRectF> boxes = screen.BottomLabelBoxes(scene.bottomTexts);
    // The rpm labels along the depth axis have room at the places they are best shown at, the
    // depth axis's title at its last place (upright beyond them, where it takes least room), and
    // the value axis's labels and title beside the left edge. The value axis's labels beside the
    // right edge tell again what those on the left tell: they are shown where there is room for
    // them, and the plot is not made smaller for them.
    for (std::size_t i = 0; i < scene.rpmLabels.size(); ++i) {
        boxes.push_back(RpmLabelBox(scene, screen, i, kRpmLabelPlaces[0]));
    }
    if (!scene.depthTitle.trimmed().isEmpty()) {
        boxes.push_back(UprightDepthTitle(scene, screen).box);
    }
    const TGraphScreen::TEdge left = screen.OuterEdges()[0];
    const std::vector<TGraphScreen::TPlacedText> labels = screen.ValueLabels(scene.valueTexts, left);
    for (const TGraphScreen::TPlacedText& label : labels) {
        boxes.push_back(label.box);
    }
    if (!labels.empty() && !scene.valueTitle.trimmed().isEmpty()) {
        boxes.push_back(screen.ValueTitle(scene.valueTitle, labels, left).box);
    }
    boxes.push_back(screen.BottomTitleBox(scene.bottomTitle, scene.bottomTexts));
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
    // The graph's floor hides what lies behind it as a surface does.
    std::vector<TGraphScreen::TSeenSurface> surfaces{screen.SeeFloor()};
    for (const TGraphScreen::TSurface& surface : scene.surfaces) {
        surfaces.push_back(screen.See(surface));
    }
    // A text stands free where it lies within the room and no surface nearer the camera hides
    // any of it. The edge of a text blends with what lies beside it: a surface meeting no more
    // than its outer pixels hides none of it.
    const auto hidden = [&](const QRectF& box, double depth) {
        const QRectF inner = box.adjusted(kEdge, kEdge, -kEdge, -kEdge);
        return std::any_of(surfaces.begin(), surfaces.end(), [&](const TGraphScreen::TSeenSurface& surface) {
            return screen.Covers(surface, inner, depth);
        });
    };
    // The fit brings the texts within the room to a fraction of a pixel.
    const QRectF room = scene.room.adjusted(-1.0, -1.0, 1.0, 1.0);
    const auto free = [&](const TGraphScreen::TPlacedText& text) {
        return Visible(text.box) && room.contains(text.box) && !hidden(text.box, text.depth);
    };
    // The graph's own bottom axis labels stand where the graph puts them; every other text gives
    // way to them and to the texts chosen before it. The chart's texts are drawn before the
    // graph's own: the whole plate of one hides the graph's texts behind it.
    const std::vector<QRectF> bottoms = screen.BottomLabelBoxes(scene.bottomTexts);
    std::vector<QRectF> taken = bottoms;
    std::vector<QRectF> plates;
    const auto underAPlate = [&plates](const QRectF& box) {
        return std::any_of(plates.begin(), plates.end(),
                           [&box](const QRectF& plate) { return Meet(plate, box); });
    };
    const auto clear = [&](const TGraphScreen::TPlacedText& text) {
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
    // The value axis's labels beside an outer edge: the ends first, then each other that is
    // clear of those shown; or, where they are to be `whole`, all of them or none.
    const std::array<TGraphScreen::TEdge, 2> edges = screen.OuterEdges();
    const std::array<std::vector<TGraphScreen::TPlacedText>, 2> placedLabels = {
        screen.ValueLabels(scene.valueTexts, edges[0]), screen.ValueLabels(scene.valueTexts, edges[1])};
    const auto valueLabels = [&](std::size_t side, bool whole) {
        const TGraphScreen::TEdge& edge = edges[side];
        const std::vector<TGraphScreen::TPlacedText>& labels = placedLabels[side];
        std::vector<std::vector<QRectF>> boxes;
        std::vector<std::vector<QRectF>> wholes;
        for (const TGraphScreen::TPlacedText& label : labels) {
            const bool at = free(label) && !underAPlate(label.box);
            boxes.push_back({at ? label.box : QRectF()});
            wholes.push_back({at ? label.plate : QRectF()});
        }
        const std::vector<int> chosen = TGraphScreen::ChooseClear(boxes, taken, wholes);
        const bool all = std::all_of(chosen.begin(), chosen.end(), [](int place) { return place >= 0; });
        std::vector<TChartText> texts;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            texts.push_back(take({scene.valueTexts[i],
                                  QStringLiteral("value label %1 (%2)")
                                      .arg(scene.valueTexts[i],
                                           edge.side < 0 ? QStringLiteral("left") : QStringLiteral("right")),
                                  labels[i], chosen[i] >= 0 && (all || !whole), TChartTextKind::ValueLabel}));
        }
        return texts;
    };
    // A title at the first of its places that is free and clear.
    const auto firstClear = [&](const std::vector<TGraphScreen::TPlacedText>& candidates, TChartTextKind kind,
                                const QString& what, const QString& says) {
        for (const TGraphScreen::TPlacedText& title : candidates) {
            if (free(title) && clear(title)) {
                return take({says, what, title, true, kind});
            }
        }
        return TChartText{says, what, candidates.empty() ? TGraphScreen::TPlacedText{} : candidates.front(),
                          false, kind};
    };
    // The labels of the left edge first; then the titles: the value axis's beyond those labels
    // (else beyond the right edge's), the depth axis's beside the floor; then the labels of the
    // right edge, which tell again the values the left edge tells: a few of them standing apart
    // would tell less than none.
    const std::vector<TChartText> left = valueLabels(0, false);
    std::vector<TGraphScreen::TPlacedText> valueTitles;
    if (!placedLabels[0].empty() && !scene.valueTitle.trimmed().isEmpty()) {
        for (std::size_t side = 0; side < edges.size(); ++side) {
            valueTitles.push_back(screen.ValueTitle(scene.valueTitle, placedLabels[side], edges[side]));
        }
    }
    const TChartText valueTitle =
        firstClear(valueTitles, TChartTextKind::ValueTitle, QStringLiteral("value title"), scene.valueTitle);
    const TChartText depthTitle = firstClear(DepthTitlePlaces(scene, screen), TChartTextKind::DepthTitle,
                                             QStringLiteral("depth title"), scene.depthTitle);
    const std::vector<TChartText> right = valueLabels(1, true);
    layout.texts = left;
    layout.texts.insert(layout.texts.end(), right.begin(), right.end());
    layout.texts.push_back(valueTitle);
    layout.texts.push_back(depthTitle);
    layout.valueTitle = valueTitle.shown;
    layout.depthTitle = depthTitle.shown;
    // The graph's bottom title stands beyond its own labels by the graph's own rule.
    const QRectF bottomTitle = screen.BottomTitleBox(scene.bottomTitle, scene.bottomTexts);
    layout.bottomTitle =
        std::none_of(taken.begin() + static_cast<std::ptrdiff_t>(bottoms.size()), taken.end(),
                     [&](const QRectF& box) { return Meet(box, bottomTitle); }) &&
        std::none_of(plates.begin(), plates.end(),
                     [&](const QRectF& plate) { return Meet(plate, bottomTitle); });
    if (layout.bottomTitle && Visible(bottomTitle)) {
        taken.push_back(bottomTitle);
    }
    // The rpm labels, each at the first place where it is free and clear of every text shown
    // and of each other.
    std::vector<std::vector<QRectF>> places;
    std::vector<std::vector<QRectF>> rpmPlates;
    for (std::size_t i = 0; i < scene.rpmLabels.size(); ++i) {
        std::vector<QRectF>& boxes = places.emplace_back();
        std::vector<QRectF>& wholes = rpmPlates.emplace_back();
        for (const TQt3DPointSeries::TTextPlace place : kRpmLabelPlaces) {
            const QRectF box = RpmLabelBox(scene, screen, i, place);
            // One over the plot stands there only on a surface, not under one.
            const bool under = place.left && UnderASurface(scene, scene.rpmLabels[i].point);
            const bool at = scene.room.contains(box) && !under &&
                            !hidden(box, screen.Depth(RpmLabelPoint(scene, i, place))) && !underAPlate(box);
            boxes.push_back(at ? box : QRectF());
            wholes.push_back(at ? RpmLabelBox(scene, screen, i, place, true) : QRectF());
        }
    }
    layout.rpmPlaces = TGraphScreen::ChooseClear(places, taken, rpmPlates);
    // A mark's sign stands on a plate, which hides the texts behind it: a mark that would stand
    // on one of them is left out there.
    for (std::size_t i = 0; i < places.size() && i < layout.rpmPlaces.size(); ++i) {
        if (layout.rpmPlaces[i] >= 0) {
            taken.push_back(places[i][static_cast<std::size_t>(layout.rpmPlaces[i])]);
        }
    }
    for (const QVector3D& mark : scene.marks) {
        const QRectF box =
            screen.FacingPlateBox(mark, scene.markSign, scene.rpmFont, TQt3DPointSeries::kSignScale, false);
        layout.marksShown.push_back(
            std::none_of(taken.begin(), taken.end(), [&box](const QRectF& text) { return Meet(box, text); }));
    }
    return layout;
}

std::vector<TGraphFit::TShownText> TGraphFit::ShownTexts(const TScene& scene, const TLayout& layout) {
    std::vector<TShownText> texts;
    const TGraphScreen screen(scene.setup);
    const auto add = [&texts](const QRectF& box, const QString& what) {
        if (Visible(box)) {
            texts.push_back({box, what});
        }
    };
    const std::vector<QRectF> bottoms = screen.BottomLabelBoxes(scene.bottomTexts);
    for (std::size_t i = 0; i < bottoms.size(); ++i) {
        add(bottoms[i], QStringLiteral("bottom label ") + scene.bottomTexts[i]);
    }
    if (layout.bottomTitle) {
        add(screen.BottomTitleBox(scene.bottomTitle, scene.bottomTexts), QStringLiteral("bottom title"));
    }
    for (const TChartText& text : layout.texts) {
        if (text.shown) {
            add(text.placed.box, text.what);
        }
    }
    for (std::size_t i = 0; i < scene.rpmLabels.size() && i < layout.rpmPlaces.size(); ++i) {
        if (layout.rpmPlaces[i] >= 0) {
            add(RpmLabelBox(scene, screen, i, kRpmLabelPlaces[layout.rpmPlaces[i]]),
                QStringLiteral("rpm label ") + scene.rpmLabels[i].text.trimmed());
        }
    }
    return texts;
}

std::vector<std::pair<QString, QString>> TGraphFit::Overlaps(const std::vector<TShownText>& texts) {
    std::vector<std::pair<QString, QString>> pairs;
    // The graph places its own bottom axis labels, and that axis's title beyond them.
    const auto bottom = [](const TShownText& text) { return text.what.startsWith(QLatin1String("bottom")); };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t k = i + 1; k < texts.size(); ++k) {
            if (!(bottom(texts[i]) && bottom(texts[k])) && Meet(texts[i].box, texts[k].box)) {
                pairs.emplace_back(texts[i].what, texts[k].what);
            }
        }
    }
    return pairs;
}
