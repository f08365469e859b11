// One recolouring of the rpm correction surface (338 cells, quad colours and the texture
// rebuilt): it runs at most every 70 ms while the user edits, so it must stay well inside.

#include "QtBenchmarkMain.h"
#include "TEditableMapPoint.h"
#include "TGuiWykresMap.h"
#include "TQtMapChart.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void RecolourOfTheCorrectionSurface(benchmark::State& state) {
    TQtMapChart chart;
    TGuiWykresMap logic;
    logic.SetChart(&chart);
    logic.SetVirtualVark(nullptr);
    const auto& cells = logic.GetCorrectionMapPoints();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        cells[i]->SetValue(40.0 * std::sin(0.1 * static_cast<double>(i)));
    }
    // Without a 3D graph the chart keeps the colours only: the texture the graph would get
    // is painted here.
    const auto& surface = dynamic_cast<const TQtSurfaceSeries&>(*chart.FindSeriesByName("Wykres3DMapaKorekcji"));
    for (auto _ : state) {
        logic.RecolourCorrectionSurface();
        benchmark::DoNotOptimize(surface.PaintTexture());
    }
}
BENCHMARK(RecolourOfTheCorrectionSurface)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
