// Recordings in the oscilloscope: opening a 200,000-record version-14 recording and showing
// its first frame, against a plain read(2) of the same file; the same open as the technician
// meets it, from a click on the window's open button (the file dialog answered at once) to the
// first frame the chart paints, with the memory it holds afterwards against that of the
// decoded channels; one scroll step over an hour of samples (36,000, the window as wide as
// the recording) reduced to about 1,000 pixel columns and drawn, for an oscilloscope file and
// for a recorder file (30 frames/s: 33 ms); and a search of the 200,000 records for one
// condition on the engine speed, beside a plain loop over the same channel (goal: within 5x
// of it; the whole search well under 0.5 s), and once as the search was made before, every
// sample loaded into the recording's model (a single run: it takes tens of seconds). The
// same for a 200,000-record recorder file of a generation-7 controller: the first search,
// which decodes the records into the engine speed's array (goal: under 0.5 s), a search
// repeated over that array beside a plain loop over it (goal: within 5x), and the search
// through the shown model as before.
//   build/tests/bench/oscilloscope_files_bench
#include "OscKeeperTable.h"
#include "OscSearch.h"
#include "PaintCount.h"
#include "PlainRead.h"
#include "QtBenchmarkMain.h"
#include "ScriptedChoicePresenter.h"
#include "TFrameOscyloskop.h"
#include "TIlxVarkBitBtn.h"
#include "TInicjalizatorWersji.h"
#include "TModelFactoryTable.h"
#include "TOpiekunWykresu.h"
#include "TRecorderChannels.h"
#include "TVark_v10.h"

#include <QChartView>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kOscHeader = 527;
constexpr std::size_t kOscRecord = 185;
constexpr std::size_t kRecorderHeader = 41;
constexpr std::size_t kRecorderRecord = 73;
constexpr std::size_t kRecorderRecord7 = 85;

QTemporaryDir& Folder() {
    static QTemporaryDir folder;
    return folder;
}

void Write(const std::string& path, const Bytes& bytes) {
    QFile file(QString::fromStdString(path));
    (void)file.open(QIODevice::WriteOnly);
    (void)file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

/// A version-14 recording of n records: one live record as the oscilloscope records it,
/// repeated with the engine speed and the gas pressure varying.
std::string OscFile(std::size_t records) {
    const std::string path = Folder().filePath(QString("r%1.osc").arg(records)).toStdString();
    auto model = std::make_shared<TVark_v10>(nullptr, "");
    model->Initialize(nullptr);
    TOscyloskopCore recorder;
    (void)recorder.Bind(model);
    recorder.AddSample();
    Bytes one(static_cast<std::size_t>(recorder.LiveRecording.Buffer.GetSize()));
    recorder.LiveRecording.Buffer.SetPosition(0);
    recorder.LiveRecording.Buffer.ReadBuffer(one.data(), static_cast<int>(one.size()));
    Bytes bytes(one.begin(), one.begin() + kOscHeader);
    bytes.reserve(kOscHeader + records * kOscRecord);
    for (std::size_t i = 0; i < records; ++i) {
        const std::size_t at = bytes.size();
        bytes.insert(bytes.end(), one.begin() + kOscHeader, one.end());
        const auto speed = static_cast<std::uint16_t>(1000 + i % 3000);
        bytes[at + 1] = static_cast<std::uint8_t>(speed & 0xFF);
        bytes[at + 2] = static_cast<std::uint8_t>(speed >> 8);
        bytes[at + 3] = static_cast<std::uint8_t>(i % 200);
    }
    Write(path, bytes);
    return path;
}

/// A recorder file of n records from the first record of a test fixture (a generation-2
/// controller's, or with `generation7` a generation-7 one's, the first the search window
/// offers signals for), the engine speed varying.
std::string RecorderFile(std::size_t records, bool generation7 = false) {
    QFile fixture(generation7 ? QStringLiteral(ZEMO_OSC_FIXTURES "/recorder_gen7.rej")
                              : QStringLiteral(ZEMO_OSC_FIXTURES "/recorder_gen2.rej"));
    (void)fixture.open(QIODevice::ReadOnly);
    const QByteArray all = fixture.readAll();
    const std::size_t record = generation7 ? kRecorderRecord7 : kRecorderRecord;
    Bytes bytes(all.begin(), all.begin() + static_cast<qsizetype>(kRecorderHeader));
    for (std::size_t i = 0; i < records; ++i) {
        const std::size_t at = bytes.size();
        bytes.insert(bytes.end(), all.begin() + static_cast<qsizetype>(kRecorderHeader),
                     all.begin() + static_cast<qsizetype>(kRecorderHeader + record));
        bytes[at + 4 + 38] = static_cast<std::uint8_t>(10 + i % 40);
        bytes[at + 4 + 39] = static_cast<std::uint8_t>(i % 100);
    }
    const std::string path =
        Folder().filePath(QString(generation7 ? "r%1_7.rej" : "r%1.rej").arg(records)).toStdString();
    Write(path, bytes);
    return path;
}

/// A frame whose plot is about 1,000 pixels wide, shown offscreen and bound.
struct ShownFrame {
    ShownFrame() {
        InstallLogicCreators();
        model->Initialize(nullptr);
        frame.resize(1060, 600);
        frame.show();
        frame.GetGuiLogic().SetRecorderServices({&initialiser, [] { return std::string(); }, [] { return std::string(); }});
        frame.SetVirtualVark(model);
        QCoreApplication::processEvents();
    }
    void Draw() {
        QCoreApplication::processEvents();
        frame.render(&image);
    }
    TInicjalizatorWersji initialiser;
    std::shared_ptr<TVark_v10> model = std::make_shared<TVark_v10>(nullptr, "");
    TFrameOscyloskop frame{nullptr};
    QImage image{1060, 600, QImage::Format_RGB32};
};

/// The reference: the file's bytes by plain read(2) into a buffer allocated afresh each run,
/// as the first open of a recording in a program writes into pages it never touched.
void PlainRead(benchmark::State& state) {
    const std::string path = OscFile(200000);
    for (auto _ : state) {
        if (!PlainReadWhole(path)) {
            state.SkipWithError("the file did not read");
            return;
        }
    }
}
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond);

