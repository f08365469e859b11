#pragma once

#include <QColor>
#include <QSize>
#include <QString>
#include <QWidget>

#include <array>
#include <utility>

class QPaintEvent;
class TQtMapChart;

/// The legend of the 3D looks: the titles of the left, bottom and depth axes, each in its
/// colour after a short line of it, in three rows. It stands beside the chart: the 3D graph
/// is a native window that would cover a widget laid over it.
class TMapChartLegend final : public QWidget {
public:
    TMapChartLegend(const TQtMapChart& chart, QWidget* parent);
    /// The tops of the three rows of a legend of that height whose first row starts at top.
    [[nodiscard]] static std::array<int, 3> RowTops(int top, int height);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] std::array<std::pair<QString, QColor>, 3> Rows() const;
    const TQtMapChart& chart_;
};
