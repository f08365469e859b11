#include "TGraphFit.h"

#include <algorithm>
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

QRectF TGraphFit::DrawnBox(const TScene& scene, const TGraphScreen& screen) {
    std::vector<QRectF> boxes = screen.ValueLabelBoxes(scene.valueTexts);
    // The rpm labels along the depth axis have room at the places they are best shown at.
    for (std::size_t i = 0; i < scene.rpmLabels.size(); ++i) {
        boxes.push_back(RpmLabelBox(scene, screen, i, kRpmLabelPlaces[0]));
    }
    for (const std::vector<QRectF>& more :
         {screen.BottomLabelBoxes(scene.bottomTexts),
          screen.TitleBoxes(scene.valueTitle, scene.valueTexts, scene.depthTitle),
          std::vector<QRectF>{screen.BottomTitleBox(scene.bottomTitle, scene.bottomTexts),
                              screen.PlotBox()}}) {
        boxes.insert(boxes.end(), more.begin(), more.end());
    }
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
    // The graph's own axis labels stand where the graph puts them; the titles give way to them
    // and to each other.
    const std::vector<QRectF> values = screen.ValueLabelBoxes(scene.valueTexts);
    const std::vector<QRectF> bottoms = screen.BottomLabelBoxes(scene.bottomTexts);
    const std::vector<QRectF> titles =
        screen.TitleBoxes(scene.valueTitle, scene.valueTexts, scene.depthTitle);
    // A title stands beyond its own axis's labels by the graph's own rule: it is weighed
    // against the other texts.
    const struct {
        QRectF box;
        bool* shown;
        const std::vector<QRectF>* ownLabels;
    } candidates[] = {
        {titles[0], &layout.valueTitle, &values},
        {titles[1], &layout.depthTitle, nullptr},
        {screen.BottomTitleBox(scene.bottomTitle, scene.bottomTexts), &layout.bottomTitle, &bottoms}};
    std::vector<QRectF> shownTitles;
    for (const auto& title : candidates) {
        const auto meets = [&title](const std::vector<QRectF>& boxes) {
            return std::any_of(boxes.begin(), boxes.end(),
                               [&](const QRectF& box) { return Meet(box, title.box); });
        };
        *title.shown = (title.ownLabels == &values || !meets(values)) &&
                       (title.ownLabels == &bottoms || !meets(bottoms)) && !meets(shownTitles);
        if (*title.shown && Visible(title.box)) {
            shownTitles.push_back(title.box);
        }
    }
    std::vector<QRectF> taken = values;
    for (const std::vector<QRectF>* more :
         {&bottoms, static_cast<const std::vector<QRectF>*>(&shownTitles)}) {
        taken.insert(taken.end(), more->begin(), more->end());
    }
    std::vector<TGraphScreen::TSeenSurface> surfaces;
    for (const TGraphScreen::TSurface& surface : scene.surfaces) {
        surfaces.push_back(screen.See(surface));
    }
    std::vector<std::vector<QRectF>> places;
    std::vector<std::vector<QRectF>> plates;
    for (std::size_t i = 0; i < scene.rpmLabels.size(); ++i) {
        std::vector<QRectF>& boxes = places.emplace_back();
        std::vector<QRectF>& wholes = plates.emplace_back();
        for (const TQt3DPointSeries::TTextPlace place : kRpmLabelPlaces) {
            // One that would be cut at the edge of the chart, or hidden in part behind a
            // surface nearer the camera, is no place. Its whole plate hides what lies behind
            // it: the plate keeps clear of the other texts.
            const QRectF box = RpmLabelBox(scene, screen, i, place);
            const double depth = screen.Depth(RpmLabelPoint(scene, i, place));
            // The edge of a text blends with what lies beside it: a surface meeting no more
            // than its outer pixels hides none of it.
            const QRectF inner = box.adjusted(kEdge, kEdge, -kEdge, -kEdge);
            // One over the plot stands there only on a surface, not under one.
            const bool hidden =
                (place.left && UnderASurface(scene, scene.rpmLabels[i].point)) ||
                std::any_of(surfaces.begin(), surfaces.end(), [&](const TGraphScreen::TSeenSurface& surface) {
                    return screen.Covers(surface, inner, depth);
                });
            const bool free = scene.room.contains(box) && !hidden;
            boxes.push_back(free ? box : QRectF());
            wholes.push_back(free ? RpmLabelBox(scene, screen, i, place, true) : QRectF());
        }
    }
    layout.rpmPlaces = TGraphScreen::ChooseClear(places, taken, plates);
    // A mark's sign stands on a plate, which hides the axes' texts behind it (the graph draws
    // them after its labels): a mark that would stand on one of them, or on an rpm label's
    // text, is left out there.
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
    const std::vector<QRectF> values = screen.ValueLabelBoxes(scene.valueTexts);
    for (std::size_t i = 0; i < values.size(); ++i) {
        add(values[i], QStringLiteral("value label ") + scene.valueTexts[i / 2]);
    }
    const std::vector<QRectF> bottoms = screen.BottomLabelBoxes(scene.bottomTexts);
    for (std::size_t i = 0; i < bottoms.size(); ++i) {
        add(bottoms[i], QStringLiteral("bottom label ") + scene.bottomTexts[i]);
    }
    const std::vector<QRectF> titles =
        screen.TitleBoxes(scene.valueTitle, scene.valueTexts, scene.depthTitle);
    if (layout.valueTitle) {
        add(titles[0], QStringLiteral("value title"));
    }
    if (layout.depthTitle) {
        add(titles[1], QStringLiteral("depth title"));
    }
    if (layout.bottomTitle) {
        add(screen.BottomTitleBox(scene.bottomTitle, scene.bottomTexts), QStringLiteral("bottom title"));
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
    // The graph places its own axis labels, and each axis's title beyond them.
    const auto axis = [](const TShownText& text) {
        for (const char* name : {"value", "bottom"}) {
            if (text.what.startsWith(QLatin1String(name))) {
                return QString::fromLatin1(name);
            }
        }
        return QString();
    };
    const auto label = [](const TShownText& text) { return text.what.contains(QLatin1String(" label ")); };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t k = i + 1; k < texts.size(); ++k) {
            const bool graphsOwn = (label(texts[i]) && label(texts[k]) && !axis(texts[i]).isEmpty() &&
                                    !axis(texts[k]).isEmpty()) ||
                                   (!axis(texts[i]).isEmpty() && axis(texts[i]) == axis(texts[k]));
            if (!graphsOwn && Meet(texts[i].box, texts[k].box)) {
                pairs.emplace_back(texts[i].what, texts[k].what);
            }
        }
    }
    return pairs;
}
