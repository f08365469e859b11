// One live sample of the oscilloscope: 49 keepers read their parameters, the full 201-point
// window scrolls, a record joins the live recording and the traces are rebuilt for the
// chart's pixel columns, on a frame shown offscreen. At 10 samples a second a sample must
// stay under 1 ms to cost no more than 1% of a core. Also the same sample on a hidden frame,
// whose lines wait for it to be shown.
//   build/tests/bench/oscilloscope_bench
#include "QtBenchmarkMain.h"
#include "TAVirtualVarkScalarParam.h"
#include "TFrameOscyloskop.h"
#include "TOscTraceItem.h"
#include "TVark_v10.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

/// A frame 1200 pixels wide, shown offscreen and bound to an offline model.
struct ShownFrame {
    ShownFrame() {
        model->Initialize(nullptr);
        frame.resize(1200, 600);
        frame.show();
        frame.SetVirtualVark(model);
    }
    std::shared_ptr<TVark_v10> model = std::make_shared<TVark_v10>(nullptr, "");
    TFrameOscyloskop frame{nullptr};
};

void LiveSamples(benchmark::State& state, bool seen) {
    ShownFrame shown;
    TVark_v10* model = shown.model.get();
    TGuiOscyloskop& view = shown.frame.GetGuiLogic();
    TAVirtualVarkScalarParam* speed = nullptr;
    TAVirtualVarkScalarParam* gate = nullptr;
    (void)model->GetScalarParam(1030, speed);
    (void)model->GetScalarParam(680, gate);
    for (int k = 0; k < 49; ++k) {
        view.SeriesAt(k).SetActive(true); // every trace drawn
    }
    int i = 0;
    const auto sample = [&] {
        speed->SetValue(2000.0 + 800.0 * std::sin(i / 15.0));
        gate->SetValue(i % 50 < 40 ? 1.0 : 0.0);
        view.AddSample();
        ++i;
    };
    for (int n = 0; n < 250; ++n) {
        sample();
    }
    shown.frame.setVisible(seen);
    for (auto _ : state) {
        sample();
    }
    state.counters["recorded_bytes"] = view.LiveRecording.Buffer.GetSize();
}

void LiveSample(benchmark::State& state) {
    LiveSamples(state, true);
}
BENCHMARK(LiveSample)->Unit(benchmark::kMicrosecond);

void LiveSampleUnseen(benchmark::State& state) {
    LiveSamples(state, false);
}
BENCHMARK(LiveSampleUnseen)->Unit(benchmark::kMicrosecond);

/// For comparison: painting the chart once with every trace, as the screen does after a
/// sample.
void PaintChart(benchmark::State& state) {
    ShownFrame shown;
    TFrameOscyloskop& frame = shown.frame;
    for (int n = 0; n < 250; ++n) {
        frame.GetGuiLogic().AddSample();
    }
    QImage image(frame.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        frame.render(&image);
    }
}
BENCHMARK(PaintChart)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
