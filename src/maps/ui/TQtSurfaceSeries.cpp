#include "TQtSurfaceSeries.h"

#include "TColorQt.h"

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QRectF>

#include <algorithm>
#include <cmath>

TQtSurfaceSeries::TQtSurfaceSeries(std::string name, bool wireframe)
    : name_(std::move(name)), wireframe_(wireframe) {}

TQtSurfaceSeries::~TQtSurfaceSeries() {
    SetGraph(nullptr);
}

void TQtSurfaceSeries::SetGraph(TMapGraph3D* graph) {
    surface_.reset();
    shownGrid_.clear();
    shownTexture_ = QImage();
    if (graph == nullptr) {
        return;
    }
    surface_ = graph->AddSurface(QString::fromStdString(name_), wireframe_);
    ApplyGradient();
    surface_->SetVisible(IsActive() && Drawn);
    Commit();
}

void TQtSurfaceSeries::SetActive(bool active) {
    const bool was = IsActive();
    TStoredMapSeries::SetActive(active);
    if (surface_) {
        surface_->SetVisible(active && Drawn);
        if (active != was && Drawn && DrawnChanged) {
            DrawnChanged();
        }
    }
}

void TQtSurfaceSeries::AddXYZ(double x, double y, double z) {
    TStoredMapSeries::AddXYZ(x, y, z);
    valueColors_.push_back(0);
}

std::pair<int, int> TQtSurfaceSeries::Grid() const {
    const int count = GetCount();
    if (count < 4) {
        return {0, 0};
    }
    int columns = 1;
    while (columns < count && GetZ(columns) == GetZ(0)) {
        ++columns;
    }
    const int rows = count / columns;
    return rows < 2 || columns < 2 ? std::pair{0, 0} : std::pair{columns, rows};
}

void TQtSurfaceSeries::Commit() {
    const auto [columns, rows] = Grid();
    if (!surface_ || columns == 0) {
        return; // the graph takes the points when it is made
    }
    std::vector<QVector3D> grid(static_cast<std::size_t>(rows * columns));
    for (int i = 0; i < rows * columns; ++i) {
        grid[static_cast<std::size_t>(i)] =
            QVector3D(static_cast<float>(GetX(i)), static_cast<float>(GetY(i)), static_cast<float>(GetZ(i)));
    }
    // The same points again (a whole map that came back unchanged) leave the graph as it is.
    if (grid != shownGrid_) {
        surface_->SetGrid(grid, columns);
        shownGrid_ = std::move(grid);
        if (DrawnChanged) {
            DrawnChanged();
        }
    }
    RepaintTexture();
}

TGraphScreen::TSurface TQtSurfaceSeries::DrawnGrid() const {
    TGraphScreen::TSurface drawn;
    if (!surface_ || !IsActive() || !Drawn || shownGrid_.empty()) {
        return drawn;
    }
    // The rows are the runs of equal depth, as the graph was handed them.
    int columns = 1;
    while (columns < static_cast<int>(shownGrid_.size()) &&
           shownGrid_[static_cast<std::size_t>(columns)].z() == shownGrid_.front().z()) {
        ++columns;
    }
    drawn.points = shownGrid_;
    drawn.columns = columns;
    return drawn;
}

void TQtSurfaceSeries::RepaintTexture() {
    if (!surface_) {
        return;
    }
    const QImage texture = PaintTexture();
    // A new texture is uploaded and drawn anew: only one that differs is handed over.
    if (!texture.isNull() && texture != shownTexture_) {
        surface_->SetTexture(texture);
        shownTexture_ = texture;
    }
}

QImage TQtSurfaceSeries::PaintTexture() const {
    const auto [columns, rows] = Grid();
    if (columns == 0) {
        return {};
    }
    const int count = GetCount();
    // The texture spans the grid's extent; each cell is painted where its corners lie.
    const double x0 = GetX(0);
    const double x1 = GetX(columns - 1);
    const double z0 = GetZ(0);
    const double z1 = GetZ((rows - 1) * columns);
    if (!(x1 > x0) || !(z1 > z0)) {
        return {};
    }
    const int width = static_cast<int>(TextureRect().width());
    const int height = static_cast<int>(TextureRect().height());
    QImage texture(width, height, QImage::Format_ARGB32);
    texture.fill(Qt::white);
    QPainter painter(&texture);
    // The palette colour of a value, over the values the series holds.
    double low = GetY(0);
    double high = GetY(0);
    for (int i = 1; i < count; ++i) {
        low = std::min(low, GetY(i));
        high = std::max(high, GetY(i));
    }
    const auto paletteColour = [&](double y) {
        const double t = high > low ? (y - low) / (high - low) : 0.0;
        const bool mid = mid_ != kColorNone;
        const QColor a = ToQColor(mid && t > 0.5 ? mid_ : start_);
        const QColor b = ToQColor(mid && t <= 0.5 ? mid_ : end_);
        const double u = mid ? (t > 0.5 ? (t - 0.5) * 2.0 : t * 2.0) : t;
        return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * u),
                                static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * u),
                                static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * u));
    };
    const auto px = [&](double x) { return (x - x0) / (x1 - x0) * width; };
    // Image rows run against the depth axis: its top is the far (largest) depth.
    const auto py = [&](double z) { return (z1 - z) / (z1 - z0) * height; };
    for (int r = 1; r < rows; ++r) {
        for (int c = 0; c + 1 < columns; ++c) {
            const int k = r * columns + c;
            const QRectF cell(QPointF(px(GetX(k)), py(GetZ(k))),
                              QPointF(px(GetX(k + 1)), py(GetZ(k - columns))));
            const TColor colour = valueColors_[static_cast<std::size_t>(k)];
            if (colour == kColorNone) {
                continue;
            }
            if (Hatch != kColorNone) {
                HatchCell(painter, cell.normalized(), ToQColor(Hatch));
            } else {
                painter.fillRect(cell.normalized(),
                                 colour == kColorAuto ? paletteColour(GetY(k)) : ToQColor(colour));
            }
        }
    }
    const auto at = [&](double x, double z) { return QPointF(px(x), py(z)); };
    if (PaintOver) {
        PaintOver(painter, at);
    }
    for (const TMapChartSeries* outline : Outlines) {
        PaintOutline(painter, *outline, at);
    }
    painter.end();
    return texture;
}

