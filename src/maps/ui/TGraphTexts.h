#pragma once

#include "TMapGraph3D.h"

#include <QColor>
#include <QFont>
#include <QQuaternion>
#include <QString>
#include <QVector3D>

#include <memory>
#include <vector>

/// Texts the chart writes on the 3D graph as its own labels (the rpm labels, the axes' labels and
/// titles), where the layout puts them: each at a place in the graph's absolute coordinates,
/// facing the camera or turned to read upwards. Every change of a label has the graph render
/// again: only what differs from what is shown is handed to it.
class TGraphTexts {
public:
    struct TText {
        QString text;
        QVector3D at;
        bool upright = false;
        QQuaternion turn; // an upright text's
        bool shown = true;
        QColor colour; // where valid, instead of the texts' colour
    };
    /// Shows these texts on the graph (null: lets every label go), in the font and colour given:
    /// a text keeps its label from one call to the next at its place in the list.
    void Show(TMapGraph3D* graph, const std::vector<TText>& texts, const QFont& font, const QColor& colour);
    /// Lets every label go (before the graph goes).
    void Clear();

private:
    struct TShown {
        std::unique_ptr<TGraphLabel3D> label;
        TText text;
        QFont font;
        QColor colour;
        bool visible = false;
    };
    std::vector<TShown> shown_;
};
