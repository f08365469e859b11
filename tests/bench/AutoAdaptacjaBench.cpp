// The auto-adaptation logic's refresh runs every 20 ms: with nothing changed it must cost
// next to nothing (well under 5 microseconds).

#include "TLogikaAutoAdaptacji.h"

#include <benchmark/benchmark.h>

namespace {

using L = TLogikaAutoAdaptacji;

L::TInput Generation8() {
    L::TInput in;
    for (int p = 0; p < L::ParamCount; ++p) {
        in.params[static_cast<std::size_t>(p)] = {true, 0.0, false};
    }
    in.params[L::P1232].value = 1;
    in.params[L::P680].value = 1;
    in.petrolMap = {true, false, true, false};
    in.connected = true;
    return in;
}

void ProcessUnchanged(benchmark::State& state) {
    L logic;
    const L::TInput in = Generation8();
    logic.Bind(in);
    logic.Connected();
    logic.Process(in);
    for (auto _ : state) {
        logic.Process(in);
        benchmark::DoNotOptimize(logic.View());
    }
}
BENCHMARK(ProcessUnchanged);

} // namespace

BENCHMARK_MAIN();
