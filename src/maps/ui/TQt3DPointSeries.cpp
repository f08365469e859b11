#include "TQt3DPointSeries.h"

#include "TColorQt.h"
#include "TQtSurfaceSeries.h"

#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/QCustom3DLabel>

void TQt3DPointSeries::SetActive(bool active) {
    TStoredMapSeries::SetActive(active);
    Commit();
}

void TQt3DPointSeries::SetMarksVisible(bool visible) {
    TStoredMapSeries::SetMarksVisible(visible);
    Commit();
}

void TQt3DPointSeries::SetGraph(Q3DSurface* graph) {
    Remove();
    graph_ = graph;
    Commit();
}

void TQt3DPointSeries::Remove() {
    if (graph_ != nullptr) {
        for (QCustom3DLabel* label : labels_) {
            graph_->removeCustomItem(label);
        }
    }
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
    const int count = IsActive() ? GetCount() : 0;
    while (static_cast<int>(labels_.size()) > count) {
        graph_->removeCustomItem(labels_.back());
        labels_.pop_back();
        shown_.pop_back();
    }
    while (static_cast<int>(labels_.size()) < count) {
        auto* label = new QCustom3DLabel();
        label->setFacingCamera(true);
        label->setBorderEnabled(false);
        labels_.push_back(label);
        shown_.emplace_back();
        graph_->addCustomItem(label);
    }
    // Every change of a label has the graph render again: only what differs is set.
    for (int i = 0; i < count; ++i) {
        QCustom3DLabel* label = labels_[static_cast<std::size_t>(i)];
        TLabelState& was = shown_[static_cast<std::size_t>(i)];
        const std::string mark = GetMarksVisible() && MarkText ? MarkText(i) : std::string();
        const QString text = QString::fromStdString(mark.empty() ? Sign : mark);
        const bool visible = !IsNull(i) && (LinesOn == nullptr || !mark.empty()) && (!Shown || Shown(i));
        const QColor colour = ToQColor(GetColor());
        // A sign marks a point: smaller than a text, so that neighbouring points stay apart.
        const float scale = mark.empty() ? 0.35f : 0.8f;
        const bool background = TextBackground && !mark.empty();
        const QVector3D position(static_cast<float>(GetX(i)), static_cast<float>(GetY(i)),
                                 static_cast<float>(GetZ(i)));
        if (!was.set || text != was.text) {
            label->setText(text);
            was.text = text;
        }
        if (!was.set || colour != was.colour) {
            label->setTextColor(colour);
            was.colour = colour;
        }
        if (!was.set || font_ != was.font) {
            label->setFont(font_);
            was.font = font_;
        }
        if (!was.set || scale != was.scale) {
            label->setScaling(QVector3D(scale, scale, scale));
            was.scale = scale;
        }
        if (!was.set || background != was.background) {
            label->setBackgroundEnabled(background);
            was.background = background;
        }
        if (!was.set || position != was.position) {
            label->setPosition(position);
            was.position = position;
        }
        if (!was.set || visible != was.visible) {
            label->setVisible(visible);
            was.visible = visible;
        }
        was.set = true;
    }
}

void TQt3DPointSeries::SetFont(const QFont& font) {
    if (font != font_) {
        font_ = font;
        Commit();
    }
}
