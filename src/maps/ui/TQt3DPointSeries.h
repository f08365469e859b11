#pragma once

#include "TGraphScreen.h"
#include "TMapChart.h"
#include "TMapGraph3D.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QVector3D>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TQtSurfaceSeries;

/// A point series of the 3D look: each point is shown at its place in the graph by a label of
/// its mark text when marks are visible and a text is given, else by a small ball, its mark.
/// What a series once showed is kept, hidden, while it is not shown: a view shown again takes it
/// up, and the graph makes nothing anew for it.
class TQt3DPointSeries final : public TStoredMapSeries {
public:
    void SetActive(bool active) override;
    void SetMarksVisible(bool visible) override;
    void Commit() override;
    /// The graph the labels go to (null: none shown).
    void SetGraph(TMapGraph3D* graph);
    void SetMarkTextSource(std::function<std::string(int index)> source) override {
        MarkText = std::move(source);
    }
    /// The mark text of point i; empty for none.
    std::function<std::string(int index)> MarkText;
    /// Where set, the points are joined by lines drawn on that surface (which repaints with
    /// every commit), and only the points with a mark text get a label.
    TQtSurfaceSeries* LinesOn = nullptr;
    /// False: the texts stand without a box behind them.
    bool TextBackground = true;
    /// Where a text stands about its point: `rise` of its own half heights above it (1 stands
    /// it on the point, so that a surface at the point's height does not hide its lower half;
    /// 0 centres it across the point), and beside the point on its right (or `left`) or, as
    /// the graph places a label, centred on it. The graph has no other alignment, and a label's
    /// whole plate hides what lies behind it, its clear part too: a text beside its point is
    /// not led by spaces but stands there, where `Beside` tells.
    /// Where `top`, the text stands at the top of the value axis instead of at its point's height
    /// (over whatever the graph draws beside the point).
    struct TTextPlace {
        float rise = 0.0f;
        bool beside = false;
        bool left = false;
        bool top = false;
    };
    /// Where set, where the text of point `index` stands; without it, centred on the point.
    std::function<TTextPlace(int index)> Place;
    /// Where set, where in the graph's absolute coordinates the text of point `index` stands
    /// at a place beside it (it depends on the camera: whoever turns it commits anew).
    std::function<QVector3D(int index)> Beside;
    /// The font of the texts and signs; the chart sets it with the axis labels'.
    void SetFont(const QFont& font);

    /// Where set, only the points it answers true for are shown.
    std::function<bool(int index)> Shown;
    /// Where set, called at the start of every commit to a graph, before `Shown` and `Place`
    /// are asked: they may work out their answers from the points as they now are.
    std::function<void()> Prepare;
    /// A text stands this many times an axis label's size.
    static constexpr float kTextScale = 0.8f;
    /// The radius of a point's mark in the graph's scene, for the texts' font: an eighth of the
    /// height of an axis label's plate, so that neighbouring points stay apart.
    [[nodiscard]] static float MarkRadius(const QFont& font);
    [[nodiscard]] const QFont& GetFont() const { return font_; }
    /// What the label of point `index` shows: its mark text as the graph is handed it, wherever
    /// it stands (a label's plate is as wide as its text: no spaces widen the part that hides;
    /// empty for none: the point's mark is shown).
    [[nodiscard]] QString LabelText(int index) const;
    /// Where the label of point `index` stands in the graph (axis values) at `place`; a mark
    /// stands on its point.
    [[nodiscard]] QVector3D TextPosition(int index, TTextPlace place) const;
    /// The screen boxes of the whole plates of the texts shown at their points; a text standing
    /// beside its point, where the chart's layout puts it, is left out.
    [[nodiscard]] std::vector<QRectF> ShownTextBoxes(const TGraphScreen& screen) const;
    /// Where a text of a point stands at `place` (axis values), on a graph of that aspect
    /// ratio and value axis.
    [[nodiscard]] static QVector3D PlacedPosition(const QVector3D& point, const QFont& font, TTextPlace place,
                                                  double aspectRatio, double valueMin, double valueMax);

private:
    void Remove();
    /// What a label of the graph shows now: a commit changes only what differs.
    struct TLabelState {
        QString text;
        QVector3D position;
        QColor colour;
        bool visible = false;
        bool background = false;
        bool absolute = false;
        QFont font;
        bool set = false; // everything above has been handed to the label once
    };
    /// The same for a mark.
    struct TMarkState {
        QVector3D position;
        QColor colour;
        float radius = 0.0f;
        bool visible = false;
        bool set = false;
    };
    /// A point as the graph shows it: by its label or its mark, each made when first needed.
    struct TShownPoint {
        std::unique_ptr<TGraphLabel3D> label;
        TLabelState text;
        std::unique_ptr<TGraphMark3D> mark;
        TMarkState sign;
    };
    void ShowLabel(TShownPoint& point, const TLabelState& wanted);
    void ShowMark(TShownPoint& point, const TMarkState& wanted);
    TMapGraph3D* graph_ = nullptr;
    std::vector<TShownPoint> shown_;
    QFont font_{QStringLiteral("Sans"), 30};
};
