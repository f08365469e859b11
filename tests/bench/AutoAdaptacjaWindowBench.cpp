// The auto-adaptation window's refresh, bound to a generation-8 model with nothing changed:
// it runs on every 20 ms processing tick, so it must stay under 20 µs.
//   build/tests/bench/auto_adaptacja_window_bench

#include "InMemoryPort.h"
#include "QtBenchmarkMain.h"
#include "TFormAutoAdaptacja.h"
#include "TVark_v8.h"

#include <memory>

namespace {

void WindowProcessUnchanged(benchmark::State& state) {
    auto port = std::make_shared<InMemoryPort>();
    auto model = std::make_shared<TVark_v8>(port, "");
    model->Initialize(nullptr);
    TFormAutoAdaptacja window(nullptr);
    window.SetVirtualVark(model);
    window.show();
    window.Process();
    // Two processing cycles of the model: the values taken in at start-up count as changed no more.
    model->Process();
    model->Process();
    window.Process();
    for (auto _ : state) {
        window.Process();
    }
}
BENCHMARK(WindowProcessUnchanged)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