QRectF TQtSurfaceSeries::TextureRect() {
    return {0.0, 0.0, 520.0, 260.0};
}

void TQtSurfaceSeries::HatchCell(QPainter& painter, const QRectF& cell, const QColor& colour) {
    // The graph draws the texture at a third of its size in the chart's smallest place: thin
    // lines (a pattern brush's one pixel) fade into the white there. A tint and lines a few
    // pixels wide keep about half the cell in its colour at any size.
    constexpr double kSpacing = 12.0;
    constexpr double kLine = 3.0;
    painter.save();
    painter.setClipRect(cell, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    QColor tint = colour;
    tint.setAlphaF(0.35f);
    painter.fillRect(cell, tint);
    painter.setPen(QPen(colour, kLine));
    const double span = cell.width() + cell.height();
    for (double d = -cell.height(); d <= span; d += kSpacing) {
        // Both diagonals, anchored to the texture so that neighbouring cells' lines meet.
        const double from = std::floor((cell.left() + cell.top()) / kSpacing) * kSpacing + d;
        painter.drawLine(QPointF(from - cell.top(), cell.top()), QPointF(from - cell.bottom(), cell.bottom()));
        const double back = std::floor((cell.left() - cell.bottom()) / kSpacing) * kSpacing + d;
        painter.drawLine(QPointF(back + cell.top(), cell.top()), QPointF(back + cell.bottom(), cell.bottom()));
    }
    painter.restore();
}

void TQtSurfaceSeries::PaintOutline(QPainter& painter, const TMapChartSeries& outline,
                                    const std::function<QPointF(double, double)>& at) {
    const int count = outline.GetCount();
    if (!outline.IsActive() || count == 0) {
        return;
    }
    // Lines on the edge of the grid are kept whole inside the texture.
    constexpr double kPen = 5.0;
    const QRectF inside = TextureRect().adjusted(kPen / 2, kPen / 2, -kPen / 2, -kPen / 2);
    const auto place = [&](int i) {
        const QPointF p = at(outline.GetX(i), outline.GetZ(i));
        return QPointF(std::clamp(p.x(), inside.left(), inside.right()),
                       std::clamp(p.y(), inside.top(), inside.bottom()));
    };
    painter.setPen(QPen(ToQColor(outline.GetColor()), kPen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    if (count == 1) { // one cell: a small square around its point
        painter.drawRect(QRectF(place(0) - QPointF(4.0, 4.0), QSizeF(8.0, 8.0)));
        return;
    }
    QPolygonF ring;
    for (int i = 0; i < count; ++i) {
        ring << place(i);
    }
    painter.drawPolyline(ring);
}

void TQtSurfaceSeries::Clear() {
    TStoredMapSeries::Clear();
    valueColors_.clear();
}

void TQtSurfaceSeries::SetStartColor(TColor color) {
    start_ = color;
    ApplyGradient();
}
void TQtSurfaceSeries::SetMidColor(TColor color) {
    mid_ = color;
    ApplyGradient();
}
void TQtSurfaceSeries::SetEndColor(TColor color) {
    end_ = color;
    ApplyGradient();
}
TColor TQtSurfaceSeries::GetValueColor(int index) const {
    return valueColors_.at(static_cast<std::size_t>(index));
}
void TQtSurfaceSeries::SetValueColor(int index, TColor color) {
    valueColors_.at(static_cast<std::size_t>(index)) = color;
}

QLinearGradient TQtSurfaceSeries::Gradient() const {
    QLinearGradient gradient;
    gradient.setColorAt(0.0, ToQColor(start_));
    if (mid_ != kColorNone) {
        gradient.setColorAt(0.5, ToQColor(mid_));
    }
    gradient.setColorAt(1.0, ToQColor(end_));
    return gradient;
}

void TQtSurfaceSeries::ApplyGradient() {
    if (surface_) {
        surface_->SetGradient(Gradient());
    }
}
