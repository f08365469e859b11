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
// into their plates at one point size whatever their shown size; the walls stand this far out
// from the plot.
constexpr float kCameraDistance = 6.0f;
constexpr float kFilledPlaceRatio = 1.0f / 1.6f;
constexpr int kPlateFontPoints = 50;
constexpr float kDefaultWallMargin = 0.1f;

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
    // The same few texts are measured again at every turn of the camera: once is enough. Their
    // texts come in one or two fonts, whose keys cost more to write out than the rest.
    static QHash<QString, TPlateShape> known;
    static QFont keyed;
    static QString fontKey = keyed.key();
    if (!(font == keyed)) {
        keyed = font;
        fontKey = font.key();
    }
    const QString key = fontKey + QLatin1Char('\n') + text;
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

TPlate PlateOf(const QString& text, const QFont& font, float scale) {
    TPlate plate;
    if (text.trimmed().isEmpty()) {
        return plate;
    }
    const TPlateShape shape = ShapeOf(text, font);
    plate.halfHeight = scale * TGraphScreen::AxisLabelSize(font);
    plate.halfWidth = plate.halfHeight * static_cast<float>(shape.ratio);
    plate.ink = shape.ink;
    return plate;
}

double Fraction(double value, const TGraphScreen::TRange& range) {
    return range.max > range.min ? (value - range.min) / (range.max - range.min) : 0.0;
}

} // namespace

TGraphScreen::TGraphScreen(const TSetup& setup)
    : place_(setup.place), ortho_(setup.ortho), x_(setup.x), y_(setup.y), z_(setup.z), font_(setup.font) {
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
    const QPointF atTarget = ScreenOfScene(target);
    pixelsPerUnit_ = static_cast<float>(QLineF(atTarget, ScreenOfScene(target + right_)).length());
    // Seen from below, the graph draws its floor at the top.
    yFlipped_ = yRotation < 0.0f;
    facing_ = QQuaternion::fromAxisAndAngle(0.0f, 1.0f, 0.0f, -xRotation) *
              QQuaternion::fromAxisAndAngle(1.0f, 0.0f, 0.0f, -yRotation);
}

QVector3D TGraphScreen::Scene(const QVector3D& value) const {
    return {static_cast<float>(-scaleX_ + 2.0 * scaleX_ * Fraction(value.x(), x_)),
            static_cast<float>(-scaleY_ + 2.0 * scaleY_ * Fraction(value.y(), y_)),
            static_cast<float>(scaleZ_ - 2.0 * scaleZ_ * Fraction(value.z(), z_))};
}

QPointF TGraphScreen::ScreenOfScene(const QVector3D& scene) const {
    const QVector4D clip = toClip_ * QVector4D(scene, 1.0f);
    const float w = clip.w() != 0.0f ? clip.w() : 1.0f;
    return {(clip.x() / w + 1.0) / 2.0 * place_.width(), (1.0 - clip.y() / w) / 2.0 * place_.height()};
}

QPointF TGraphScreen::Screen(const QVector3D& value) const {
    return ScreenOfScene(Scene(value));
}

double TGraphScreen::Depth(const QVector3D& value) const {
    return DepthOfScene(Scene(value));
}

double TGraphScreen::DepthOfScene(const QVector3D& scene) const {
    return -view_.map(scene).z();
}

QVector3D TGraphScreen::HalfAxes() const {
    return {scaleX_, scaleY_, scaleZ_};
}

QVector3D TGraphScreen::HalfBox() const {
    return {scaleX_ + margin_, scaleY_ + margin_, scaleZ_ + margin_};
}

float TGraphScreen::FloorHeight() const {
    return (scaleY_ + margin_) * (yFlipped_ ? 1.0f : -1.0f);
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
        seen.screen.push_back(ScreenOfScene(point));
        seen.depths.push_back(DepthOfScene(point));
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
    const QVector3D half = HalfBox();
    const float y = FloorHeight();
    std::vector<QVector3D> scene;
    for (const float z : {1.0f, -1.0f}) {
        for (const float x : {-1.0f, 1.0f}) {
            scene.emplace_back(x * half.x(), y, z * half.z());
        }
    }
    return SeeInScene(scene, 2);
}

