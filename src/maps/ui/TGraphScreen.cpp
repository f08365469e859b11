#include "TGraphScreen.h"

#include <QFontMetricsF>
#include <QHash>
#include <QLineF>
#include <QPolygonF>
#include <QVector4D>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// The graph library's fixed rules: the camera stands this far from the middle of the graph;
// at zoom 100 a place of 16:10 is filled, a narrower one by as much less; texts are drawn
// into their plates at one point size whatever their shown size; axis labels stand this far
// out from the walls, and the walls this far out from the plot.
constexpr float kCameraDistance = 6.0f;
constexpr float kFilledPlaceRatio = 1.0f / 1.6f;
constexpr int kPlateFontPoints = 50;
constexpr float kLabelMargin = 0.05f;
constexpr float kDefaultWallMargin = 0.1f;
// A little room around a shown text, this much of its height: the graph blends the pixels of
// a text's plate into their neighbours.
constexpr double kClearance = 0.2;

// A text's plate is as high as an axis label's font says; its ink lies on it where the text
// is painted into the plate's picture: centred in its advance and 10 pixels more, on one line
// of the font's height.
struct TPlate {
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    QRectF ink; // in plate units: -1 to 1 across and up
};

// The shape of a text's plate: its width for a height of 1, and its ink in plate units.
struct TPlateShape {
    double ratio = 0.0;
    QRectF ink;
};

TPlateShape ShapeOf(const QString& text, const QFont& font) {
    // The same few texts are measured again at every turn of the camera: once is enough.
    static QHash<QString, TPlateShape> known;
    const QString key = font.key() + QLatin1Char('\n') + text;
    if (const auto found = known.constFind(key); found != known.constEnd()) {
        return *found;
    }
    QFont painted = font;
    painted.setPointSize(kPlateFontPoints);
    const QFontMetricsF metrics(painted);
    const double advance = std::floor(metrics.horizontalAdvance(text));
    const double width = advance + 10.0;
    const double height = std::ceil(metrics.height());
    // The ink's box leaves leading spaces out of account: they move it on by their advance.
    qsizetype firstInk = 0;
    while (firstInk < text.size() && text.at(firstInk).isSpace()) {
        ++firstInk;
    }
    const QRectF ink = metrics.tightBoundingRect(text.mid(firstInk))
                           .translated(metrics.horizontalAdvance(text.left(firstInk)), 0.0);
    const double left = (width - advance) / 2.0 + ink.left();
    const double top = metrics.ascent() + ink.top();
    TPlateShape shape;
    shape.ratio = width / height;
    shape.ink = QRectF(QPointF(2.0 * left / width - 1.0, 1.0 - 2.0 * (top + ink.height()) / height),
                       QPointF(2.0 * (left + ink.width()) / width - 1.0, 1.0 - 2.0 * top / height));
    if (known.size() > 1000) { // axis ranges come and go
        known.clear();
    }
    known.insert(key, shape);
    return shape;
}

// An axis label's size in scene units, as the graph works it out from its font: half the
// height of its plate.
float AxisLabelSize(const QFont& font) {
    return 0.05f + static_cast<float>(font.pointSizeF()) / 500.0f;
}

TPlate PlateOf(const QString& text, const QFont& font, float scale) {
    TPlate plate;
    if (text.trimmed().isEmpty()) {
        return plate;
    }
    const TPlateShape shape = ShapeOf(text, font);
    plate.halfHeight = scale * AxisLabelSize(font);
    plate.halfWidth = plate.halfHeight * static_cast<float>(shape.ratio);
    plate.ink = shape.ink;
    return plate;
}

QQuaternion Turn(float x, float y) {
    // The graph turns its label plates about y, then z, then x.
    return QQuaternion::fromAxisAndAngle(0.0f, 1.0f, 0.0f, y) *
           QQuaternion::fromAxisAndAngle(1.0f, 0.0f, 0.0f, x);
}

