#pragma once

#include "TGraphScreen.h"

#include <QFont>
#include <QQuaternion>
#include <QRectF>
#include <QString>
#include <QVector3D>

#include <utility>
#include <vector>

/// Lays out the 3D graph's texts, and fits the camera that shows them into the chart's place: the
/// one object that decides where every text of the graph stands. The graph draws no text of its
/// own: the axes' labels and titles and the rpm labels along the depth axis are the chart's, each
/// axis's numbers in a column of their own beside an edge of the plot's box, facing the camera,
/// on the side away from the plot, where nothing of the plot is drawn behind them.
///
/// The chart asks it for a camera and tells it what changed; before the graph is next drawn it
/// hands over a copy of what the graph draws with (the scene) and shows what comes back: the
/// camera fitted into the place, and the place of every text. Only what is due is worked out: a
/// turned camera or a resized place is fitted once and every text laid out once for everything
/// that came with it, a moved point has only the marks weighed again, and nothing due costs
/// nothing. All of it is worked out on the copy, a few matrices a camera, without the graph.
class TGraphFit {
public:
    /// An rpm label: the row it tells (rpm) and its text (empty: none).
    struct TRpmLabel {
        double rpm = 0.0;
        QString text;
    };
    /// The points one series marks by a ball (axis values): weighed again on their own when they
    /// move, as the series `owner` says.
    struct TMarks {
        const void* owner = nullptr;
        std::vector<QVector3D> points;
    };
    /// Which of a series' marked points are shown.
    struct TMarksShown {
        const void* owner = nullptr;
        std::vector<bool> shown;
    };
    /// What the graph draws, as the chart sets it up.
    struct TScene {
        /// The graph's set-up; its camera is the layout's own (the one it fitted).
        TGraphScreen::TSetup setup;
        /// The room the texts and the plot keep within (pixels of the place).
        QRectF room;
        std::vector<QString> valueTexts;  // the value (left) axis's labels, from the bottom one up
        std::vector<QString> bottomTexts; // the bottom axis's labels, from its minimum on
        QString valueTitle, bottomTitle, depthTitle;
        std::vector<TRpmLabel> rpmLabels; // empty while they are not shown
        /// The surfaces drawn: no text stands over one.
        std::vector<TGraphScreen::TSurface> surfaces;
        /// The points marked by a ball (axis values), series by series, and the ball's radius in
        /// the scene.
        std::vector<TMarks> marks;
        float markRadius = 0.0f;
    };
    /// The camera chosen: its zoom and target, with the turn asked for.
    struct TCamera {
        float xRotation = 0.0f;
        float yRotation = 0.0f;
        float zoom = 100.0f;
        QVector3D target;
    };
    /// Which family a text of the graph is of, in the order the families are placed.
    enum class TTextKind { RpmLabel, BottomLabel, ValueLabel, BottomTitle, DepthTitle, ValueTitle };
    struct TTextId {
        TTextKind kind = TTextKind::ValueLabel;
        /// Which of its family: a label's place from its axis's minimum on; 0 for a title.
        int index = 0;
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
    /// A text of the chart's: what it says and is, where it stands and whether it is shown.
    struct TChartText {
        QString text;
        TTextId id;
        TPlacedText placed;
        bool shown = false;
    };
    /// What the chart shows: the camera; the texts, family after family in the order the steps
    /// place them (the rpm labels, the bottom axis's labels, the value axis's labels, and the
    /// titles of the bottom, depth and value axes), each whether it is shown; and per series of
    /// the scene's marks which of them are shown.
    struct TLayout {
        TCamera camera;
        std::vector<TChartText> texts;
        std::vector<TMarksShown> marks;
        /// The shown text of that family and index; null for none.
        [[nodiscard]] const TChartText* Find(const TTextId& id) const;
    };
    /// A text as drawn: its screen box and what it is.
    struct TShownText {
        QRectF box;
        TTextId id;
    };

    /// The chart's texts stand this many times an axis label's size.
    static constexpr float kChartTextScale = 0.8f;

    /// The camera the chart asks for (the graph's turns, and its zoom before the fit): fitted into
    /// the place, and every text laid out anew, before the graph is next drawn.
    void AskCamera(float xRotation, float yRotation, float zoom);
    /// Something the texts stand by changed (a surface, a text): every text is laid out anew before
    /// the graph is next drawn, at the camera fitted last. (A change of the place, the font or an
    /// axis asks for the camera again: the plot and its texts take other room.)
    void TextsChanged();
    /// The marks of the series `owner` moved alone: they are weighed anew against the texts as
    /// they stand. The texts do not give way to the marks.
    void MarksMoved(const void* owner);
    enum class TDue { Nothing, Marks, Texts };
    /// What the next layout is to work out: for marks alone the scene needs only its set-up and
    /// its marks.
    [[nodiscard]] TDue Due() const;
    /// Works out what is due on what the graph draws now, at the layout's own camera, and returns
    /// what the chart is to show; with nothing due, what it showed last.
    const TLayout& LayOut(const TScene& scene);
    [[nodiscard]] const TLayout& Shown() const { return shown_; }
    /// How often the texts were laid out so far (marks weighed alone count for nothing).
    [[nodiscard]] int GetLayoutCount() const { return layouts_; }
    /// The graph went, with what it showed: the next one is fitted and laid out whole.
    void Forget();

    /// Where the camera looks before the graph is fitted into its place.
    [[nodiscard]] static QVector3D StartTarget(float yRotation);
    /// The camera turned so, at the given zoom or as much less as it takes for the plot and its
    /// texts to stand within the room, moved as little as it takes into it.
    [[nodiscard]] static TCamera Fit(const TScene& scene, float xRotation, float yRotation, float zoom);
    /// The scene seen with that camera.
    [[nodiscard]] static TScene Seen(const TScene& scene, const TCamera& camera);
    /// Which of a series' marks are shown at the scene's camera beside the plates of the texts
    /// shown: those whose ball meets none of them.
    [[nodiscard]] static TMarksShown MarksShown(const TScene& scene, const TMarks& marks,
                                                const std::vector<QRectF>& plates);
    /// Every text a layout shows, with its screen box; texts edge-on to the camera left out.
    [[nodiscard]] static std::vector<TShownText> ShownTexts(const TLayout& layout);
    /// The pairs of shown texts that meet (each pair once, with a little room around each text).
    [[nodiscard]] static std::vector<std::pair<TTextId, TTextId>>
    Overlaps(const std::vector<TShownText>& texts);
    /// Where to show texts standing in order along one line, each with the screen boxes of the
    /// places it may take, best first: the index of the place each takes, -1 for a text left out.
    /// No text meets an obstacle or another shown text. The two texts farthest apart along the
    /// line that can both be shown come first, then each other text in order at the first of its
    /// places that is clear. Where `plates` gives the box of each place's whole plate too (it hides
    /// the obstacles behind it), no plate lies on an obstacle either.
    [[nodiscard]] static std::vector<int> ChooseClear(const std::vector<std::vector<QRectF>>& places,
                                                      const std::vector<QRectF>& obstacles,
                                                      const std::vector<std::vector<QRectF>>& plates = {});

private:
    TCamera asked_;
    bool fitDue_ = true;
    bool textsDue_ = true;
    std::vector<const void*> marksDue_;
    TLayout shown_;
    // The plates of the texts shown, which the marks keep off until the texts are laid out again.
    std::vector<QRectF> shownPlates_;
    int layouts_ = 0;
};
