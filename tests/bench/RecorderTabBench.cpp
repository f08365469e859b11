// The recorder tab listing a folder whose INFO.LOG is just under its size limit, nearly every
// line a mark, and a folder of 100,000 recordings without an index: the list is rebuilt at
// every status change, deletion and showing of the tab, and the folder is looked at every
// second while the tab is shown. Goal: well under half a second for the index, a list of
// 100,000 recordings in about the time of listing that many files, and a tick that does not
// read the folder whole.
//   build/tests/bench/recorder_tab_bench
#include "FullRecorderIndex.h"
#include "QtBenchmarkMain.h"
#include "ScriptedChoicePresenter.h"
#include "TFrameRejestrator.h"

#include <QTableWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

/// The tab shown at the program's size, listing the folder picked in folder mode.
struct TabOverFolder {
    explicit TabOverFolder(const QString& folder, bool active = false) {
        frame.resize(975, 592);
        frame.show();
        frame.SetVirtualVark(nullptr);
        auto chooser = std::make_unique<ScriptedChoicePresenter>();
        chooser->AnswerFile(folder.toStdString());
        frame.SetChoicePresenter(std::move(chooser));
        if (active) {
            frame.Activate();
        }
        frame.ButtonFolderClick();
    }
    TFrameRejestrator frame{nullptr};
};

/// Times `step` on the tab over the folder that `write` fills, once it is listed.
void TimeTab(benchmark::State& state, const std::function<bool(const QString&)>& write, bool active,
             const std::function<void(TFrameRejestrator&)>& step) {
    QTemporaryDir folder;
    if (!write(folder.path())) {
        state.SkipWithError("cannot write the recordings");
        return;
    }
    TabOverFolder tab(folder.path(), active);
    tab.frame.TimerRefresStatusTimer();
    for (auto _ : state) {
        step(tab.frame);
        benchmark::DoNotOptimize(tab.frame.StringGrid->rowCount());
    }
    state.counters["rows"] = tab.frame.StringGrid->rowCount();
}

bool ManyRecordings(const QString& folder) {
    return WriteManyRecordings(folder, 100'000);
}

void BM_TabListsAFullIndex(benchmark::State& state) {
    TimeTab(state, WriteFullRecorderIndex, false, [](TFrameRejestrator& frame) { frame.ReloadRecordings(); });
}
BENCHMARK(BM_TabListsAFullIndex)->Unit(benchmark::kMillisecond);

void BM_TabListsManyRecordings(benchmark::State& state) {
    TimeTab(state, ManyRecordings, false, [](TFrameRejestrator& frame) { frame.ReloadRecordings(); });
}
BENCHMARK(BM_TabListsManyRecordings)->Unit(benchmark::kMillisecond)->Iterations(3);

// The status tick of every second while the tab shows that folder: it only looks whether the
// folder is still there and holds a recording.
void BM_TabTicksOverManyRecordings(benchmark::State& state) {
    TimeTab(state, ManyRecordings, true, [](TFrameRejestrator& frame) { frame.TimerRefresStatusTimer(); });
}
BENCHMARK(BM_TabTicksOverManyRecordings)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
