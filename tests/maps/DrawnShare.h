#pragma once

// How much of a chart's area its drawing takes: the box around every pixel that differs from
// the background (the colour most corners have), as a share of the whole image; whether
// anything is drawn at its edges; and where the 3D graph draws an axis's title.

#include "TMapGraph3D.h"
#include "TQtMapChart.h"

#include <QApplication>
#include <QChartView>
#include <QImage>
#include <QWidget>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QAbstract3DAxis>
#include <QtDataVisualization/QCustom3DItem>
#include <QtDataVisualization/QCustom3DLabel>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QValue3DAxis>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

/// The colour most corners of the image have.
inline QRgb BackgroundOf(const QImage& image) {
    const int w = image.width();
    const int h = image.height();
    std::map<QRgb, int> corners;
    for (const QRgb c :
         {image.pixel(0, 0), image.pixel(w - 1, 0), image.pixel(0, h - 1), image.pixel(w - 1, h - 1)}) {
        ++corners[c & 0xFFFFFFu];
    }
    return std::max_element(corners.begin(), corners.end(),
                            [](auto& a, auto& b) { return a.second < b.second; })
        ->first;
}

inline bool Differs(QRgb colour, QRgb background) {
    return std::abs(qRed(colour) - qRed(background)) + std::abs(qGreen(colour) - qGreen(background)) +
               std::abs(qBlue(colour) - qBlue(background)) >
           30;
}

inline double DrawnShare(const QImage& image) {
    const int w = image.width();
    const int h = image.height();
    if (w == 0 || h == 0) {
        return 0.0;
    }
    const QRgb background = BackgroundOf(image);
    int left = w;
    int right = -1;
    int top = h;
    int bottom = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (Differs(image.pixel(x, y), background)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < left ? 0.0 : double(right - left + 1) * double(bottom - top + 1) / (double(w) * double(h));
}

/// The pixels drawn within three pixels of the image's edge: a text or plot that runs out of
/// the image is cut there.
inline int DrawnNearTheEdge(const QImage& image) {
    constexpr int kBand = 3;
    const QRgb background = BackgroundOf(image);
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool edge =
                x < kBand || y < kBand || x >= image.width() - kBand || y >= image.height() - kBand;
            drawn += edge && Differs(image.pixel(x, y), background) ? 1 : 0;
        }
    }
    return drawn;
}

/// The chart as the user sees it now: the flat chart's view, or the 3D graph rendered at the
/// size of the place it has in the window.
inline QImage RenderedChart(TQtMapChart& chart) {
    // What a change set in motion (a layout, the graph's fit into its place) is done first.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
    if (!chart.IsView3D() || chart.Graph3D() == nullptr) {
        return chart.ChartView()->grab().toImage();
    }
    return chart.Graph3D()->renderToImage(0, chart.currentWidget()->size());
}

/// Hides the shown items of a list while it lives, and shows them again.
template <typename TItem> class THiddenWhileHeld {
public:
    explicit THiddenWhileHeld(const QList<TItem*>& items) {
        for (TItem* item : items) {
            if (item->isVisible()) {
                hidden_.push_back(item);
                item->setVisible(false);
            }
        }
    }
    ~THiddenWhileHeld() {
        for (TItem* item : hidden_) {
            item->setVisible(true);
        }
    }
    THiddenWhileHeld(const THiddenWhileHeld&) = delete;
    THiddenWhileHeld& operator=(const THiddenWhileHeld&) = delete;

private:
    std::vector<TItem*> hidden_;
};

/// The box of the pixels that differ between two images of one size.
inline QRect ChangedBox(const QImage& a, const QImage& b) {
    QRect box;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

/// The pixels that differ between two images of one size, set in a one-bit image.
inline QImage ChangedPixels(const QImage& a, const QImage& b) {
    QImage pixels(a.size(), QImage::Format_Mono);
    pixels.fill(0);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            pixels.setPixel(x, y, a.pixel(x, y) != b.pixel(x, y) ? 1 : 0);
        }
    }
    return pixels;
}

