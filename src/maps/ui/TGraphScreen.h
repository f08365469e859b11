#pragma once

#include <QFont>
#include <QMatrix4x4>
#include <QQuaternion>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector3D>

#include <vector>

/// Where the 3D graph (Q3DSurface) draws its points and texts on the screen, worked out the way
/// the graph works out a render: its box scaled by the aspect ratios, the camera turned, zoomed
/// and fitted to the place, and the 45-degree lens (or the flat projection). The graph does not
/// tell where it drew a text, and rendering to find out costs more than a frame: these few
/// matrices cost next to nothing. Where the chart's texts are to stand is the camera fit's
/// (TGraphFit); this says where a text standing somewhere is seen.
class TGraphScreen {
public:
    struct TRange {
        double min = 0.0;
        double max = 1.0;
    };
    /// What the graph draws with, as its properties hold it.
    struct TSetup {
        QSizeF place;                       // the graph's size on the screen, pixels
        double aspectRatio = 2.0;           // Q3DSurface::aspectRatio
        double horizontalAspectRatio = 0.0; // Q3DSurface::horizontalAspectRatio
        double margin = -1.0;               // QAbstract3DGraph::margin; negative: the graph's own
        bool ortho = false;
        // The camera: Q3DCamera's rotations (degrees), zoom level and target.
        double xRotation = 0.0;
        double yRotation = 0.0;
        double zoomLevel = 100.0;
        QVector3D target;
        TRange x, y, z;
        QFont font; // the theme's font, after which the chart's texts are sized
    };
    /// A surface the graph draws: its points (axis values) in rows of equal depth, `columns`
    /// points a row.
    struct TSurface {
        std::vector<QVector3D> points;
        int columns = 0;
    };
    explicit TGraphScreen(const TSetup& setup);

    /// The screen point of a place given in axis values.
    [[nodiscard]] QPointF Screen(const QVector3D& value) const;
    /// How far in front of the camera a place given in axis values lies (scene units).
    [[nodiscard]] double Depth(const QVector3D& value) const;
    /// A place given in axis values in the graph's scene (scene units).
    [[nodiscard]] QVector3D Scene(const QVector3D& value) const;
    /// The screen point of a place in the scene, and how far in front of the camera it lies.
    [[nodiscard]] QPointF ScreenOfScene(const QVector3D& scene) const;
    [[nodiscard]] double DepthOfScene(const QVector3D& scene) const;
    /// A place or shift in the scene in the graph's absolute coordinates (-1 to 1 across each
    /// axis's range), in which a label may stand beyond the axes.
    [[nodiscard]] QVector3D Absolute(const QVector3D& scene) const;
    /// Half the extent of the axes in the scene (each spans this much each way from the middle),
    /// and of the plot's box with its walls and floor, which stand a margin beyond them.
    [[nodiscard]] QVector3D HalfAxes() const;
    [[nodiscard]] QVector3D HalfBox() const;
    /// The height of the plot's floor in the scene (the graph draws it at the bottom unless it
    /// is seen from below).
    [[nodiscard]] float FloorHeight() const;
    /// The camera's right and up directions in the scene, and the turn that has a label face it.
    [[nodiscard]] const QVector3D& Right() const { return right_; }
    [[nodiscard]] const QVector3D& Up() const { return up_; }
    [[nodiscard]] const QQuaternion& Facing() const { return facing_; }
    /// The theme's font.
    [[nodiscard]] const QFont& Font() const { return font_; }

    /// Whether the surface, where it lies nearer the camera than `depth`, is drawn over any part
    /// of `box`: a text standing there behind it is hidden in part.
    [[nodiscard]] bool Covers(const TSurface& surface, const QRectF& box, double depth) const;
    /// A surface as this screen shows it: each point's place on the screen and its depth, and
    /// the box around them. Seen once, it is weighed against many texts.
    struct TSeenSurface {
        std::vector<QPointF> screen;
        std::vector<double> depths;
        int columns = 0;
        QRectF bounds;
    };
    [[nodiscard]] TSeenSurface See(const TSurface& surface) const;
    /// The plot's floor, and the two walls the graph draws behind the plot (those farther from the
    /// camera), as this screen shows them: they hide what lies behind them too.
    [[nodiscard]] TSeenSurface SeeFloor() const;
    [[nodiscard]] std::vector<TSeenSurface> SeeWalls() const;
    [[nodiscard]] bool Covers(const TSeenSurface& surface, const QRectF& box, double depth) const;