void OpenAndShow(benchmark::State& state) {
    const std::string path = OscFile(200000);
    ShownFrame shown;
    for (auto _ : state) {
        if (!shown.frame.GetGuiLogic().OpenFile(path)) {
            state.SkipWithError("not opened");
            break;
        }
        shown.Draw();
    }
}
BENCHMARK(OpenAndShow)->Unit(benchmark::kMillisecond);

/// Bytes the allocator hands out at the moment, small blocks and mapped ones alike.
double AllocatedBytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

/// The open as the technician meets it: a click on the open button, the file chosen in the
/// dialog, until the chart has painted its first frame of the recording. Counters: the
/// paints of the chart that one open causes, and the memory held once it is shown (the frame
/// made afresh, so nothing of an earlier open is counted) against the 49 decoded channels of
/// a version-14 recording (42 of 8-byte values, 7 of single bytes).
void OpenThroughWindow(benchmark::State& state) {
    const std::string path = OscFile(200000);
    constexpr double kRecords = 200000.0;
    const double decoded = kRecords * (42 * 8 + 7);
    double held = 0.0;
    {
        ShownFrame fresh;
        ScriptedChoicePresenter chooser;
        fresh.frame.GetGuiLogic().SetChooser(&chooser);
        // A recording shown by an earlier run is let go a moment after its successor was
        // drawn: that moment passes before the count starts.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 500) {
            QCoreApplication::processEvents();
        }
        const double bound = AllocatedBytes();
        chooser.AnswerFile(path);
        fresh.frame.ButtonEject->click();
        QCoreApplication::processEvents();
        held = AllocatedBytes() - bound;
    }
    ShownFrame shown;
    ScriptedChoicePresenter chooser;
    TGuiOscyloskop& view = shown.frame.GetGuiLogic();
    view.SetChooser(&chooser);
    TPaintCount chart(shown.frame.ChartOscyloskop->viewport());
    QCoreApplication::processEvents();
    int paints = 0;
    for (auto _ : state) {
        chart.paints = 0;
        chooser.AnswerFile(path);
        shown.frame.ButtonEject->click();
        for (int round = 0; chart.paints == 0 && round < 1000; ++round) {
            QCoreApplication::processEvents();
        }
        if (!view.IsFileMode() || chart.paints == 0) {
            state.SkipWithError("not shown");
            break;
        }
        paints = chart.paints;
    }
    state.counters["chart paints"] = paints;
    state.counters["held MB"] = held / 1e6;
    state.counters["channels MB"] = decoded / 1e6;
}
BENCHMARK(OpenThroughWindow)->Unit(benchmark::kMillisecond);

