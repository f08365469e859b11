// The recorder tab's two recurring costs: rebuilding the list of recordings (after every
// status change and deletion) and the status tick while no recorder is plugged in (every
// second while the tab is shown). An index just under its size limit, every line a mark of
// an existing recording, must still be listed in well under half a second, as must a folder
// of 100,000 recordings that the index does not speak of, and deleting one recording beside
// the full index must not take the index into memory.

#include "BenchmarkMain.h"
#include "FullRecorderIndex.h"
#include "TRecognitionPump.h"
#include "TRecorderLink.h"
#include "TRecorderVolumes.h"
#include "TRecordingsList.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

#include <benchmark/benchmark.h>

namespace {

class NoPause final : public TRecognitionPump {
public:
    void Pause(TMillis /*ms*/) override {}
    void ProcessEvents() override {}
};

// 1,000 recordings, each with five INFO.LOG lines (its start, three marks and its end).
void BM_RebuildRecordingsList(benchmark::State& state) {
    QTemporaryDir folder;
    QByteArray index;
    for (int i = 0; i < 1000; ++i) {
        const QString name = QString::asprintf("%05d A.OSC", i);
        QFile file(folder.path() + "/" + name);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the recordings");
            return;
        }
        for (int line = 0; line < 5; ++line) {
            index +=
                QString::asprintf("#%02d.05.2013 09:%02d:%02d;E:/Rejestrator/Dane rejestracji/%s;%d;%d;x\r\n",
                                  1 + i % 28, line, i % 60, name.toLatin1().constData(),
                                  line == 0 ? 1 : (line == 4 ? 2 : 4), line * 100)
                    .toLatin1();
        }
    }
    QFile info(folder.path() + "/INFO.LOG");
    if (!info.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write INFO.LOG");
        return;
    }
    info.write(index);
    info.close();
    TRecordingsList list;
    for (auto _ : state) {
        list.ReloadRecordings(true, folder.path().toStdString());
        benchmark::DoNotOptimize(list.GetRows().size());
    }
    state.counters["rows"] = static_cast<double>(list.GetRows().size());
}
BENCHMARK(BM_RebuildRecordingsList)->Unit(benchmark::kMillisecond);

/// Times rebuilding the list of the folder that `write` fills.
void TimeRebuilds(benchmark::State& state, const std::function<bool(const QString&)>& write) {
    QTemporaryDir folder;
    if (!write(folder.path())) {
        state.SkipWithError("cannot write the recordings");
        return;
    }
    TRecordingsList list;
    for (auto _ : state) {
        list.ReloadRecordings(true, folder.path().toStdString());
        benchmark::DoNotOptimize(list.GetRows().size());
    }
    state.counters["rows"] = static_cast<double>(list.GetRows().size());
}

// INFO.LOG just under its 16 MiB limit, nearly every line a mark.
void BM_RebuildFromAFullIndex(benchmark::State& state) {
    TimeRebuilds(state, WriteFullRecorderIndex);
}
BENCHMARK(BM_RebuildFromAFullIndex)->Unit(benchmark::kMillisecond);

// 100,000 recordings that INFO.LOG does not speak of: each is listed by its file's own time.
void BM_RebuildManyRecordings(benchmark::State& state) {
    TimeRebuilds(state, [](const QString& folder) { return WriteManyRecordings(folder, 100'000); });
}
BENCHMARK(BM_RebuildManyRecordings)->Unit(benchmark::kMillisecond)->Iterations(3);

/// A memory figure of this process in kB: "VmRSS" now, "VmHWM" its peak since the reset.
long MemoryKb(const QByteArray& field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ":")) {
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}
void ResetMemoryPeak() {
    QFile refs("/proc/self/clear_refs");
    if (refs.open(QIODevice::WriteOnly)) {
        refs.write("5");
    }
}

// Deleting one recording beside INFO.LOG just under its 16 MiB limit: the index is rewritten
// without the recording's lines. Besides the time, the memory it takes beyond what the
// process held before ("more_MB"; the list itself, as the tab holds it, is not counted).
void BM_DeleteOneBesideAFullIndex(benchmark::State& state) {
    QTemporaryDir folder;
    QTemporaryDir original;
    if (!WriteFullRecorderIndex(original.path())) {
        state.SkipWithError("cannot write the recordings");
        return;
    }
    TRecordingsList list;
    long more = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(folder.path() + "/INFO.LOG");
        if (!QFile::copy(original.path() + "/INFO.LOG", folder.path() + "/INFO.LOG") ||
            !QFile(folder.path() + "/00007 A.OSC").open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot copy the recordings");
            return;
        }
        // Only the file listed is deleted: the recording written anew is listed anew.
        list.ReloadRecordings(true, folder.path().toStdString());
        const auto deleted = std::find_if(list.GetRecords().begin(), list.GetRecords().end(),
                                          [](const auto& record) { return record->name == "00007 A.OSC"; });
        if (deleted == list.GetRecords().end()) {
            state.SkipWithError("no recording 00007");
            return;
        }
        const long before = MemoryKb("VmRSS");
        ResetMemoryPeak();
        state.ResumeTiming();
        const TRecordingsList::TOutcome outcome =
            list.DeleteRecording(**deleted, folder.path().toStdString());
        state.PauseTiming();
        more = std::max(more, MemoryKb("VmHWM") - before);
        if (!outcome.ok) {
            state.SkipWithError(outcome.reason.c_str());
            return;
        }
        state.ResumeTiming();
    }
    state.counters["more_MB"] = static_cast<double>(more) / 1024.0;
}
BENCHMARK(BM_DeleteOneBesideAFullIndex)->Unit(benchmark::kMillisecond);

// The detection step of a status tick on this machine's real volumes, no recorder among them.
void BM_StatusTickWithoutRecorder(benchmark::State& state) {
    TRecorderLink link(std::make_shared<TSystemRecorderVolumes>(), std::make_shared<NoPause>());
    for (auto _ : state) {
        benchmark::DoNotOptimize(link.DetectRecorder());
    }
}
BENCHMARK(BM_StatusTickWithoutRecorder)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWith<QCoreApplication>(argc, argv);
}
