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
    /// The font of the texts, after which the marks are sized too; the chart sets it with the axis
    /// labels'.
    void SetFont(const QFont& font);

    /// Where set, only the points it answers true for are shown.
    std::function<bool(int index)> Shown;
    /// Where set, called at the start of every commit to a graph, before `Shown` is asked: it may
    /// work out its answers from the points as they now are.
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
    /// Where point `index` stands in the graph (axis values): its label is centred there, and its
    /// mark too.
    [[nodiscard]] QVector3D TextPosition(int index) const;
    /// The screen boxes of the whole plates of the texts shown.
    [[nodiscard]] std::vector<QRectF> ShownTextBoxes(const TGraphScreen& screen) const;

private:
    void Remove();
    /// What a label of the graph shows now: a commit changes only what differs.
    struct TLabelState {
        QString text;
        QVector3D position;
        QColor colour;
        bool visible = false;
        bool background = false;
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
        TMarkState ball;
    };
    void ShowLabel(TShownPoint& point, const TLabelState& wanted);
    void ShowMark(TShownPoint& point, const TMarkState& wanted);
    TMapGraph3D* graph_ = nullptr;
    std::vector<TShownPoint> shown_;
    QFont font_{QStringLiteral("Sans"), 30};
};
