// The rpm-correction grid: one refresh from the map (338 texts and colours) and the paste of a
// whole 26 x 13 block from the clipboard. Both run on a key press, so each must stay far below
// 5 ms.

#include "QtBenchmarkMain.h"
#include "TEditableMapPoint.h"
#include "TEditableMap_v2.h"
#include "TFrameKorekcjaOdObrotow.h"
#include "TGuiWykresMap.h"

#include <QApplication>
#include <QClipboard>

#include <cmath>
#include <memory>

namespace {

struct GridRig {
    GridRig() {
        // The returned pointer shares ownership of the chart but points at its map, so whoever
        // holds the map keeps the chart alive.
        frame.GetGuiLogic().SetCorrectionMap(
            [this] { return std::shared_ptr<TEditableMap_v2>(chart, chart->GetEditableMap()); });
        frame.resize(640, 360);
        frame.SetVirtualVark(nullptr);
        chart->SetVirtualVark(nullptr);
    }
    ~GridRig() = default;
    // The frame's lambda holds `this`, so a copied rig's frame would still use the first rig's
    // chart.
    GridRig(const GridRig&) = delete;
    GridRig& operator=(const GridRig&) = delete;

    std::shared_ptr<TGuiWykresMap> chart = std::make_shared<TGuiWykresMap>(false);
    TFrameKorekcjaOdObrotow frame{nullptr};
};

void RefreshOfTheGridFromTheMap(benchmark::State& state) {
    GridRig rig;
    const auto cells = rig.chart->GetEditableMap()->GetPoints();
    double phase = 0.0;
    for (auto _ : state) {
        phase += 1.0;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // The phase grows by 1 each pass, so the values change: the first cell gets about
            // 37.9, then 40.9. Setting them is timed too.
            cells[i]->SetValue(45.0 * std::sin(0.1 * static_cast<double>(i) + phase));
        }
        rig.frame.GetGuiLogic().OnMapOutputChanged(nullptr);
    }
}
BENCHMARK(RefreshOfTheGridFromTheMap)->Unit(benchmark::kMicrosecond);

void PasteOfAWholeBlock(benchmark::State& state) {
    GridRig rig;
    QString block;
    for (int r = 0; r < 13; ++r) {
        for (int c = 0; c < 26; ++c) {
            // Values run from -49 to 49 and wrap: row 3, column 20 gives 98 - 49 = 49, the next
            // cell 0 - 49 = -49.
            block += QString::number((r * 26 + c) % 99 - 49) + (c < 25 ? "\t" : "");
        }
        block += "\r\n";
    }
    QApplication::clipboard()->setText(block);
    rig.frame.GetGuiLogic().SetSelection({1, 1, 1, 1});
    for (auto _ : state) {
        rig.frame.GetGuiLogic().Paste();
    }
}
BENCHMARK(PasteOfAWholeBlock)->Unit(benchmark::kMicrosecond);

} // namespace

// The clipboard and the widgets need the QApplication that this call sets up.
int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