    /// An axis label's size in scene units, as the graph works it out from its font: half the
    /// height of its plate.
    [[nodiscard]] static float AxisLabelSize(const QFont& font);
    /// Half the width and height of the plate of a custom label of `text` in `font` at `scale`
    /// times an axis label's size, in scene units (empty for a text of nothing but spaces).
    [[nodiscard]] static QSizeF PlateHalfSize(const QString& text, const QFont& font, float scale);
    /// The screen box of the ink of such a label, its plate turned by `turn` about `at` (scene
    /// units) and shifted on the plate by `shift` of its own half width and height; of the whole
    /// plate (which hides what lies behind it, its clear part too) where `wholePlate`.
    [[nodiscard]] QRectF TextBox(const QVector3D& at, const QQuaternion& turn, QPointF shift,
                                 const QString& text, const QFont& font, float scale,
                                 bool wholePlate = false) const;
    /// The screen box of the ink of a text the graph shows as a custom label at `at` (axis
    /// values), turned to face the camera, at `scale` times the size of an axis label in `font`.
    [[nodiscard]] QRectF FacingLabelBox(const QVector3D& at, const QString& text, const QFont& font,
                                        float scale) const;
    /// The same for such a text standing beside `at` on its right (or `left`), a little apart
    /// from it.
    [[nodiscard]] QRectF FacingLabelBoxBeside(const QVector3D& at, const QString& text, const QFont& font,
                                              float scale, bool left = false) const;
    /// The screen box of the whole plate of such a label (centred on `at`, or beside it).
    [[nodiscard]] QRectF FacingPlateBox(const QVector3D& at, const QString& text, const QFont& font,
                                        float scale, bool beside, bool left = false) const;
    /// The same for a plate of that half size (scene units) centred on `at`: for many plates of one
    /// text, measured once.
    [[nodiscard]] QRectF FacingPlateBox(const QVector3D& at, const QSizeF& plateHalfSize) const;
    /// Where such a label stands beside `at`, in the graph's absolute coordinates: it may stand
    /// beyond the axes, as the text beside an edge point does.
    [[nodiscard]] QVector3D AbsoluteBeside(const QVector3D& at, const QString& text, const QFont& font,
                                           float scale, bool left = false) const;
    /// How far, in scene units, a text facing the camera stands from the point it is beside: its
    /// plate's near edge a third of its height away.
    [[nodiscard]] static float BesideShift(const QSizeF& plateHalfSize);

    /// The screen box of the plot with its walls and floor.
    [[nodiscard]] QRectF PlotBox() const;
    /// How far, in axis values of each axis, the camera's target is to move for the picture to
    /// move by `shift` pixels on the screen.
    [[nodiscard]] QVector3D TargetShiftFor(const QPointF& shift) const;

    /// Half the height, in axis values of a value axis from `min` to `max`, of a custom label in
    /// `font` at `scale` times an axis label's size, on a graph of that aspect ratio.
    [[nodiscard]] static double LabelHalfHeight(const QFont& font, float scale, double aspectRatio,
                                                double min, double max);

private:
    /// The screen box of the ink of a custom label facing the camera at `at` (axis values),
    /// centred on it or `beside` it (`left` of it); of its whole plate where `wholePlate`.
    [[nodiscard]] QRectF FacingBox(const QVector3D& at, const QString& text, const QFont& font, float scale,
                                   bool beside, bool left, bool wholePlate) const;
    /// The screen box of a plate of that half size turned by `turn` about `at` (scene units) and
    /// shifted on it by `shift` of its half size: of the part `ink` of it (-1 to 1 across and up).
    [[nodiscard]] QRectF PlateBox(const QVector3D& at, const QQuaternion& turn, QPointF shift,
                                  float halfWidth, float halfHeight, const QRectF& ink) const;
    /// Points given in the scene, `columns` a row, as this screen shows them.
    [[nodiscard]] TSeenSurface SeeInScene(const std::vector<QVector3D>& scene, int columns) const;

    QSizeF place_;
    bool ortho_ = false;
    QMatrix4x4 toClip_;
    QMatrix4x4 view_;
    // The camera's right and up directions in the scene, and how many pixels one scene unit at
    // the target covers on the screen.
    QVector3D right_;
    QVector3D up_;
    float pixelsPerUnit_ = 1.0f;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float scaleZ_ = 1.0f;
    float margin_ = 0.1f;
    bool yFlipped_ = false;
    TRange x_, y_, z_;
    QFont font_;
    QQuaternion facing_;
};
