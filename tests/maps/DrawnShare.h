#pragma once

// How much of a chart's area its drawing takes: the box around every pixel that differs from
// the background (the colour most corners have), as a share of the whole image.

#include "TQtMapChart.h"

#include <QApplication>
#include <QChartView>
#include <QImage>
#include <QWidget>
#include <QtDataVisualization/Q3DSurface>

#include <algorithm>
#include <cstdlib>
#include <map>

inline double DrawnShare(const QImage& image) {
    const int w = image.width();
    const int h = image.height();
    if (w == 0 || h == 0) {
        return 0.0;
    }
    std::map<QRgb, int> corners;
    for (const QRgb c : {image.pixel(0, 0), image.pixel(w - 1, 0), image.pixel(0, h - 1), image.pixel(w - 1, h - 1)}) {
        ++corners[c & 0xFFFFFFu];
    }
    const QRgb background =
        std::max_element(corners.begin(), corners.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    const auto differs = [background](QRgb c) {
        return std::abs(qRed(c) - qRed(background)) + std::abs(qGreen(c) - qGreen(background)) +
                   std::abs(qBlue(c) - qBlue(background)) >
               30;
    };
    int left = w;
    int right = -1;
    int top = h;
    int bottom = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (differs(image.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < left ? 0.0 : double(right - left + 1) * double(bottom - top + 1) / (double(w) * double(h));
}

/// The chart as the user sees it now: the flat chart's view, or the 3D graph rendered at the
/// size of the place it has in the window.
inline QImage RenderedChart(TQtMapChart& chart) {
    QApplication::processEvents();
    if (!chart.IsView3D() || chart.Graph3D() == nullptr) {
        return chart.ChartView()->grab().toImage();
    }
    return chart.Graph3D()->renderToImage(0, chart.currentWidget()->size());
}