/// The box of what the 3D graph draws of an axis's title at the chart's place: the graph as
/// rendered (`with`) against the graph rendered without the title (the graph's own for the
/// bottom axis, the chart's label for the others). Empty when the title is not to be seen.
inline QRect TitleInk(TQtMapChart& chart, TGraphAxis3D which, const QImage& with) {
    Q3DSurface* graph = chart.Graph3D();
    if (graph == nullptr) {
        return {};
    }
    if (which != TGraphAxis3D::Bottom) {
        const QString title = QString::fromStdString(
            chart.GetAxisTitle(which == TGraphAxis3D::Left ? TMapAxis::Left : TMapAxis::Depth));
        for (QCustom3DItem* item : graph->customItems()) {
            auto* label = qobject_cast<QCustom3DLabel*>(item);
            if (label != nullptr && label->isVisible() && label->text() == title) {
                label->setVisible(false);
                const QImage without = graph->renderToImage(0, chart.currentWidget()->size());
                label->setVisible(true);
                return ChangedBox(with, without);
            }
        }
        return {};
    }
    QAbstract3DAxis* axis = which == TGraphAxis3D::Bottom ? static_cast<QAbstract3DAxis*>(graph->axisX())
                            : which == TGraphAxis3D::Left ? static_cast<QAbstract3DAxis*>(graph->axisY())
                                                          : static_cast<QAbstract3DAxis*>(graph->axisZ());
    const QSize size = chart.currentWidget()->size();
    axis->setTitleVisible(false);
    const QImage without = graph->renderToImage(0, size);
    axis->setTitleVisible(true);
    return ChangedBox(with, without);
}

/// Sizes the frame so that its chart takes the given place, whatever the frame lays beside it.
inline void PlaceChart(QWidget& frame, TQtMapChart& chart, const QSize& place) {
    QApplication::processEvents(); // the frame lays out what the view shows beside the chart
    for (int i = 0; i < 3 && chart.size() != place; ++i) {
        frame.resize(frame.size() + place - chart.size());
        QApplication::processEvents();
    }
}

// The pixels of the graph's axis titles shown that lie on or beside a pixel of its axis labels,
// found by rendering the graph (without its custom labels) with its titles, without them, and
// with no text at all.
inline int TitlePixelsOnAxisLabels(Q3DSurface& graph, const QSize& size) {
    const THiddenWhileHeld<QCustom3DItem> items(graph.customItems());
    std::vector<QAbstract3DAxis*> titled;
    for (QAbstract3DAxis* axis :
         {static_cast<QAbstract3DAxis*>(graph.axisX()), static_cast<QAbstract3DAxis*>(graph.axisY()),
          static_cast<QAbstract3DAxis*>(graph.axisZ())}) {
        if (axis->isTitleVisible()) {
            titled.push_back(axis);
        }
    }
    const QImage all = graph.renderToImage(0, size);
    for (QAbstract3DAxis* axis : titled) {
        axis->setTitleVisible(false);
    }
    const QImage labels = graph.renderToImage(0, size);
    Q3DTheme* theme = graph.activeTheme();
    const QColor text = theme->labelTextColor();
    theme->setLabelTextColor(QColor(0, 0, 0, 0));
    const QImage none = graph.renderToImage(0, size);
    theme->setLabelTextColor(text);
    for (QAbstract3DAxis* axis : titled) {
        axis->setTitleVisible(true);
    }
    const QImage label = ChangedPixels(labels, none);
    int meeting = 0;
    for (int y = 1; y + 1 < all.height(); ++y) {
        for (int x = 1; x + 1 < all.width(); ++x) {
            if (all.pixel(x, y) == labels.pixel(x, y)) {
                continue; // no title here
            }
            bool besideLabel = false;
            for (int dy = -1; dy <= 1 && !besideLabel; ++dy) {
                for (int dx = -1; dx <= 1 && !besideLabel; ++dx) {
                    besideLabel = label.pixelIndex(x + dx, y + dy) == 1;
                }
            }
            meeting += besideLabel ? 1 : 0;
        }
    }
    return meeting;
}