std::vector<TGraphScreen::TSeenSurface> TGraphScreen::SeeWalls() const {
    const QVector3D half = HalfBox();
    const float x =
        DepthOfScene({half.x(), 0.0f, 0.0f}) > DepthOfScene({-half.x(), 0.0f, 0.0f}) ? 1.0f : -1.0f;
    const float z =
        DepthOfScene({0.0f, 0.0f, half.z()}) > DepthOfScene({0.0f, 0.0f, -half.z()}) ? 1.0f : -1.0f;
    std::vector<QVector3D> across;
    std::vector<QVector3D> along;
    for (const float y : {-1.0f, 1.0f}) {
        for (const float corner : {-1.0f, 1.0f}) {
            across.emplace_back(x * half.x(), y * half.y(), corner * half.z());
            along.emplace_back(corner * half.x(), y * half.y(), z * half.z());
        }
    }
    return {SeeInScene(across, 2), SeeInScene(along, 2)};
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
    // Through the lens the inverse of the depth runs evenly across the screen, not the depth itself
    // (it does in the flat projection): a large triangle, as the floor is, lies much nearer at a
    // point between its corners than their even mean says.
    const auto between = [this](double u, double v, double a, double b, double c) {
        if (ortho_ || !(a > 0.0 && b > 0.0 && c > 0.0)) {
            return u * a + v * b + (1.0 - u - v) * c;
        }
        return 1.0 / (u / a + v / b + (1.0 - u - v) / c);
    };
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
            return between(u, v, depths[a], depths[b], depths[c]) < depth - kNearer;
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
    return PlateBox(at, turn, shift, plate.halfWidth, plate.halfHeight, plate.ink);
}

QRectF TGraphScreen::FacingPlateBox(const QVector3D& at, const QSizeF& plateHalfSize) const {
    return PlateBox(Scene(at), facing_, {}, static_cast<float>(plateHalfSize.width()),
                    static_cast<float>(plateHalfSize.height()), QRectF(-1.0, -1.0, 2.0, 2.0));
}

QRectF TGraphScreen::PlateBox(const QVector3D& at, const QQuaternion& turn, QPointF shift, float halfWidth,
                              float halfHeight, const QRectF& ink) const {
    if (halfHeight <= 0.0f) {
        return {};
    }
    double left = std::numeric_limits<double>::max();
    double top = left;
    double right = -left;
    double bottom = -left;
    // The plate's own axes turned once: its corners are sums of them.
    const QVector3D across = turn.rotatedVector(QVector3D(halfWidth, 0.0f, 0.0f));
    const QVector3D upwards = turn.rotatedVector(QVector3D(0.0f, halfHeight, 0.0f));
    for (const double u : {ink.left(), ink.right()}) {
        for (const double v : {ink.top(), ink.bottom()}) {
            const QPointF point = ScreenOfScene(at + across * static_cast<float>(u + shift.x()) +
                                                upwards * static_cast<float>(v + shift.y()));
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
    return FacingBox(at, text, font, scale, false, false, false);
}

float TGraphScreen::AxisLabelSize(const QFont& font) {
    return 0.05f + static_cast<float>(font.pointSizeF()) / 500.0f;
}

QSizeF TGraphScreen::PlateHalfSize(const QString& text, const QFont& font, float scale) {
    const TPlate plate = PlateOf(text, font, scale);
    return {plate.halfWidth, plate.halfHeight};
}

float TGraphScreen::BesideShift(const QSizeF& plateHalfSize) {
    return static_cast<float>(plateHalfSize.width() + (2.0 / 3.0) * plateHalfSize.height());
}

QRectF TGraphScreen::FacingLabelBoxBeside(const QVector3D& at, const QString& text, const QFont& font,
                                          float scale, bool left) const {
    return FacingBox(at, text, font, scale, true, left, false);
}

QRectF TGraphScreen::FacingPlateBox(const QVector3D& at, const QString& text, const QFont& font, float scale,
                                    bool beside, bool left) const {
    return FacingBox(at, text, font, scale, beside, left, true);
}

QRectF TGraphScreen::FacingBox(const QVector3D& at, const QString& text, const QFont& font, float scale,
                               bool beside, bool left, bool wholePlate) const {
    const QSizeF half = PlateHalfSize(text, font, scale);
    if (half.width() <= 0.0) {
        return {};
    }
    const double shift = beside ? BesideShift(half) / half.width() : 0.0;
    return TextBox(Scene(at), facing_, {left ? -shift : shift, 0.0}, text, font, scale, wholePlate);
}

QVector3D TGraphScreen::AbsoluteBeside(const QVector3D& at, const QString& text, const QFont& font,
                                       float scale, bool left) const {
    const QSizeF half = PlateHalfSize(text, font, scale);
    QVector3D scene = Scene(at);
    if (half.width() > 0.0) {
        const float shift = BesideShift(half);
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

QRectF TGraphScreen::PlotBox() const {
    const QVector3D half = HalfBox();
    double left = std::numeric_limits<double>::max();
    double top = left;
    double right = -left;
    double bottom = -left;
    for (const float x : {-1.0f, 1.0f}) {
        for (const float y : {-1.0f, 1.0f}) {
            for (const float z : {-1.0f, 1.0f}) {
                const QPointF at = ScreenOfScene({x * half.x(), y * half.y(), z * half.z()});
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
    return scale * TGraphScreen::AxisLabelSize(font) / height * (max - min) / 2.0;
}
