#pragma once

#include "TGraphScreen.h"
#include "TQt3DPointSeries.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <QVector3D>

#include <vector>

/// The texts of the 3D graph and the camera that shows them, worked out on a copy of what
/// the graph draws with (its set-up, the texts of its axes and the rpm labels along its depth
/// axis), without the graph: where the camera stands so that the plot and every text lie
/// within the place, which texts are shown and where each stands, all clear of each other and
/// of the surfaces nearer the camera. Each camera tried is a few matrices; the graph is given
/// the one chosen. The graph writes the bottom axis's labels and title itself, flat on its
/// floor; the value axis's labels and title and the depth axis's title are the chart's own,
/// facing the camera beside the plot's outer edges, where the chart's rpm labels stand too.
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
        /// The points marked by a sign (axis values), in the rpm labels' font.
        std::vector<QVector3D> marks;
        QString markSign;
    };
    /// The camera chosen: its zoom and target, with the turn asked for.
    struct TCamera {
        float xRotation = 0.0f;
        float yRotation = 0.0f;
        float zoom = 100.0f;
        QVector3D target;
    };
    /// A text of the chart's own: what it says, what it is (for telling which two meet), where
    /// it stands and whether it is shown.
    enum class TChartTextKind { ValueLabel, ValueTitle, DepthTitle };
    struct TChartText {
        QString text;
        QString what;
        TGraphScreen::TPlacedText placed;
        bool shown = false;
        TChartTextKind kind = TChartTextKind::ValueLabel;
    };
    /// The titles shown; the chart's own texts, always these, in this order: the value axis's
    /// labels beside the left outer edge and then the right, the value axis's title and the
    /// depth axis's title; per rpm label the index of its place in `kRpmLabelPlaces` (-1: left
    /// out); and per mark whether it is shown.
    struct TLayout {
        bool valueTitle = true;
        bool bottomTitle = true;
        bool depthTitle = true;
        std::vector<TChartText> texts;
        std::vector<int> rpmPlaces;
        std::vector<bool> marksShown;
    };
    /// A text as drawn: its screen box and what it is (for telling which two meet).
    struct TShownText {
        QRectF box;
        QString what;
    };

    /// An rpm label stands on its point and beside it, clear of the surface whose edge runs
    /// through the point; where that would meet another text, across the point or centred on
    /// it (nearer the surface, but still mostly clear of it); where the surface would hide it
    /// there too, on the point over the surface, on its other side.
    static constexpr TQt3DPointSeries::TTextPlace kRpmLabelPlaces[] = {
        {1.0f, true}, {0.0f, true}, {1.0f, false}, {0.0f, false}, {1.0f, true, true}};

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
    /// label's whole plate hides what lies behind it, its clear part too): the value axis's
    /// labels beside the left outer edge (the two ends first, then each other that is clear),
    /// its title beyond them or else beyond the right edge, the depth axis's title at the first
    /// of its places that is clear, the value axis's labels beside the right outer edge where
    /// all of them are clear, the bottom axis's title, the rpm labels each at the first place
    /// it can have, and the marks whose sign meets none of those texts.
    [[nodiscard]] static TLayout LayOut(const TScene& scene);
    /// Every text the graph draws at the scene's camera with that layout (axis labels, titles
    /// and rpm labels shown), each with its screen box; texts edge-on to the camera left out.
    [[nodiscard]] static std::vector<TShownText> ShownTexts(const TScene& scene, const TLayout& layout);
    /// Where rpm label `index` stands at a `place` beside its point, in the graph's absolute
    /// coordinates, at the scene's camera.
    [[nodiscard]] static QVector3D RpmLabelBeside(const TScene& scene, std::size_t index,
                                                  TQt3DPointSeries::TTextPlace place);
    /// The pairs of shown texts that meet (each pair once, with a little room around each
    /// text); the graph's own bottom axis labels and title are not weighed against each other.
    [[nodiscard]] static std::vector<std::pair<QString, QString>>
    Overlaps(const std::vector<TShownText>& texts);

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
    [[nodiscard]] static TGraphScreen::TPlacedText UprightDepthTitle(const TScene& scene,
                                                                     const TGraphScreen& screen);
    /// The places the depth axis's title may take, best first.
    [[nodiscard]] static std::vector<TGraphScreen::TPlacedText> DepthTitlePlaces(const TScene& scene,
                                                                                 const TGraphScreen& screen);
    /// The box around the plot and every text at the scene's camera.
    [[nodiscard]] static QRectF DrawnBox(const TScene& scene, const TGraphScreen& screen);
};