/// One step of the scroll bar over an hour of samples with the window as wide as the file.
void ScrollStep(benchmark::State& state, bool recorder) {
    const std::string path = recorder ? RecorderFile(36000) : OscFile(36000);
    ShownFrame shown;
    TGuiOscyloskop& view = shown.frame.GetGuiLogic();
    if (!view.OpenFile(path)) {
        state.SkipWithError("not opened");
        return;
    }
    while (view.VisiblePoints < view.MaxPoints) {
        view.WidenView();
    }
    for (auto _ : state) {
        view.ScrollBarChange();
        shown.Draw();
    }
}
BENCHMARK_CAPTURE(ScrollStep, osc, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ScrollStep, recorder, true)->Unit(benchmark::kMillisecond);

/// The frame showing the 200,000-record file, and the condition: engine speed above 2500.
struct SearchedFile {
    SearchedFile() { opened = shown.frame.GetGuiLogic().OpenFile(OscFile(200000)); }
    [[nodiscard]] TGuiOscyloskop& View() { return shown.frame.GetGuiLogic(); }
    [[nodiscard]] std::vector<oscsearch::TCondition> Condition() {
        return {{true, ">", kLimit, View().Keepers[osckeeper::kRPM]}};
    }
    static constexpr double kLimit = 2500.0;
    ShownFrame shown;
    bool opened = false;
};

/// The reference: the stretches of the engine-speed channel above the limit by a plain loop
/// over the values the chart holds (as the file stores them: two bytes a sample).
void SearchPlainLoop(benchmark::State& state) {
    SearchedFile file;
    const TOscSeriesData& series = file.View().SeriesAt(osckeeper::kRPM);
    const TOscSeriesData::TYs ys = series.Ys();
    if (!file.opened || !ys.fromStored || ys.storedFormat.width != 2 || series.Count() != 200000) {
        state.SkipWithError("not opened");
        return;
    }
    const double offset = file.View().Keepers[osckeeper::kRPM]->Offset;
    const double scale = file.View().Keepers[osckeeper::kRPM]->Scale;
    for (auto _ : state) {
        std::vector<oscsearch::TRun> runs;
        bool running = false;
        int start = 0;
        const std::uint8_t* stored = ys.storedBytes.data();
        for (std::size_t i = 0; i < 200000; ++i) {
            const double value =
                static_cast<double>(stored[2 * i] | (stored[2 * i + 1] << 8U)) * ys.storedFormat.scale;
            const bool met = (value * ys.scale + ys.offset - offset) / scale > SearchedFile::kLimit;
            if (met && !running) {
                start = static_cast<int>(i);
            } else if (!met && running) {
                runs.emplace_back(start, static_cast<int>(i));
            }
            running = met;
        }
        benchmark::DoNotOptimize(runs);
    }
}
BENCHMARK(SearchPlainLoop)->Unit(benchmark::kMillisecond);