/// The pixels the graph draws of its own axis labels and titles: the graph rendered as it
/// stands against it rendered with their text made clear.
inline QImage AxisTextPixels(Q3DSurface& graph, const QSize& size) {
    Q3DTheme* theme = graph.activeTheme();
    const QColor text = theme->labelTextColor();
    const QImage with = graph.renderToImage(0, size);
    theme->setLabelTextColor(QColor(0, 0, 0, 0));
    const QImage without = graph.renderToImage(0, size);
    theme->setLabelTextColor(text);
    return ChangedPixels(with, without);
}

/// The pixels set in `alone` that are not set in `with`.
inline int PixelsLost(const QImage& alone, const QImage& with) {
    int lost = 0;
    for (int y = 0; y < alone.height(); ++y) {
        for (int x = 0; x < alone.width(); ++x) {
            lost += alone.pixelIndex(x, y) == 1 && with.pixelIndex(x, y) == 0 ? 1 : 0;
        }
    }
    return lost;
}

/// The pixels of the graph's own axis labels and titles drawn without its custom labels that
/// are not drawn with them: those the custom labels hide (a label's whole plate hides what
/// lies behind it, its clear part too).
inline int AxisTextPixelsHiddenByLabels(Q3DSurface& graph, const QSize& size) {
    const QImage withLabels = AxisTextPixels(graph, size);
    const THiddenWhileHeld<QCustom3DItem> labels(graph.customItems());
    return PixelsLost(AxisTextPixels(graph, size), withLabels);
}

/// The pixels of the graph's own axis labels and titles drawn without its surfaces and custom
/// labels that are not drawn with the surfaces: those a surface nearer the camera hides.
inline int AxisTextPixelsHiddenBySurfaces(Q3DSurface& graph, const QSize& size) {
    const THiddenWhileHeld<QCustom3DItem> labels(graph.customItems());
    const QImage withSurfaces = AxisTextPixels(graph, size);
    const THiddenWhileHeld<QSurface3DSeries> surfaces(graph.seriesList());
    return PixelsLost(AxisTextPixels(graph, size), withSurfaces);
}

/// Per custom label with text shown, its text and how the box of what it adds to the graph
/// differs from the box of its text drawn on the graph without surfaces or other labels: in
/// the whole scene the box is the same where nothing hides the label and it hides nothing
/// beside its text (a box drawn smaller: the label is partly hidden; larger: its plate hides
/// what lies behind it).
struct TLabelInk {
    QString text;
    QRect alone, inScene;
};
inline std::vector<TLabelInk> LabelInks(Q3DSurface& graph, const QSize& size) {
    std::vector<QCustom3DLabel*> labels;
    for (QCustom3DItem* item : graph.customItems()) {
        auto* label = qobject_cast<QCustom3DLabel*>(item);
        if (label != nullptr && label->isVisible() && !label->text().trimmed().isEmpty() &&
            label->text().size() > 1) {
            labels.push_back(label);
        }
    }
    std::vector<TLabelInk> inks;
    for (QCustom3DLabel* label : labels) {
        TLabelInk& ink = inks.emplace_back();
        ink.text = label->text();
        const QImage with = graph.renderToImage(0, size);
        label->setVisible(false);
        ink.inScene = ChangedBox(with, graph.renderToImage(0, size));
        label->setVisible(true);
    }
    const THiddenWhileHeld<QSurface3DSeries> surfaces(graph.seriesList());
    const THiddenWhileHeld<QCustom3DItem> items(graph.customItems());
    const QImage bare = graph.renderToImage(0, size);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        labels[i]->setVisible(true);
        inks[i].alone = ChangedBox(graph.renderToImage(0, size), bare);
        labels[i]->setVisible(false);
    }
    return inks;
}