// How far, in a plate's half widths, a text standing beside its point is moved from it: its
// plate's left edge a third of its height away from the point.
double BesideShift(float halfWidth, float halfHeight) {
    return 1.0 + (2.0 / 3.0) * halfHeight / halfWidth;
}

double Fraction(double value, const TGraphScreen::TRange& range) {
    return range.max > range.min ? (value - range.min) / (range.max - range.min) : 0.0;
}

} // namespace

TGraphScreen::TGraphScreen(const TSetup& setup)
    : place_(setup.place), x_(setup.x), y_(setup.y), z_(setup.z), font_(setup.font) {
    // The plot box: the larger of width and depth spans the aspect ratio (at most 2) each way
    // from the middle, the height one unit (less where the aspect ratio is over 2).
    const auto aspect = static_cast<float>(setup.aspectRatio);
    const float horizontalMax = std::min(aspect, 2.0f);
    scaleY_ = aspect > 2.0f ? 2.0f / aspect : 1.0f;
    const auto horizontal = static_cast<float>(setup.horizontalAspectRatio);
    const float width = horizontal > 0.0f ? horizontal : static_cast<float>(x_.max - x_.min);
    const float depth = horizontal > 0.0f ? 1.0f : static_cast<float>(z_.max - z_.min);
    const float larger = std::max(width, depth) > 0.0f ? std::max(width, depth) : 1.0f;
    scaleX_ = horizontalMax * width / larger;
    scaleZ_ = horizontalMax * depth / larger;
    margin_ = setup.margin < 0.0 ? kDefaultWallMargin : static_cast<float>(setup.margin);

    const float placeRatio =
        place_.height() > 0.0 ? static_cast<float>(place_.width() / place_.height()) : 1.0f;
    const float fitted = std::min(kFilledPlaceRatio * placeRatio, 1.0f);
    const QVector3D target(setup.target.x() * scaleX_, setup.target.y() * scaleY_,
                           -setup.target.z() * scaleZ_);
    const auto xRotation = static_cast<float>(setup.xRotation);
    const auto yRotation = static_cast<float>(setup.yRotation);
    QMatrix4x4 view;
    view.translate(0.0f, 0.0f, -kCameraDistance);
    const float yRadians = yRotation * std::numbers::pi_v<float> / 180.0f;
    view.rotate(xRotation, 0.0f, std::cos(yRadians), std::sin(yRadians));
    view.rotate(yRotation, 1.0f, 0.0f, 0.0f);
    view.scale(static_cast<float>(setup.zoomLevel) * fitted / 100.0f);
    view.translate(-target);
    QMatrix4x4 lens;
    if (setup.ortho) {
        lens.ortho(-2.0f * placeRatio, 2.0f * placeRatio, -2.0f, 2.0f, 0.0f, 100.0f);
    } else {
        lens.perspective(45.0f, placeRatio, 0.1f, 100.0f);
    }
    toClip_ = lens * view;
    view_ = view;
    // The view turns and scales the scene: its inverse's columns are the camera's axes.
    const QMatrix4x4 back = view.inverted();
    right_ = back.mapVector(QVector3D(1.0f, 0.0f, 0.0f)).normalized();
    up_ = back.mapVector(QVector3D(0.0f, 1.0f, 0.0f)).normalized();
    const QPointF atTarget = Project(target);
    pixelsPerUnit_ = static_cast<float>(QLineF(atTarget, Project(target + right_)).length());
    // Which walls the graph draws (those away from the camera) decides where the axes'
    // labels stand.
    zFlipped_ = !(view.row(0).x() > 0.0f);
    xFlipped_ = view.row(0).z() > 0.0f;
    yFlipped_ = yRotation < 0.0f;
    facing_ = QQuaternion::fromAxisAndAngle(0.0f, 1.0f, 0.0f, -xRotation) *
              QQuaternion::fromAxisAndAngle(1.0f, 0.0f, 0.0f, -yRotation);
}

