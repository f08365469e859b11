// One whole-map refresh of the collected 3D maps (both maps, their deviation and the cells
// where collection is allowed), drawing excluded: it runs each time a generation-7 controller
// has streamed a whole map again, so it must stay under 2 ms.

#include "TGuiWykresMap.h"
#include "TKontrolerVark_v7.h"
#include "TVVPar_template3DMap.h"
#include "TVark_v7.h"

#include "QtBenchmarkMain.h"

namespace {

// Every cell marked with a value of its own, the stream back at cell 0 after two passes.
void FillMap(TVVPar_template3DMap& map, int shift) {
    for (unsigned k = 0; k < TVVPar_template3DMap::kMarkBytes; ++k) {
        map.SetByte(k, 0xFF);
    }
    for (unsigned cell = 0; cell < static_cast<unsigned>(map.GetCellCount()); ++cell) {
        map.SetByte(TVVPar_template3DMap::kMarkBytes + cell, static_cast<std::uint8_t>(40 + (cell + shift) % 60));
    }
    map.SetChunkIndex(0);
    map.SetChunkIndex(0);
    map.MarkImageChanged();
    map.DecodeBytes();
}

void WholeMapRefresh(benchmark::State& state) {
    TKontrolerVark_v7::InstallCreator();
    auto model = std::make_shared<TVark_v7>(nullptr, "");
    model->Initialize(nullptr);
    FillMap(model->GetPetrolMap3D(), 0);
    FillMap(model->GetGasMap3D(), 7);
    TGuiWykresMap logic;
    logic.SetVirtualVark(model);
    for (auto _ : state) {
        logic.RefreshPetrolMap3D();
        logic.RefreshGasMap3D();
    }
    // The refresh really ran: every cell's marker is drawn.
    const TMapChartSeries* points = logic.GetChart().FindSeriesByName("WykresMapaBenz_3Dpoint");
    int drawn = 0;
    for (int i = 0; i < points->GetCount(); ++i) {
        drawn += points->IsNull(i) ? 0 : 1;
    }
    state.counters["cells"] = drawn;
    SetKontrolerVark_v7Creator({});
}
BENCHMARK(WholeMapRefresh)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