/// The compiled search over a shown file; a recorder file's signal is searched once before
/// the timing, so that only the search of its decoded array is timed.
template <typename TFile>
void SearchShownFile(benchmark::State& state, bool searchedBefore) {
    TFile file;
    if (!file.opened) {
        state.SkipWithError("not opened");
        return;
    }
    if (searchedBefore) {
        oscsearch::TSearch first(file.View(), true, file.Condition());
        (void)first.Run({});
    }
    std::size_t found = 0;
    for (auto _ : state) {
        oscsearch::TSearch search(file.View(), true, file.Condition());
        (void)search.Run({});
        found = search.Runs().size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["stretches"] = static_cast<double>(found);
}

/// The search as it was made before: every sample loaded into the file's model and the
/// condition tested there.
template <typename TFile>
void SearchShownFileThroughTheModel(benchmark::State& state) {
    TFile file;
    if (!file.opened) {
        state.SkipWithError("not opened");
        return;
    }
    TGuiOscyloskop& view = file.View();
    const std::vector<oscsearch::TCondition> condition = file.Condition();
    for (auto _ : state) {
        const std::vector<oscsearch::TRun> runs = oscsearch::FindRuns(
            view.GetSampleCount(), [&view](int i) { view.LoadSample(i); },
            [&condition] { return oscsearch::ConditionsMet(true, condition); });
        benchmark::DoNotOptimize(runs);
    }
}

void SearchOneCondition(benchmark::State& state) {
    SearchShownFile<SearchedFile>(state, false);
}
BENCHMARK(SearchOneCondition)->Unit(benchmark::kMillisecond);

void SearchThroughTheModel(benchmark::State& state) {
    SearchShownFileThroughTheModel<SearchedFile>(state);
}
BENCHMARK(SearchThroughTheModel)->Unit(benchmark::kMillisecond)->Iterations(1);

/// The frame showing a 200,000-record recorder file of a generation-7 controller (the first
/// generation the search window offers signals for).
struct SearchedRecorderFile {
    SearchedRecorderFile() { opened = shown.frame.GetGuiLogic().OpenFile(RecorderFile(200000, true)); }
    [[nodiscard]] TGuiOscyloskop& View() { return shown.frame.GetGuiLogic(); }
    [[nodiscard]] std::vector<oscsearch::TCondition> Condition() {
        return {{true, ">", SearchedFile::kLimit, View().Keepers[osckeeper::kRPM]}};
    }
    ShownFrame shown;
    bool opened = false;
};

/// The first search of a recorder file: its records decoded into the engine speed's array,
/// then searched (the file opened afresh for each run, outside the time).
void SearchRecorderFirst(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto file = std::make_unique<SearchedRecorderFile>();
        if (!file->opened) {
            state.SkipWithError("not opened");
            return;
        }
        state.ResumeTiming();
        oscsearch::TSearch search(file->View(), true, file->Condition());
        (void)search.Run({});
        benchmark::DoNotOptimize(search.Runs());
        state.PauseTiming();
        file.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(SearchRecorderFirst)->Unit(benchmark::kMillisecond);

/// The reference: a plain loop over the engine speed's decoded array.
void SearchRecorderPlainLoop(benchmark::State& state) {
    SearchedRecorderFile file;
    oscsearch::TSearch first(file.View(), true, file.Condition());
    (void)first.Run({});
    TRecorderChannels* channels = file.View().RecorderChannels();
    const double* speeds = channels != nullptr ? channels->Values(1030) : nullptr;
    if (!file.opened || speeds == nullptr || channels->Decoded() != 200000) {
        state.SkipWithError("not decoded");
        return;
    }
    for (auto _ : state) {
        std::vector<oscsearch::TRun> runs;
        bool running = false;
        int start = 0;
        for (int i = 0; i < 200000; ++i) {
            const bool met = speeds[i] > SearchedFile::kLimit;
            if (met && !running) {
                start = i;
            } else if (!met && running) {
                runs.emplace_back(start, i);
            }
            running = met;
        }
        benchmark::DoNotOptimize(runs);
    }
}
BENCHMARK(SearchRecorderPlainLoop)->Unit(benchmark::kMillisecond);

/// A search repeated over the same signal: its array is decoded already.
void SearchRecorderAgain(benchmark::State& state) {
    SearchShownFile<SearchedRecorderFile>(state, true);
}
BENCHMARK(SearchRecorderAgain)->Unit(benchmark::kMillisecond);

/// The recorder file as it was searched before: every record loaded into the shown model.
void SearchRecorderThroughTheModel(benchmark::State& state) {
    SearchShownFileThroughTheModel<SearchedRecorderFile>(state);
}
BENCHMARK(SearchRecorderThroughTheModel)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    // Every large block comes fresh from the system, as it does when a program opens its first
    // recording: without this the allocator would keep the pages of one open for the next, in
    // the reference read and in the oscilloscope alike.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    return RunQtBenchmarks(argc, argv);
}