QVector3D TGraphScreen::Scene(const QVector3D& value) const {
    return {static_cast<float>(-scaleX_ + 2.0 * scaleX_ * Fraction(value.x(), x_)),
            static_cast<float>(-scaleY_ + 2.0 * scaleY_ * Fraction(value.y(), y_)),
            static_cast<float>(scaleZ_ - 2.0 * scaleZ_ * Fraction(value.z(), z_))};
}

QPointF TGraphScreen::Project(const QVector3D& scene) const {
    const QVector4D clip = toClip_ * QVector4D(scene, 1.0f);
    const float w = clip.w() != 0.0f ? clip.w() : 1.0f;
    return {(clip.x() / w + 1.0) / 2.0 * place_.width(), (1.0 - clip.y() / w) / 2.0 * place_.height()};
}

QPointF TGraphScreen::Screen(const QVector3D& value) const {
    return Project(Scene(value));
}

double TGraphScreen::Depth(const QVector3D& value) const {
    return -view_.map(Scene(value)).z();
}

bool TGraphScreen::Covers(const TSurface& surface, const QRectF& box, double depth) const {
    return Covers(See(surface), box, depth);
}

TGraphScreen::TSeenSurface TGraphScreen::SeeInScene(const std::vector<QVector3D>& scene, int columns) const {
    TSeenSurface seen;
    seen.columns = columns;
    seen.screen.reserve(scene.size());
    seen.depths.reserve(scene.size());
    for (const QVector3D& point : scene) {
        seen.screen.push_back(Project(point));
        seen.depths.push_back(-view_.map(point).z());
    }
    seen.bounds = QPolygonF(QList<QPointF>(seen.screen.begin(), seen.screen.end())).boundingRect();
    return seen;
}

TGraphScreen::TSeenSurface TGraphScreen::See(const TSurface& surface) const {
    std::vector<QVector3D> scene;
    scene.reserve(surface.points.size());
    for (const QVector3D& point : surface.points) {
        scene.push_back(Scene(point));
    }
    return SeeInScene(scene, surface.columns);
}

TGraphScreen::TSeenSurface TGraphScreen::SeeFloor() const {
    const float y = (scaleY_ + margin_) * (yFlipped_ ? 1.0f : -1.0f);
    std::vector<QVector3D> scene;
    for (const float z : {1.0f, -1.0f}) {
        for (const float x : {-1.0f, 1.0f}) {
            scene.emplace_back(x * (scaleX_ + margin_), y, z * (scaleZ_ + margin_));
        }
    }
    return SeeInScene(scene, 2);
}

bool TGraphScreen::Covers(const TSeenSurface& surface, const QRectF& box, double depth) const {
    const int columns = surface.columns;
    const int rows = columns > 0 ? static_cast<int>(surface.screen.size()) / columns : 0;
    if (rows < 2 || columns < 2 || box.isEmpty() || !surface.bounds.intersects(box)) {
        return false;
    }
    // A surface touching the text's own place (the edge point an rpm label stands beside) is
    // not in front of it.
    constexpr double kNearer = 1e-3;
    const std::vector<QPointF>& screen = surface.screen;
    const std::vector<double>& depths = surface.depths;
    const QPolygonF area(box);
    // The graph draws each cell as two triangles.
    const auto covers = [&](std::size_t a, std::size_t b, std::size_t c) {
        if (std::min({depths[a], depths[b], depths[c]}) >= depth - kNearer) {
            return false;
        }
        const QPolygonF triangle({screen[a], screen[b], screen[c]});
        if (!triangle.boundingRect().intersects(box)) {
            return false;
        }
        // Where the triangle lies over the box, whether it lies nearer than the text there: its
        // depth taken across the screen from its corners'.
        const QPointF& pa = screen[a];
        const QPointF& pb = screen[b];
        const QPointF& pc = screen[c];
        const double area2 = (pb.x() - pa.x()) * (pc.y() - pa.y()) - (pc.x() - pa.x()) * (pb.y() - pa.y());
        if (std::abs(area2) < 1e-9) {
            return false; // edge-on: drawn as no more than a line
        }
        const QPolygonF over = triangle.intersected(area);
        return std::any_of(over.begin(), over.end(), [&](const QPointF& p) {
            const double u =
                ((pb.x() - p.x()) * (pc.y() - p.y()) - (pc.x() - p.x()) * (pb.y() - p.y())) / area2;
            const double v =
                ((pc.x() - p.x()) * (pa.y() - p.y()) - (pa.x() - p.x()) * (pc.y() - p.y())) / area2;
            return u * depths[a] + v * depths[b] + (1.0 - u - v) * depths[c] < depth - kNearer;
        });
    };
    for (int r = 0; r + 1 < rows; ++r) {
        for (int c = 0; c + 1 < columns; ++c) {
            const auto at = [columns](int row, int column) {
                return static_cast<std::size_t>(row * columns + column);
            };
            if (covers(at(r, c), at(r, c + 1), at(r + 1, c)) ||
                covers(at(r, c + 1), at(r + 1, c + 1), at(r + 1, c))) {
                return true;
            }
        }
    }
    return false;
}

