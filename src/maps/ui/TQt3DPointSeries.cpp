/*
 * Shows the points of a series in the 3D graph, each as a text label or as a small ball. Changes
 * to the switches, the font or the graph end in a commit, which works out what each point should
 * show and compares it with the state last handed to its label or mark. Only the differences reach
 * the graph, so the stored states must match what its objects really hold.
 */
#include "TQt3DPointSeries.h"

#include "TColorQt.h"
#include "TGraphScreen.h"
#include "TQtSurfaceSeries.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

void TQt3DPointSeries::SetActive(bool active) {
    TStoredMapSeries::SetActive(active);
    Commit();
}

void TQt3DPointSeries::SetMarksVisible(bool visible) {
    TStoredMapSeries::SetMarksVisible(visible);
    Commit();
}

void TQt3DPointSeries::SetGraph(TMapGraph3D* graph) {
    // The labels and marks were made by the old graph, so they go before the pointer changes.
    // Their stored states go with them, and a new graph is handed every property afresh.
    Remove();
    graph_ = graph;
    Commit();
}

void TQt3DPointSeries::Remove() {
    shown_.clear();
}

void TQt3DPointSeries::Commit() {
    // The lines lie on the surface's texture, so they are repainted even when this series has no
    // graph.
    if (LinesOn != nullptr) {
        LinesOn->RepaintTexture();
    }
    if (graph_ == nullptr) {
        return;
    }
    if (Prepare) {
        Prepare();
    }
    // A series left out keeps what it showed, hidden; a series of fewer points lets the rest go.
    const int count = IsActive() ? GetCount() : 0;
    if (IsActive() && static_cast<int>(shown_.size()) > count) {
        shown_.resize(static_cast<std::size_t>(count));
    }
    if (static_cast<int>(shown_.size()) < count) {
        shown_.resize(static_cast<std::size_t>(count));
    }
    const QColor colour = ToQColor(GetColor());
    // The loop runs over the kept entries, not over `count`: with five entries and the series
    // switched off, `count` is 0 and all five are visited to be hidden.
    for (int i = 0; i < static_cast<int>(shown_.size()); ++i) {
        TShownPoint& point = shown_[static_cast<std::size_t>(i)];
        // The test against `count` comes first, so that neither `IsNull` nor `Shown` is asked
        // about a point beyond it.
        const bool there = i < count && !IsNull(i) && (!Shown || Shown(i));
        const QString text = there ? LabelText(i) : QString();
        if (!text.isEmpty()) {
            // A point's text stands on a box of its own, over the surface it belongs to.
            ShowLabel(point, {text, TextPosition(i), colour, true, true, font_, true});
        } else if (point.label) {
            // A copy with only the visibility changed makes `ShowLabel` issue a single call, and
            // the text and place stay known for the next showing.
            TLabelState hidden = point.text;
            hidden.visible = false;
            ShowLabel(point, hidden);
        }
        // Only points without a text are marked; the selection outline marks none (its lines do).
        const bool marked = there && text.isEmpty() && LinesOn == nullptr;
        if (marked) {
            ShowMark(point, {TextPosition(i), colour, MarkRadius(font_), true, true});
        } else if (point.mark) {
            TMarkState hidden = point.ball;
            hidden.visible = false;
            ShowMark(point, hidden);
        }
    }
}

void TQt3DPointSeries::ShowLabel(TShownPoint& point, const TLabelState& wanted) {
    // Every change of a label has the graph render again: only what differs is set.
    if (!point.label) {
        point.label = graph_->AddLabel();
        point.label->SetScale(kTextScale);
    }
    TGraphLabel3D& label = *point.label;
    TLabelState& was = point.text;
    // Until `set` is true the stored values are mere defaults, so a wanted value equal to a
    // default must still be handed over.
    if (!was.set || wanted.text != was.text) {
        label.SetText(wanted.text);
    }
    if (!was.set || wanted.colour != was.colour) {
        label.SetTextColor(wanted.colour);
    }
    if (!was.set || wanted.font != was.font) {
        label.SetFont(wanted.font);
    }
    if (!was.set || wanted.background != was.background) {
        label.SetBackground(wanted.background);
    }
    if (!was.set || wanted.position != was.position) {
        label.SetPosition(wanted.position);
    }
    if (!was.set || wanted.visible != was.visible) {
        label.SetVisible(wanted.visible);
    }
    was = wanted;
    was.set = true;
}

void TQt3DPointSeries::ShowMark(TShownPoint& point, const TMarkState& wanted) {
    if (!point.mark) {
        point.mark = graph_->AddMark();
    }
    TGraphMark3D& mark = *point.mark;
    TMarkState& was = point.ball;
    if (!was.set || wanted.colour != was.colour) {
        mark.SetColor(wanted.colour);
    }
    if (!was.set || wanted.radius != was.radius) {
        mark.SetRadius(wanted.radius);
    }
    if (!was.set || wanted.position != was.position) {
        mark.SetPosition(wanted.position);
    }
    if (!was.set || wanted.visible != was.visible) {
        mark.SetVisible(wanted.visible);
    }
    was = wanted;
    was.set = true;
}

float TQt3DPointSeries::MarkRadius(const QFont& font) {
    // The chart's layout takes its mark radius from here too, so the balls it weighs against the
    // texts are as large as those drawn.
    return 0.25f * TGraphScreen::AxisLabelSize(font);
}

std::vector<QRectF> TQt3DPointSeries::ShownTextBoxes(const TGraphScreen& screen) const {
    std::vector<QRectF> boxes;
    for (const TShownPoint& point : shown_) {
        const TLabelState& label = point.text;
        // These are the states of the last commit, not the points as they may have changed since.
        // A point that has only had a ball has no label state set and gives no box.
        if (label.set && label.visible) {
            boxes.push_back(screen.FacingPlateBox(label.position, label.text, label.font, kTextScale, false));
        }
    }
    return boxes;
}

QString TQt3DPointSeries::LabelText(int index) const {
    // A text of spaces alone trims to empty, so its point gets a ball instead of a blank plate.
    return GetMarksVisible() && MarkText ? QString::fromStdString(MarkText(index)).trimmed() : QString();
}

QVector3D TQt3DPointSeries::TextPosition(int index) const {
    return {static_cast<float>(GetX(index)), static_cast<float>(GetY(index)),
            static_cast<float>(GetZ(index))};
}

void TQt3DPointSeries::SetFont(const QFont& font) {
    // An unchanged font must not commit, since that would also run `Prepare` and could ask for a
    // new layout.
    if (font != font_) {
        font_ = font;
        Commit();
    }
}
