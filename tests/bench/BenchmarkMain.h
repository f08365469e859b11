#pragma once

// The main function of a benchmark: the given Qt application object, then every benchmark.

#include <benchmark/benchmark.h>

template <class TApplication> int RunBenchmarksWith(int argc, char** argv) {
    TApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
