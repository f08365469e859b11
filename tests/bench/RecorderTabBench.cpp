// The recorder tab listing a folder whose INFO.LOG is just under its size limit, nearly every
// line a mark: the list is rebuilt at every status change and deletion. Goal: well under
// half a second.
//   build/tests/bench/recorder_tab_bench
#include "FullRecorderIndex.h"
#include "QtBenchmarkMain.h"
#include "ScriptedChoicePresenter.h"
#include "TFrameRejestrator.h"

#include <QTableWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_TabListsAFullIndex(benchmark::State& state) {
    QTemporaryDir folder;
    if (!WriteFullRecorderIndex(folder.path())) {
        state.SkipWithError("cannot write the recordings");
        return;
    }
    TFrameRejestrator frame(nullptr);
    frame.resize(975, 592);
    frame.show();
    frame.SetVirtualVark(nullptr);
    auto chooser = std::make_unique<ScriptedChoicePresenter>();
    chooser->AnswerFile(folder.path().toStdString());
    frame.SetChoicePresenter(std::move(chooser));
    frame.ButtonFolderClick();
    for (auto _ : state) {
        frame.ReloadRecordings();
        benchmark::DoNotOptimize(frame.StringGrid->rowCount());
    }
    state.counters["rows"] = frame.StringGrid->rowCount();
}
BENCHMARK(BM_TabListsAFullIndex)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
