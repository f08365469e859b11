// One fit of a full map (256 collected points) with its grid: the chart refits on every map
// update, so it has to stay well inside the 20 ms processing tick.

#include "TMapApproximation.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

void FitOfAFullMap(benchmark::State& state) {
    TMapApproximation map;
    map.Times.resize(256);
    map.Pressures.resize(256);
    for (std::size_t k = 0; k < 256; ++k) {
        const double t = 0.5 + 0.09 * static_cast<double>(k);
        map.Times[k] = t;
        map.Pressures[k] =
            20.0 + 9.0 * t - 0.2 * t * t + 0.002 * t * t * t + std::sin(static_cast<double>(k));
    }
    map.FitX.resize(256);
    map.FitY.resize(256);
    for (auto _ : state) {
        map.Approximate(0.1);
        benchmark::DoNotOptimize(map.FitY.data());
    }
}
BENCHMARK(FitOfAFullMap)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
