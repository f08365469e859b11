#pragma once

#include "TGraphScreen.h"
#include "TQt3DPointSeries.h"

#include <QFont>
#include <QQuaternion>
#include <QRectF>
#include <QString>
#include <QVector3D>

#include <utility>
#include <vector>

/// The texts of the 3D graph and the camera that shows them, worked out on a copy of what
/// the graph draws with (its set-up, the texts of its axes and the rpm labels along its depth
/// axis), without the graph: where the camera stands so that the plot and every text lie
/// within the place, which texts are shown and where each stands, all clear of each other and
/// of the surfaces nearer the camera. Each camera tried is a few matrices; the graph is given
/// the one chosen. The graph draws no text of its own: the axes' labels and titles are the
/// chart's, facing the camera beside the plot's edges, where the chart's rpm labels stand too.
class TGraphFit {
public:
    /// An rpm label: the point it belongs to (axis values) and its text (empty: none).
    struct TRpmLabel {
        QVector3D point;
        QString text;
    };
    /// What the graph draws, as the chart sets it up.
    struct TScene {
        TGraphScreen::TSetup setup;
        /// The room the texts and the plot keep within (pixels of the place).
        QRectF room;
        std::vector<QString> valueTexts;  // the value (left) axis's labels, from the bottom one up
        std::vector<QString> bottomTexts; // the bottom axis's labels, from its minimum on
        QString valueTitle, bottomTitle, depthTitle;
        std::vector<TRpmLabel> rpmLabels; // empty while they are not shown
        QFont rpmFont;
        /// The surfaces drawn: a text behind one of them is hidden in part.
        std::vector<TGraphScreen::TSurface> surfaces;
        /// The points marked by a ball (axis values), and its radius in the scene.
        std::vector<QVector3D> marks;
        float markRadius = 0.0f;
    };
    /// The camera chosen: its zoom and target, with the turn asked for.
    struct TCamera {
        float xRotation = 0.0f;
        float yRotation = 0.0f;
        float zoom = 100.0f;
        QVector3D target;
    };
    /// What a text of the graph is: which axis's label or title, or an rpm label.
    enum class TTextKind { BottomLabel, ValueLabel, BottomTitle, ValueTitle, DepthTitle, RpmLabel };
    struct TTextId {
        TTextKind kind = TTextKind::ValueLabel;
        /// Which of its kind: an axis label's place from the axis's minimum on, an rpm label's
        /// in the labels; 0 for a title.
        int index = 0;
        /// The side of the plot a value label stands on (-1 left, 1 right); 0 for the others.
        int side = 0;
        friend bool operator==(const TTextId&, const TTextId&) = default;
    };
    /// A text of the chart's at a place: where it stands in the graph's absolute coordinates
    /// (beyond the axes too), whether it reads upwards (else along the screen, facing the
    /// camera), the turn that stands it so at this camera, the screen boxes of its ink and of its
    /// whole plate (which hides what lies behind it, its clear part too), and how far in front of
    /// the camera it stands.
    struct TPlacedText {
        QVector3D absolute;
        bool upright = false;
        QQuaternion turn;
        QRectF box;
        QRectF plate;
        double depth = 0.0;
    };
    /// A text of the chart's own: what it says and is, where it stands and whether it is shown.
    struct TChartText {
        QString text;
        TTextId id;
        TPlacedText placed;
        bool shown = false;
    };
    /// The titles shown; the chart's own texts, always these, in this order: the bottom axis's
    /// labels, the value axis's labels beside the left outer edge and then the right, the
    /// bottom axis's title, the value axis's title and the depth axis's title; per rpm label the
    /// index of its place in `kRpmLabelPlaces` (-1: left out); per mark whether it is shown; and
    /// the screen boxes of every text shown, which a mark's sign keeps off.
    struct TLayout {
        bool valueTitle = true;
        bool bottomTitle = true;
        bool depthTitle = true;
        std::vector<TChartText> texts;
        std::vector<int> rpmPlaces;
        std::vector<bool> marksShown;
        std::vector<QRectF> shownBoxes;
    };
    /// A text as drawn: its screen box and what it is.
    struct TShownText {
        QRectF box;
        TTextId id;
    };

    /// The chart's texts stand this many times an axis label's size, as its rpm labels do.
    static constexpr float kChartTextScale = TQt3DPointSeries::kTextScale;
    /// An rpm label stands on its point and beside it, clear of the surface whose edge runs
    /// through the point; where that would meet another text, across the point or centred on
    /// it (nearer the surface, but still mostly clear of it); where the surface would hide it
    /// there too, on the point over the surface, on its other side. Where a surface in front hides
    /// them at their points' height (a map raised at its edge, seen from above), the labels stand
    /// all at the top of the value axis instead, beside the plot's edge at their rows: hanging
    /// from it, or across it.
    static constexpr TQt3DPointSeries::TTextPlace kRpmLabelPlaces[] = {{1.0f, true},
                                                                       {0.0f, true},
                                                                       {1.0f, false},
                                                                       {0.0f, false},
                                                                       {1.0f, true, true},
                                                                       {-1.0f, true, false, true},
                                                                       {0.0f, true, false, true}};
    /// The first of those places at the top of the value axis.
    static constexpr int kFirstTopPlace = 5;

