#pragma once

#include <QFont>
#include <QMatrix4x4>
#include <QQuaternion>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector3D>

#include <array>
#include <optional>
#include <vector>

/// Where the 3D graph (Q3DSurface) draws its texts on the screen, worked out the way the graph
/// works out a render: its box scaled by the aspect ratios, the camera turned, zoomed and fitted
/// to the place, and the 45-degree lens (or the flat projection). The graph does not tell where
/// it drew a text, and rendering to find out costs more than a frame: these few matrices cost
/// next to nothing.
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
        QFont font; // the theme's font, in which the axes write their labels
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
    /// The plot's floor as this screen shows it: it hides what lies behind it too.
    [[nodiscard]] TSeenSurface SeeFloor() const;
    [[nodiscard]] bool Covers(const TSeenSurface& surface, const QRectF& box, double depth) const;
    /// The screen box of the ink of a text the graph shows as a custom label at `at` (axis
    /// values), turned to face the camera, at `scale` times the size of an axis label in `font`.
    [[nodiscard]] QRectF FacingLabelBox(const QVector3D& at, const QString& text, const QFont& font,
                                        float scale) const;
    /// The same for such a text standing beside `at` on its right (or `left`), a little apart
    /// from it.
    [[nodiscard]] QRectF FacingLabelBoxBeside(const QVector3D& at, const QString& text, const QFont& font,
                                              float scale, bool left = false) const;
    /// The screen box of the whole plate of such a label (centred on `at`, or beside it): it
    /// hides what lies behind it, its clear part too.
    [[nodiscard]] QRectF FacingPlateBox(const QVector3D& at, const QString& text, const QFont& font,
                                        float scale, bool beside, bool left = false) const;
    /// Where such a label stands so, in the graph's absolute coordinates (-1 to 1 across each
    /// axis's range): it may stand beyond the axes, as the text beside an edge point does.
    [[nodiscard]] QVector3D AbsoluteBeside(const QVector3D& at, const QString& text, const QFont& font,
                                           float scale, bool left = false) const;
    /// The screen boxes of the ink of the bottom axis's labels, `texts` from its minimum on,
    /// along the floor's front edge.
    [[nodiscard]] std::vector<QRectF> BottomLabelBoxes(const std::vector<QString>& texts) const;

    /// A text the chart writes on the graph itself, as a custom label: where it stands in the
    /// graph's absolute coordinates (beyond the axes too), whether it reads upwards (else along
    /// the screen, facing the camera), the turn that stands it so at this camera, the screen
    /// boxes of its ink and of its whole plate (which hides what lies behind it, its clear part
    /// too), and how far in front of the camera it stands.
    /// The chart's own texts stand this many times an axis label's size, as its rpm labels do.
    static constexpr float kChartTextScale = 0.8f;
    struct TPlacedText {
        QVector3D absolute;
        bool upright = false;
        QQuaternion turn;
        QRectF box;
        QRectF plate;
        double depth = 0.0;
    };
    /// A vertical edge of the plot's box, at the corner of the signs `x` and `z` (each -1 or 1),
    /// and the side of it on the screen that lies away from the plot (-1 left, 1 right).
    struct TEdge {
        int x = 1;
        int z = 1;
        int side = 1;
    };
    /// The two vertical edges of the plot's box that stand outermost on the screen, the left one
    /// first: nothing of the plot lies beyond them, and the value axis's labels stand there.
    [[nodiscard]] std::array<TEdge, 2> OuterEdges() const;
    /// The value axis's labels, `texts` from the bottom one up, each at its height beside the
    /// edge, away from the plot, in the size of an axis label; the one nearest the floor lifted
    /// clear of it.
    [[nodiscard]] std::vector<TPlacedText> ValueLabels(const std::vector<QString>& texts,
                                                       const TEdge& edge) const;
    /// The value axis's title reading upwards at half the plot's height, beyond the outermost of
    /// the `labels` standing beside the edge.
    [[nodiscard]] TPlacedText ValueTitle(const QString& title, const std::vector<TPlacedText>& labels,
                                         const TEdge& edge) const;
    /// The depth axis's title beside the floor's side edge of the sign `x` (-1 or 1), at the depth
    /// `z` (absolute: -1 the front, 1 the back), away from the plot, or centred `below` it; or,
    /// where it is to stand `beyond` a screen x (what stands beside the edge), reading upwards
    /// beyond it.
    [[nodiscard]] TPlacedText DepthTitle(const QString& title, int x, float z, bool below = false,
                                         std::optional<double> beyond = std::nullopt) const;

    /// The screen box of the bottom axis's title, lying on the floor beyond that axis's labels
    /// `bottomTexts`.
    [[nodiscard]] QRectF BottomTitleBox(const QString& title, const std::vector<QString>& bottomTexts) const;
    /// The screen box of the plot with its walls and floor.
    [[nodiscard]] QRectF PlotBox() const;
    /// How far, in axis values of each axis, the camera's target is to move for the picture to
    /// move by `shift` pixels on the screen.
    [[nodiscard]] QVector3D TargetShiftFor(const QPointF& shift) const;

    /// Half the height, in axis values of a value axis from `min` to `max`, of a custom label in
    /// `font` at `scale` times an axis label's size, on a graph of that aspect ratio.
    [[nodiscard]] static double LabelHalfHeight(const QFont& font, float scale, double aspectRatio,
                                                double min, double max);

    /// Where to show texts standing in order along one line, each with the screen boxes of
    /// the places it may take, best first: the index of the place each takes, -1 for a text
    /// left out. No text meets an obstacle or another shown text. The two texts farthest
    /// apart along the line that can both be shown come first, then each other text in order
    /// at the first of its places that is clear. Where `plates` gives the box of each place's
    /// whole plate too (it hides the obstacles behind it, drawn after it), no plate lies on an
    /// obstacle either.
    [[nodiscard]] static std::vector<int> ChooseClear(const std::vector<std::vector<QRectF>>& places,
                                                      const std::vector<QRectF>& obstacles,
                                                      const std::vector<std::vector<QRectF>>& plates = {});

