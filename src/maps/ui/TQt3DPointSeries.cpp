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
    Remove();
    graph_ = graph;
    Commit();
}

void TQt3DPointSeries::Remove() {
    labels_.clear();
    shown_.clear();
}

void TQt3DPointSeries::Commit() {
    if (LinesOn != nullptr) {
        LinesOn->RepaintTexture();
    }
    if (graph_ == nullptr) {
        return;
    }
    if (Prepare) {
        Prepare();
    }
    const int count = IsActive() ? GetCount() : 0;
    while (static_cast<int>(labels_.size()) > count) {
        labels_.pop_back();
        shown_.pop_back();
    }
    while (static_cast<int>(labels_.size()) < count) {
        labels_.push_back(graph_->AddLabel());
        shown_.emplace_back();
    }
    // Every change of a label has the graph render again: only what differs is set.
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<TGraphLabel3D>& label = labels_[static_cast<std::size_t>(i)];
        TLabelState& was = shown_[static_cast<std::size_t>(i)];
        const TTextPlace place = Place ? Place(i) : TTextPlace{};
        const QString mark = LabelText(i);
        const QString text = mark.isEmpty() ? QString::fromStdString(Sign) : mark;
        const bool visible = !IsNull(i) && (LinesOn == nullptr || !mark.isEmpty()) && (!Shown || Shown(i));
        const QColor colour = ToQColor(GetColor());
        // A sign marks a point: smaller than a text, so that neighbouring points stay apart.
        const float scale = mark.isEmpty() ? kSignScale : kTextScale;
        const bool background = TextBackground && !mark.isEmpty();
        const bool absolute = !mark.isEmpty() && place.beside && Beside;
        const QVector3D position =
            absolute ? Beside(i) : TextPosition(i, mark.isEmpty() ? TTextPlace{} : place);
        if (!was.set || text != was.text) {
            label->SetText(text);
            was.text = text;
        }
        if (!was.set || colour != was.colour) {
            label->SetTextColor(colour);
            was.colour = colour;
        }
        if (!was.set || font_ != was.font) {
            label->SetFont(font_);
            was.font = font_;
        }
        if (!was.set || scale != was.scale) {
            label->SetScale(scale);
            was.scale = scale;
        }
        if (!was.set || background != was.background) {
            label->SetBackground(background);
            was.background = background;
        }
        if (!was.set || absolute != was.absolute) {
            label->SetPositionAbsolute(absolute);
            was.absolute = absolute;
        }
        if (!was.set || position != was.position) {
            label->SetPosition(position);
            was.position = position;
        }
        if (!was.set || visible != was.visible) {
            label->SetVisible(visible);
            was.visible = visible;
        }
        was.set = true;
    }
}

std::vector<QRectF> TQt3DPointSeries::ShownTextBoxes(const TGraphScreen& screen) const {
    std::vector<QRectF> boxes;
    for (std::size_t i = 0; i < shown_.size() && i < labels_.size(); ++i) {
        const TLabelState& label = shown_[i];
        if (label.set && label.visible && !label.absolute && label.scale == kTextScale) {
            boxes.push_back(
                screen.FacingPlateBox(label.position, label.text, label.font, label.scale, false));
        }
    }
    return boxes;
}

QString TQt3DPointSeries::LabelText(int index) const {
    return GetMarksVisible() && MarkText ? QString::fromStdString(MarkText(index)).trimmed() : QString();
}

QVector3D TQt3DPointSeries::TextPosition(int index, TTextPlace place) const {
    const QVector3D point(static_cast<float>(GetX(index)), static_cast<float>(GetY(index)),
                          static_cast<float>(GetZ(index)));
    if (graph_ == nullptr) {
        return point;
    }
    return PlacedPosition(point, font_, place, graph_->GetAspectRatio(),
                          graph_->GetAxisMinimum(TGraphAxis3D::Left),
                          graph_->GetAxisMaximum(TGraphAxis3D::Left));
}

QVector3D TQt3DPointSeries::PlacedPosition(const QVector3D& point, const QFont& font, TTextPlace place,
                                           double aspectRatio, double valueMin, double valueMax) {
    double y = place.top ? valueMax : point.y();
    if (place.rise != 0.0f) {
        y += place.rise * TGraphScreen::LabelHalfHeight(font, kTextScale, aspectRatio, valueMin, valueMax);
    }
    return {point.x(), static_cast<float>(y), point.z()};
}

void TQt3DPointSeries::SetFont(const QFont& font) {
    if (font != font_) {
        font_ = font;
        Commit();
    }
}