QRectF TGraphScreen::TextBox(const QVector3D& at, const QQuaternion& turn, QPointF shift, const QString& text,
                             const QFont& font, float scale, bool wholePlate) const {
    TPlate plate = PlateOf(text, font, scale);
    if (wholePlate) {
        plate.ink = QRectF(-1.0, -1.0, 2.0, 2.0);
    }
    if (plate.halfHeight <= 0.0f) {
        return {};
    }
    double left = std::numeric_limits<double>::max();
    double top = left;
    double right = -left;
    double bottom = -left;
    for (const double u : {plate.ink.left(), plate.ink.right()}) {
        for (const double v : {plate.ink.top(), plate.ink.bottom()}) {
            const QVector3D corner(static_cast<float>(u + shift.x()) * plate.halfWidth,
                                   static_cast<float>(v + shift.y()) * plate.halfHeight, 0.0f);
            const QPointF point = Project(at + turn.rotatedVector(corner));
            left = std::min(left, point.x());
            right = std::max(right, point.x());
            top = std::min(top, point.y());
            bottom = std::max(bottom, point.y());
        }
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QRectF TGraphScreen::FacingLabelBox(const QVector3D& at, const QString& text, const QFont& font,
                                    float scale) const {
    return TextBox(Scene(at), facing_, {}, text, font, scale);
}

QRectF TGraphScreen::FacingLabelBoxBeside(const QVector3D& at, const QString& text, const QFont& font,
                                          float scale, bool left) const {
    const TPlate plate = PlateOf(text, font, scale);
    if (plate.halfWidth <= 0.0f) {
        return {};
    }
    const double shift = BesideShift(plate.halfWidth, plate.halfHeight);
    return TextBox(Scene(at), facing_, {left ? -shift : shift, 0.0}, text, font, scale);
}

QRectF TGraphScreen::FacingPlateBox(const QVector3D& at, const QString& text, const QFont& font, float scale,
                                    bool beside, bool left) const {
    const TPlate plate = PlateOf(text, font, scale);
    if (plate.halfWidth <= 0.0f) {
        return {};
    }
    const double shift = beside ? BesideShift(plate.halfWidth, plate.halfHeight) : 0.0;
    return TextBox(Scene(at), facing_, {left ? -shift : shift, 0.0}, text, font, scale, true);
}

QVector3D TGraphScreen::AbsoluteBeside(const QVector3D& at, const QString& text, const QFont& font,
                                       float scale, bool left) const {
    const TPlate plate = PlateOf(text, font, scale);
    QVector3D scene = Scene(at);
    if (plate.halfWidth > 0.0f) {
        const auto shift =
            static_cast<float>(BesideShift(plate.halfWidth, plate.halfHeight)) * plate.halfWidth;
        scene += facing_.rotatedVector(QVector3D(left ? -shift : shift, 0.0f, 0.0f));
    }
    return Absolute(scene);
}

QVector3D TGraphScreen::Absolute(const QVector3D& scene) const {
    // As the graph maps an item's absolute place (and the camera's target) into the scene: -1 to
    // 1 over each axis's scene extent, the depth running the other way.
    return {scaleX_ > 0.0f ? scene.x() / scaleX_ : 0.0f, scaleY_ > 0.0f ? scene.y() / scaleY_ : 0.0f,
            scaleZ_ > 0.0f ? -scene.z() / scaleZ_ : 0.0f};
}

std::vector<QRectF> TGraphScreen::BottomLabelBoxes(const std::vector<QString>& texts) const {
    std::vector<QRectF> boxes;
    const int count = static_cast<int>(texts.size());
    if (count < 2) {
        return boxes;
    }
    // Flat on the floor along its front edge, reading outwards from the edge.
    const float z = (scaleZ_ + margin_ + kLabelMargin) * (zFlipped_ ? -1.0f : 1.0f);
    const float y = (scaleY_ + margin_) * (yFlipped_ ? 1.0f : -1.0f);
    const QQuaternion turn = Turn(yFlipped_ ? 90.0f : -90.0f, xFlipped_ ? -90.0f : 90.0f);
    const float shift = xFlipped_ != zFlipped_ ? 1.0f : -1.0f;
    const float fontSize = AxisLabelSize(font_);
    const int first = xFlipped_ ? count - 1 : 0;
    for (int i = 0; i < count; ++i) {
        float x = -scaleX_ + 2.0f * scaleX_ * static_cast<float>(i) / static_cast<float>(count - 1);
        if (i == 0 || i == count - 1) {
            // The end labels are drawn in from the corners, clear of the other axes' labels.
            float overlap = std::abs(x) + fontSize / 2.0f - (scaleX_ + margin_) + kLabelMargin;
            if (i != first) {
                overlap /= 2.0f;
            }
            if (overlap > 0.0f) {
                x += i == 0 ? overlap : -overlap;
            }
        }
        boxes.push_back(
            TextBox(QVector3D(x, y, z), turn, {shift, 0.0}, texts[static_cast<std::size_t>(i)], font_, 1.0f));
    }
    return boxes;
}

TGraphScreen::TPlacedText TGraphScreen::Placed(const QVector3D& center, const QString& text,
                                               bool upright) const {
    TPlacedText placed;
    placed.upright = upright;
    placed.turn = upright ? facing_ * QQuaternion::fromAxisAndAngle(0.0f, 0.0f, 1.0f, 90.0f) : facing_;
    placed.box = TextBox(center, placed.turn, {}, text, font_, kChartTextScale);
    placed.plate = TextBox(center, placed.turn, {}, text, font_, kChartTextScale, true);
    placed.depth = -view_.map(center).z();
    placed.absolute = Absolute(center);
    return placed;
}

std::array<TGraphScreen::TEdge, 2> TGraphScreen::OuterEdges() const {
    std::array<TEdge, 2> outer{TEdge{1, 1, -1}, TEdge{1, 1, 1}};
    double left = std::numeric_limits<double>::max();
    double right = -left;
    for (const int x : {-1, 1}) {
        for (const int z : {-1, 1}) {
            const double at = Project({static_cast<float>(x) * (scaleX_ + margin_), 0.0f,
                                       static_cast<float>(z) * (scaleZ_ + margin_)})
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

std::vector<TGraphScreen::TPlacedText> TGraphScreen::ValueLabels(const std::vector<QString>& texts,
                                                                 const TEdge& edge) const {
    std::vector<TPlacedText> labels;
    const int count = static_cast<int>(texts.size());
    if (count < 2) {
        return labels;
    }
    const float x = static_cast<float>(edge.x) * (scaleX_ + margin_);
    const float z = static_cast<float>(edge.z) * (scaleZ_ + margin_);
    const float halfHeight = kChartTextScale * AxisLabelSize(font_);
    const int lowest = yFlipped_ ? count - 1 : 0;
    for (int i = 0; i < count; ++i) {
        float y = -scaleY_ + 2.0f * scaleY_ * static_cast<float>(i) / static_cast<float>(count - 1);
        if (i == lowest) {
            // Standing on its grid line, clear of the floor's edge and the bottom axis's labels
            // there.
            y += i == 0 ? halfHeight : -halfHeight;
        }
        labels.push_back(PlacedBeside(QVector3D(x, y, z), texts[static_cast<std::size_t>(i)], edge.side));
    }
    return labels;
}

TGraphScreen::TPlacedText TGraphScreen::PlacedBeside(const QVector3D& at, const QString& text,
                                                     int side) const {
    const TPlate plate = PlateOf(text, font_, kChartTextScale);
    // Its plate's near edge a third of its height from the point, as `BesideShift` has it.
    const float shift = static_cast<float>(side) * (plate.halfWidth + (2.0f / 3.0f) * plate.halfHeight);
    return Placed(at + facing_.rotatedVector(QVector3D(shift, 0.0f, 0.0f)), text, false);
}

TGraphScreen::TPlacedText TGraphScreen::UprightBeyond(const QString& title, const QVector3D& at, int side,
                                                      double outermost) const {
    // Half its own thickness and the room kept around texts apart from the outermost.
    QVector3D center = at;
    TPlacedText placed = Placed(center, title, true);
    for (int step = 0; step < 4 && placed.box.isValid(); ++step) {
        const double gap = 8.0 + placed.box.width() / 2.0;
        const double move =
            side < 0 ? outermost - gap - placed.box.right() : outermost + gap - placed.box.left();
        if (std::abs(move) < 0.5) {
            break;
        }
        const auto pixels = static_cast<float>(QLineF(Project(center), Project(center + right_)).length());
        if (!(pixels > 0.0f)) {
            break;
        }
        center += right_ * static_cast<float>(move / pixels);
        placed = Placed(center, title, true);
    }
    return placed;
}

TGraphScreen::TPlacedText TGraphScreen::ValueTitle(const QString& title,
                                                   const std::vector<TPlacedText>& labels,
                                                   const TEdge& edge) const {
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
    return UprightBeyond(title,
                         QVector3D(static_cast<float>(edge.x) * (scaleX_ + margin_), 0.0f,
                                   static_cast<float>(edge.z) * (scaleZ_ + margin_)),
                         edge.side, outermost);
}

TGraphScreen::TPlacedText TGraphScreen::DepthTitle(const QString& title, int x, float z, bool below,
                                                   std::optional<double> beyond) const {
    const QVector3D at(static_cast<float>(x) * (scaleX_ + margin_ + kLabelMargin),
                       (scaleY_ + margin_) * (yFlipped_ ? 1.0f : -1.0f), -z * (scaleZ_ + margin_));
    // Away from the plot: on the side of the edge that lies away from the plot's middle.
    const int side = Project(at).x() < Project(QVector3D()).x() ? -1 : 1;
    if (beyond.has_value()) {
        return UprightBeyond(title, at, side, *beyond);
    }
    if (below) {
        const float down = (5.0f / 3.0f) * PlateOf(title, font_, kChartTextScale).halfHeight;
        return Placed(at - facing_.rotatedVector(QVector3D(0.0f, down, 0.0f)), title, false);
    }
    return PlacedBeside(at, title, side);
}

QRectF TGraphScreen::BottomTitleBox(const QString& title, const std::vector<QString>& bottomTexts) const {
    // Beyond the widest of the labels that lie on the floor reading outwards from its front
    // edge, reading along the edge, centred on it.
    float widest = 0.0f;
    for (const QString& text : bottomTexts) {
        widest = std::max(widest, PlateOf(text, font_, 1.0f).halfWidth);
    }
    const float outwards = zFlipped_ ? -1.0f : 1.0f;
    const float z = outwards * (scaleZ_ + margin_ + kLabelMargin + 2.0f * (kLabelMargin + widest));
    const float y = (scaleY_ + margin_) * (yFlipped_ ? 1.0f : -1.0f);
    const QQuaternion labels = Turn(yFlipped_ ? 90.0f : -90.0f, xFlipped_ ? -90.0f : 90.0f);
    const float along = (xFlipped_ == zFlipped_) != yFlipped_ ? -90.0f : 90.0f;
    const QQuaternion turn = labels * QQuaternion::fromAxisAndAngle(0.0f, 0.0f, 1.0f, along);
    return TextBox(QVector3D(0.0f, y, z), turn, {0.0, yFlipped_ ? 1.0 : -1.0}, title, font_, 1.0f);
}

QRectF TGraphScreen::PlotBox() const {
    double left = std::numeric_limits<double>::max();
    double top = left;
    double right = -left;
    double bottom = -left;
    for (const float x : {-1.0f, 1.0f}) {
        for (const float y : {-1.0f, 1.0f}) {
            for (const float z : {-1.0f, 1.0f}) {
                const QPointF at =
                    Project({x * (scaleX_ + margin_), y * (scaleY_ + margin_), z * (scaleZ_ + margin_)});
                left = std::min(left, at.x());
                right = std::max(right, at.x());
                top = std::min(top, at.y());
                bottom = std::max(bottom, at.y());
            }
        }
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QVector3D TGraphScreen::TargetShiftFor(const QPointF& shift) const {
    if (!(pixelsPerUnit_ > 0.0f)) {
        return {};
    }
    // Moving the target one way moves the picture the other; the screen's y runs down.
    const QVector3D scene =
        -(static_cast<float>(shift.x()) * right_ - static_cast<float>(shift.y()) * up_) / pixelsPerUnit_;
    return Absolute(scene);
}

double TGraphScreen::LabelHalfHeight(const QFont& font, float scale, double aspectRatio, double min,
                                     double max) {
    const double height = aspectRatio > 2.0 ? 2.0 / aspectRatio : 1.0; // half the plot's height
    return scale * AxisLabelSize(font) / height * (max - min) / 2.0;
}

std::vector<int> TGraphScreen::ChooseClear(const std::vector<std::vector<QRectF>>& places,
                                           const std::vector<QRectF>& obstacles,
                                           const std::vector<std::vector<QRectF>>& plates) {
    const std::size_t count = places.size();
    std::vector<int> chosen(count, -1);
    const auto room = [](const QRectF& box) {
        if (box.isNull()) {
            return box;
        }
        const double clearance = std::clamp(kClearance * box.height(), 1.5, 4.0);
        return box.adjusted(-clearance, -clearance, clearance, clearance);
    };
    const auto plate = [&](std::size_t i, std::size_t p) {
        return i < plates.size() && p < plates[i].size() ? plates[i][p] : QRectF();
    };
    // Two of these texts meet where their texts come near each other (the graph draws the
    // farther first: the clear part of a nearer one's plate lets it show through).
    const auto meets = [&](std::size_t i, std::size_t p, std::size_t k, std::size_t q) {
        return room(places[i][p]).intersects(room(places[k][q]));
    };
    // The places of each text that meet no obstacle, best first.
    std::vector<std::vector<std::size_t>> free(count);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t p = 0; p < places[i].size(); ++p) {
            const QRectF& box = places[i][p];
            if (!box.isNull() && std::none_of(obstacles.begin(), obstacles.end(), [&](const QRectF& o) {
                    return room(box).intersects(room(o)) || room(plate(i, p)).intersects(room(o));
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
                    if (!meets(i, p, i + span, q)) {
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
                clear = chosen[k] < 0 || !meets(k, static_cast<std::size_t>(chosen[k]), i, p);
            }
            if (clear) {
                chosen[i] = static_cast<int>(p);
                break;
            }
        }
    }
    return chosen;
}
