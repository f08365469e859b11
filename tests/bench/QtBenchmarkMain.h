#pragma once

// The main function of a benchmark that shows windows: a QApplication on the offscreen
// platform (unless another is asked for), then every benchmark.

#include "BenchmarkMain.h"

#include <QApplication>

inline int RunQtBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    return RunBenchmarksWith<QApplication>(argc, argv);
}