private:
    [[nodiscard]] QVector3D Scene(const QVector3D& value) const;
    [[nodiscard]] QPointF Project(const QVector3D& scene) const;
    /// A place or shift in the scene in the graph's absolute coordinates.
    [[nodiscard]] QVector3D Absolute(const QVector3D& scene) const;
    /// Points given in the scene, `columns` a row, as this screen shows them.
    [[nodiscard]] TSeenSurface SeeInScene(const std::vector<QVector3D>& scene, int columns) const;
    /// A text of the chart's reading upwards, facing the camera, at the height of `at` (scene
    /// units) beyond the screen x `outermost` on the `side` (-1 left, 1 right).
    [[nodiscard]] TPlacedText UprightBeyond(const QString& title, const QVector3D& at, int side,
                                            double outermost) const;
    /// A text of the chart's beside `at` (scene units) on the `side` (-1 left, 1 right), facing
    /// the camera, a third of its height apart.
    [[nodiscard]] TPlacedText PlacedBeside(const QVector3D& at, const QString& text, int side) const;
    /// A text of the chart's standing at `center` (scene units), facing the camera, turned on
    /// to read upwards where `upright`.
    [[nodiscard]] TPlacedText Placed(const QVector3D& center, const QString& text, bool upright) const;
    /// The screen box of a text's ink, the text standing on a plate turned by `turn` about
    /// `at` (scene units) and shifted on the plate by `shift` of its own half width and height.
    [[nodiscard]] QRectF TextBox(const QVector3D& at, const QQuaternion& turn, QPointF shift,
                                 const QString& text, const QFont& font, float scale,
                                 bool wholePlate = false) const;

    QSizeF place_;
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
    bool xFlipped_ = false;
    bool yFlipped_ = false;
    bool zFlipped_ = false;
    TRange x_, y_, z_;
    QFont font_;
    QQuaternion facing_;
};
