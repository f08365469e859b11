#pragma once

// What the 3D graph of the map chart draws, as the chart hands it to its text layout, taken from a
// chart that keeps its state: the chart logic sets its axes, series and texts as it sets the real
// chart's, and the graph's set-up is the one the real chart gives its graph for a place and camera.

#include "DecimalComma.h"
#include "TGraphFit.h"
#include "TGuiWykresMap.h"
#include "TQt3DPointSeries.h"
#include "TQtMapChart.h"

#include <QApplication>
#include <QList>
#include <QPointF>

#include <string>
#include <vector>

namespace chart {

/// The texts the graph writes along an axis: five segments, two decimals, decimal comma.
inline std::vector<QString> AxisLabelTexts(double min, double max) {
    std::vector<QString> texts;
    for (int i = 0; i <= 5; ++i) {
        texts.push_back(DecimalCommaLocale().toString(min + (max - min) * i / 5, 'f', 2));
    }
    return texts;
}

/// The graph's axis range for the chart's: an emptied axis spans one unit from its minimum.
inline TGraphScreen::TRange GraphRange(const TMapChart& chart, TMapAxis axis) {
    const double min = chart.GetAxisMinimum(axis);
    const double max = chart.GetAxisMaximum(axis);
    return {min, max > min ? max : min + 1.0};
}

/// The scene of the chart's present view in a place of that size at that camera.
inline TGraphFit::TScene SceneOf(const TGuiWykresMap& logic, const TMapChart& chart, const QSize& place,
                                 const TMapCamera& camera) {
    TGraphFit::TScene scene;
    scene.setup = TQtMapChart::GraphSetup(place, camera, QApplication::font());
    scene.setup.x = GraphRange(chart, TMapAxis::Bottom);
    scene.setup.y = GraphRange(chart, TMapAxis::Left);
    scene.setup.z = GraphRange(chart, TMapAxis::Depth);
    scene.room = TQtMapChart::RoomOf(place);
    if (chart.IsAxisVisible(TMapAxis::Left)) {
        scene.valueTexts = AxisLabelTexts(scene.setup.y.min, scene.setup.y.max);
    }
    scene.bottomTexts = AxisLabelTexts(scene.setup.x.min, scene.setup.x.max);
    scene.valueTitle = QString::fromStdString(chart.GetAxisTitle(TMapAxis::Left));
    scene.bottomTitle = QString::fromStdString(chart.GetAxisTitle(TMapAxis::Bottom));
    scene.depthTitle = QString::fromStdString(chart.GetAxisTitle(TMapAxis::Depth));
    const TMapChartSeries* rpm = chart.FindSeriesByName("Wykres3DOsZLabel");
    for (int i = 0; rpm != nullptr && rpm->IsActive() && i < rpm->GetCount(); ++i) {
        scene.rpmLabels.push_back({rpm->GetZ(i), QString::fromStdString(logic.RpmLabelMarkText(i))});
    }
    const auto pointOf = [](const TMapChartSeries& series, int i) {
        return QVector3D(static_cast<float>(series.GetX(i)), static_cast<float>(series.GetY(i)),
                         static_cast<float>(series.GetZ(i)));
    };
    for (const std::string& name : MapChartSeriesNames3D()) {
        const TMapChartSeries* series = chart.FindSeriesByName(name);
        if (series == nullptr || !series->IsActive()) {
            continue;
        }
        const bool surface = name == "Wykres3DMapaKorekcji" || name.find("_3Dsurface") != std::string::npos;
        if (surface) {
            // The collection state's top cells are painted over its bottom surface.
            if (name == "WykresMapaWarunkowZebraniaTop_3Dsurface" || series->GetCount() < 4) {
                continue;
            }
            TGraphScreen::TSurface grid;
            for (int i = 0; i < series->GetCount(); ++i) {
                grid.points.push_back(pointOf(*series, i));
            }
            grid.columns = 1;
            while (grid.columns < series->GetCount() && series->GetZ(grid.columns) == series->GetZ(0)) {
                ++grid.columns;
            }
            scene.surfaces.push_back(std::move(grid));
        } else if (name != "Wykres3DOsZLabel" && name != "Wykres3DZaznaczenie") {
            TGraphFit::TMarks& marks = scene.marks.emplace_back();
            marks.owner = series;
            for (int i = 0; i < series->GetCount(); ++i) {
                if (!series->IsNull(i)) {
                    marks.points.push_back(pointOf(*series, i));
                }
            }
        }
    }
    // The multiplier in the front plane: its line as a ridge, its points marked.
    const double z0 = chart.GetAxisMinimum(TMapAxis::Depth);
    for (const char* name : {"WykresMnoznik", "WykresPunktyMnoznika", "WykresPunktMnoznikaAktywny"}) {
        const TMapChartSeries* series = chart.FindSeriesByName(name);
        if (series == nullptr || !series->IsActive() || !chart.IsView3D()) {
            continue;
        }
        if (std::string(name) == "WykresMnoznik") {
            QList<QPointF> line;
            for (int i = 0; i < series->GetCount(); ++i) {
                line.append(QPointF(series->GetX(i), series->GetY(i)));
            }
            if (line.size() >= 2) {
                scene.surfaces.push_back(TQtMapChart::Ridge(line, chart));
            }
        } else {
            TGraphFit::TMarks& marks = scene.marks.emplace_back();
            marks.owner = series;
            for (int i = 0; i < series->GetCount(); ++i) {
                marks.points.emplace_back(static_cast<float>(series->GetX(i)),
                                          static_cast<float>(series->GetY(i)), static_cast<float>(z0));
            }
        }
    }
    scene.markRadius = TQt3DPointSeries::MarkRadius(scene.setup.font);
    return scene;
}

} // namespace chart
