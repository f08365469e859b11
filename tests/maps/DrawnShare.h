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
/// rendered (`with`) against the graph rendered without the chart's label of that title. Empty
/// when the title is not to be seen.
inline QRect TitleInk(TQtMapChart& chart, TGraphAxis3D which, const QImage& with) {
    Q3DSurface* graph = chart.Graph3D();
    if (graph == nullptr) {
        return {};
    }
    const TMapAxis axis = which == TGraphAxis3D::Bottom ? TMapAxis::Bottom
                          : which == TGraphAxis3D::Left ? TMapAxis::Left
                                                        : TMapAxis::Depth;
    const QString title = QString::fromStdString(chart.GetAxisTitle(axis));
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

/// Sizes the frame so that its chart takes the given place, whatever the frame lays beside it.
inline void PlaceChart(QWidget& frame, TQtMapChart& chart, const QSize& place) {
    QApplication::processEvents(); // the frame lays out what the view shows beside the chart
    for (int i = 0; i < 3 && chart.size() != place; ++i) {
        frame.resize(frame.size() + place - chart.size());
        QApplication::processEvents();
    }
}

/// The custom labels shown with a text (a point's sign is one character).
inline std::vector<QCustom3DLabel*> ShownTexts(Q3DSurface& graph) {
    std::vector<QCustom3DLabel*> texts;
    for (QCustom3DItem* item : graph.customItems()) {
        auto* label = qobject_cast<QCustom3DLabel*>(item);
        if (label != nullptr && label->isVisible() && !label->text().trimmed().isEmpty() &&
            label->text().size() > 1) {
            texts.push_back(label);
        }
    }
    return texts;
}

/// The pixels `labels` draw, set in a one-bit image: the graph rendered with only them shown
/// (no surface, no other item) against it with none of them.
inline QImage InkOf(Q3DSurface& graph, const QSize& size, const std::vector<QCustom3DLabel*>& labels) {
    const THiddenWhileHeld<QSurface3DSeries> surfaces(graph.seriesList());
    const THiddenWhileHeld<QCustom3DItem> items(graph.customItems());
    const QImage bare = graph.renderToImage(0, size);
    for (QCustom3DLabel* label : labels) {
        label->setVisible(true);
    }
    const QImage with = graph.renderToImage(0, size);
    for (QCustom3DLabel* label : labels) {
        label->setVisible(false);
    }
    return ChangedPixels(with, bare);
}

/// The pixels set in `a` that lie on or beside a pixel set in `b`.
inline int PixelsOnOrBeside(const QImage& a, const QImage& b) {
    int meeting = 0;
    for (int y = 1; y + 1 < a.height(); ++y) {
        for (int x = 1; x + 1 < a.width(); ++x) {
            if (a.pixelIndex(x, y) == 0) {
                continue;
            }
            bool beside = false;
            for (int dy = -1; dy <= 1 && !beside; ++dy) {
                for (int dx = -1; dx <= 1 && !beside; ++dx) {
                    beside = b.pixelIndex(x + dx, y + dy) == 1;
                }
            }
            meeting += beside ? 1 : 0;
        }
    }
    return meeting;
}

/// The pixels of the chart's axis titles shown on the graph that lie on or beside a pixel of
/// its other texts (the axes' labels, the rpm labels).
inline int TitlePixelsOnAxisLabels(TQtMapChart& chart, const QSize& size) {
    Q3DSurface& graph = *chart.Graph3D();
    std::vector<QString> titles;
    for (const TMapAxis axis : {TMapAxis::Left, TMapAxis::Bottom, TMapAxis::Depth}) {
        titles.push_back(QString::fromStdString(chart.GetAxisTitle(axis)));
    }
    std::vector<QCustom3DLabel*> shownTitles;
    std::vector<QCustom3DLabel*> labels;
    for (QCustom3DLabel* label : ShownTexts(graph)) {
        const bool title = std::find(titles.begin(), titles.end(), label->text()) != titles.end();
        (title ? shownTitles : labels).push_back(label);
    }
    return PixelsOnOrBeside(InkOf(graph, size, shownTitles), InkOf(graph, size, labels));
}

/// Per custom label with text shown, its text, the box of its ink drawn alone on the graph (no
/// surface or other label) and the box of what it adds to the whole scene, and how many of its
/// ink's pixels the scene does not show (something nearer the camera hides them) and how many
/// pixels it changes in the scene beyond its ink and a pixel around it (its whole plate hides
/// what lies behind it, its clear part too). Where nothing hides the label and it hides nothing
/// beside its text, both boxes are the same and both counts nought.
struct TLabelInk {
    QString text;
    QRect alone, inScene;
    int hiddenPixels = 0;
    int hidingPixels = 0;
};
inline QRect BoxOfSet(const QImage& pixels) {
    QRect box;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            if (pixels.pixelIndex(x, y) == 1) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}
/// Whether a pixel set in `pixels` lies at (x, y) or beside it.
inline bool SetAtOrBeside(const QImage& pixels, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint at(x + dx, y + dy);
            if (pixels.rect().contains(at) && pixels.pixelIndex(at) == 1) {
                return true;
            }
        }
    }
    return false;
}
inline std::vector<TLabelInk> LabelInks(Q3DSurface& graph, const QSize& size) {
    const std::vector<QCustom3DLabel*> labels = ShownTexts(graph);
    std::vector<TLabelInk> inks;
    std::vector<QImage> changes;
    const QImage with = graph.renderToImage(0, size);
    for (QCustom3DLabel* label : labels) {
        TLabelInk& ink = inks.emplace_back();
        ink.text = label->text();
        label->setVisible(false);
        changes.push_back(ChangedPixels(with, graph.renderToImage(0, size)));
        label->setVisible(true);
        ink.inScene = BoxOfSet(changes.back());
    }
    // Alone: without surfaces, other labels, the floor and the walls (the graph's background);
    // the grid's lines, drawn through whatever they cross, stay.
    const THiddenWhileHeld<QSurface3DSeries> surfaces(graph.seriesList());
    const THiddenWhileHeld<QCustom3DItem> items(graph.customItems());
    Q3DTheme* theme = graph.activeTheme();
    const bool background = theme->isBackgroundEnabled();
    theme->setBackgroundEnabled(false);
    const QImage bare = graph.renderToImage(0, size);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        labels[i]->setVisible(true);
        const QImage alone = ChangedPixels(graph.renderToImage(0, size), bare);
        labels[i]->setVisible(false);
        inks[i].alone = BoxOfSet(alone);
        const QImage& change = changes[i];
        for (int y = 0; y < alone.height(); ++y) {
            for (int x = 0; x < alone.width(); ++x) {
                if (alone.pixelIndex(x, y) == 1) {
                    inks[i].hiddenPixels += change.pixelIndex(x, y) == 0 ? 1 : 0;
                } else if (change.pixelIndex(x, y) == 1 && !SetAtOrBeside(alone, x, y)) {
                    ++inks[i].hidingPixels;
                }
            }
        }
    }
    theme->setBackgroundEnabled(background);
    return inks;
}
