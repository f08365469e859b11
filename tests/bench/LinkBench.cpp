// The port's scheduler step runs every millisecond for the whole life of the program.
#include "InMemoryPort.h"

#include "Clock.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class ManualClock final : public TClock {
public:
    ManualClock() { SetClock(this); }
    ~ManualClock() override { SetClock(nullptr); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;
    [[nodiscard]] TMillis NowMs() const override { return now_; }
    void Advance(TMillis ms) { now_ += ms; }

private:
    TMillis now_ = 1'000'000;
};

using TChannels = std::vector<std::unique_ptr<TVirtualVarkCommPortSocket>>;

/// Opens the port with a model's channel and the twenty of its second queue; none when it
/// does not open.
TChannels OpenWithModelChannels(InMemoryPort& port, benchmark::State& state) {
    TChannels channels;
    if (!port.Open()) {
        state.SkipWithError("port did not open");
        return channels;
    }
    for (int i = 0; i < 21; ++i) {
        channels.push_back(port.CreateSocket());
    }
    return channels;
}

// The channels all idle.
void BM_IdleStep(benchmark::State& state) {
    ManualClock clock;
    InMemoryPort port;
    const TChannels channels = OpenWithModelChannels(port, state);
    if (channels.empty()) {
        return;
    }
    for (auto _ : state) {
        port.OnTimer();
    }
}
BENCHMARK(BM_IdleStep);

// A step while an answer is awaited and nothing new has come: what most of the own timer's
// wake-ups in a live read find (the device's own read and the event loop aside).
void BM_AwaitingStepWithNothingNew(benchmark::State& state) {
    ManualClock clock;
    InMemoryPort port;
    const TChannels channels = OpenWithModelChannels(port, state);
    if (channels.empty()) {
        return;
    }
    TVirtualVarkCommPortSocket& channel = *channels.front();
    channel.SetRequest({0xF0, 0x01, 0x00, 0xF1});
    channel.SetExpectedAnswerLength(60);
    channel.SetAnswerHeader({0xF0, 0x00, 0x00, 0x01});
    channel.SetLengthInHeader(true);
    channel.Send();
    clock.Advance(1);
    port.OnTimer(); // writes the request
    for (auto _ : state) {
        port.OnTimer();
    }
    if (!channel.IsBusy()) {
        state.SkipWithError("the exchange ended");
    }
}
BENCHMARK(BM_AwaitingStepWithNothingNew);

// The settings image answer: 1021 payload bytes in a frame of 1026.
void BM_Match1026ByteAnswer(benchmark::State& state) {
    ManualClock clock;
    InMemoryPort port;
    if (!port.Open()) {
        state.SkipWithError("port did not open");
        return;
    }
    auto channel = port.CreateSocket();
    channel->SetGapAfterSuccess(0);
    TBytes answer(1026, 0x5A);
    answer[0] = 0xF0;
    answer[1] = 0x04;
    answer[2] = 0x02;
    answer[3] = 0x0C;
    for (auto _ : state) {
        channel->SetRequest({0xF0, 0x0C, 0x00, 0xFC});
        channel->SetExpectedAnswerLength(5);
        channel->SetAnswerHeader({0xF0, 0x00, 0x00, 0x0C});
        channel->SetLengthInHeader(true);
        channel->Send();
        clock.Advance(1);
        port.OnTimer(); // writes the request
        port.Inject(answer);
        port.OnTimer(); // reads and matches the whole answer
        if (channel->IsBusy() || channel->HasError()) {
            state.SkipWithError("answer not matched");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1026);
}
BENCHMARK(BM_Match1026ByteAnswer);

} // namespace

BENCHMARK_MAIN();