    /// Where the camera looks before the graph is fitted into its place.
    [[nodiscard]] static QVector3D StartTarget(float yRotation);
    /// The camera turned so, at the given zoom or as much less as it takes for the plot and
    /// its axes' texts (the rpm labels at their first place) to stand within the room, moved
    /// as little as it takes into it.
    [[nodiscard]] static TCamera Fit(const TScene& scene, float xRotation, float yRotation, float zoom);
    /// The scene seen with that camera.
    [[nodiscard]] static TScene Seen(const TScene& scene, const TCamera& camera);
    /// Which texts and marks are shown at the scene's camera, each within the room, where no
    /// surface or floor nearer the camera hides it in part, clear of the texts chosen before it (a
    /// label's whole plate hides what lies behind it, its clear part too): the bottom axis's
    /// labels below the floor's front edge and the value axis's beside the left outer edge (the
    /// two ends of each first, then each other that is clear), the value axis's title beyond its
    /// labels or else beyond the right edge, the depth axis's title at the first of its places
    /// that is clear, the value axis's labels beside the right outer edge where all of them are
    /// clear, the bottom axis's title below its labels, the rpm labels each at the first place it
    /// can have, and the marks whose sign meets none of those texts.
    [[nodiscard]] static TLayout LayOut(const TScene& scene);
    /// Which of the scene's marks are shown beside texts shown at `shownBoxes` (a layout's):
    /// those whose sign meets none of them. The texts do not give way to the marks, so marks
    /// that move need only this.
    [[nodiscard]] static std::vector<bool> MarksShown(const TScene& scene,
                                                      const std::vector<QRectF>& shownBoxes);
    /// Every text the graph draws at the scene's camera with that layout (axis labels, titles
    /// and rpm labels shown), each with its screen box; texts edge-on to the camera left out.
    [[nodiscard]] static std::vector<TShownText> ShownTexts(const TScene& scene, const TLayout& layout);
    /// Where rpm label `index` stands at a `place` beside its point, in the graph's absolute
    /// coordinates, at the scene's camera.
    [[nodiscard]] static QVector3D RpmLabelBeside(const TScene& scene, std::size_t index,
                                                  TQt3DPointSeries::TTextPlace place);
    /// The pairs of shown texts that meet (each pair once, with a little room around each text).
    [[nodiscard]] static std::vector<std::pair<TTextId, TTextId>>
    Overlaps(const std::vector<TShownText>& texts);

    /// Where to show texts standing in order along one line, each with the screen boxes of
    /// the places it may take, best first: the index of the place each takes, -1 for a text
    /// left out. No text meets an obstacle or another shown text. The two texts farthest
    /// apart along the line that can both be shown come first, then each other text in order
    /// at the first of its places that is clear. Where `plates` gives the box of each place's
    /// whole plate too (it hides the obstacles behind it), no plate lies on an obstacle either.
    [[nodiscard]] static std::vector<int> ChooseClear(const std::vector<std::vector<QRectF>>& places,
                                                      const std::vector<QRectF>& obstacles,
                                                      const std::vector<std::vector<QRectF>>& plates = {});

private:
    /// Whether a point lies below a surface drawn at its depth: a text standing there over the
    /// plot would stand under the surface.
    [[nodiscard]] static bool UnderASurface(const TScene& scene, const QVector3D& point);
    [[nodiscard]] static QVector3D RpmLabelPoint(const TScene& scene, std::size_t index,
                                                 TQt3DPointSeries::TTextPlace place);
    /// The screen box of rpm label `index` at `place`; empty for one without text or whose
    /// place lies outside the value axis (the graph leaves it out).
    [[nodiscard]] static QRectF RpmLabelBox(const TScene& scene, const TGraphScreen& screen,
                                            std::size_t index, TQt3DPointSeries::TTextPlace place,
                                            bool wholePlate = false);
    /// The place of the depth axis's title reading upwards beyond the rpm labels, where the fit
    /// keeps room for it.
    [[nodiscard]] static TPlacedText UprightDepthTitle(const TScene& scene, const TGraphScreen& screen);
    /// The places the depth axis's title may take, best first.
    [[nodiscard]] static std::vector<TPlacedText> DepthTitlePlaces(const TScene& scene,
                                                                   const TGraphScreen& screen);
    /// The places the bottom axis's labels may take by the floor's nearer edge, best first per
    /// label, and its title below them.
    [[nodiscard]] static std::vector<std::vector<TPlacedText>> BottomLabels(const TScene& scene,
                                                                            const TGraphScreen& screen);
    [[nodiscard]] static TPlacedText BottomTitle(const TScene& scene, const TGraphScreen& screen,
                                                 const std::vector<std::vector<TPlacedText>>& labels);
    /// The box around the plot and every text at the scene's camera.
    [[nodiscard]] static QRectF DrawnBox(const TScene& scene, const TGraphScreen& screen);
};
