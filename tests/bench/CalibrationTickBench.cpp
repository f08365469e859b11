// A tick of the auto-calibration program runs on the GUI thread between the application's
// 20 ms processing ticks: the sequencer with the common check, and the end step's heaviest
// tick (record, cleared correction maps, axes, the reshaped multiplier curve), must each stay
// well under 1 ms.

#include "BenchmarkMain.h"
#include "../autocalibration/MultiplierCurve.h"
#include "InMemoryPort.h"
#include "SimulatedVarkV2.h"
#include "TIKPoczekaj.h"
#include "TIKZakonczenieKalibracji.h"
#include "TKontrolerVark_v4.h"
#include "TListaInstrukcji_v2.h"
#include "TVark_v4.h"
#include "TVirtualVarkTransmissionQueue_v2.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace {

// A generation-4 model connected to the simulated controller over the in-memory port.
struct TConnected {
    TConnected() {
        TKontrolerVark_v4::InstallCreator();
        (void)port->Open();
        port->SetResponder(sim.Responder());
        model = std::make_shared<TVark_v4>(port, "");
        model->Initialize(nullptr);
        connected = !model->Connect();
        // An engine idling at 800 rpm with the ignition on and no fault, read into the model,
        // so that the common check lets every tick pass.
        sim.SetLiveByte(38, 8);
        sim.SetLiveByte(39, 0);
        sim.SetLiveByte(1, static_cast<std::uint8_t>(sim.LiveByte(1) | 0x01U));
        sim.SetLiveByte(42, 0);
        sim.SetLiveByte(43, 35);
        sim.SetLiveByte(46, static_cast<std::uint8_t>(sim.LiveByte(46) | 0x01U));
        sim.SetLiveByte(48, 0xFF);
        (void)model->RequestLiveData();
        for (int i = 0; i < 1000 && (i < 20 || model->GetMainQueue().HasPendingPackets() ||
                                     model->GetSecondQueue().HasPendingPackets());
             ++i) {
            port->OnTimer();
            model->Process();
        }
    }
    ~TConnected() { SetKontrolerVark_v4Creator({}); }
    SimulatedVarkV2 sim{4};
    std::shared_ptr<InMemoryPort> port = std::make_shared<InMemoryPort>();
    std::shared_ptr<TVark_v4> model;
    bool connected = false;
};

void WaitingStepTick(benchmark::State& state) {
    TConnected rig;
    if (!rig.connected) {
        state.SkipWithError("no connection");
        return;
    }
    TListaInstrukcji_v2 program;
    program.Bind(rig.model, nullptr, nullptr, nullptr);
    auto wait = std::make_unique<TIKPoczekaj>(1.0e9);
    wait->DisableRpmCheck();
    program.AddStep(std::move(wait));
    program.Process(); // started
    program.Process();
    if (program.GetState() != TListaInstrukcji::Executing) {
        state.SkipWithError("the common check ended the step");
        return;
    }
    for (auto _ : state) {
        program.Process();
        benchmark::DoNotOptimize(program.GetState());
    }
}
BENCHMARK(WaitingStepTick);

void EndStepStart(benchmark::State& state) {
    TConnected rig;
    if (!rig.connected) {
        state.SkipWithError("no connection");
        return;
    }
    TMultiplierCurve curve;
    for (auto _ : state) {
        state.PauseTiming();
        TListaInstrukcji_v2 program;
        program.Bind(rig.model, nullptr, nullptr, nullptr);
        program.AddStep(std::make_unique<TIKZakonczenieKalibracji>(curve.points));
        state.ResumeTiming();
        program.Process();
        state.PauseTiming();
        program.Clear();
        rig.model->GetMainQueue().ClearAll();
        state.ResumeTiming();
    }
}
BENCHMARK(EndStepStart)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksWith<QCoreApplication>(argc, argv);
}
