// Opening a long recording: a version-14 file of 200,000 varied records (37,000,527 bytes),
// written by the live recording's own writer, read into its channels, side by side with a
// plain read(2) of the same file into memory; and read as the oscilloscope's window reads a
// recording it shows, for each of the three kinds of long recording.
//   build/tests/bench/recording_bench
#include "LongRecording.h"
#include "PlainRead.h"
#include "TCzytnikPlikuOscyloskopu.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace longrecording;

/// The long recording of that kind (the benchmarks' argument), written at its first use.
const LongRecording& File(std::int64_t kind = 0) {
    static const LongRecording small;
    static const LongRecording fractions(std::filesystem::temp_directory_path(), TKind::Fractions);
    static const LongRecording withoutObd(std::filesystem::temp_directory_path(), TKind::WithoutObd);
    switch (static_cast<TKind>(kind)) {
    case TKind::Fractions:
        return fractions;
    case TKind::WithoutObd:
        return withoutObd;
    case TKind::SmallWholeNumbers:
        break;
    }
    return small;
}

/// What the channels of a loaded recording hold in memory, in bytes.
std::size_t HeldBytes(const T& layout) {
    std::size_t held = 0;
    for (const auto channel : kValueChannels) {
        held += (layout.*channel).capacity() * sizeof(double);
    }
    for (const auto channel : kByteChannels) {
        held += (layout.*channel).capacity();
    }
    return held;
}

void BM_ReadIntoChannels(benchmark::State& state) {
    const std::string& path = File().Path();
    std::size_t held = 0;
    for (auto _ : state) {
        TCzytnikPlikuOscyloskopu reader;
        if (!reader.Load(path)) {
            state.SkipWithError("the recording did not load");
            return;
        }
        const auto& layout = dynamic_cast<const T&>(*reader.GetLayout());
        if (layout.UVO2_OczekiwanieNaRozgrzanieSilnika.size() != kRecords) {
            state.SkipWithError("the recording lost records");
            return;
        }
        held = HeldBytes(layout);
        benchmark::DoNotOptimize(layout.RPM.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFileSize);
    const double needed =
        static_cast<double>(kRecords * (std::size(kValueChannels) * sizeof(double) + std::size(kByteChannels)));
    state.counters["held_MB"] = static_cast<double>(held) / 1e6;
    state.counters["channels_MB"] = needed / 1e6;
}
BENCHMARK(BM_ReadIntoChannels)->Unit(benchmark::kMillisecond);

/// As the oscilloscope's window opens a recording to show it: each channel of values kept in the
/// narrowest form that gives its values back (`KeepStoredColumns`), not as doubles.
void BM_ReadAsShown(benchmark::State& state) {
    const std::string& path = File(state.range(0)).Path();
    std::size_t held = 0;
    for (auto _ : state) {
        TCzytnikPlikuOscyloskopu reader;
        reader.SetKeepStoredColumns(true);
        if (!reader.Load(path)) {
            state.SkipWithError("the recording did not load");
            return;
        }
        auto& layout = dynamic_cast<T&>(*reader.GetLayout());
        if (layout.ChannelLength(layout.RPM) != kRecords) {
            state.SkipWithError("the recording lost records");
            return;
        }
        held = 0;
        for (const auto channel : kValueChannels) {
            if (TOscStoredColumn column; layout.TakeStoredColumn(layout.*channel, column)) {
                held += column.stored.capacity();
            }
        }
        for (const auto channel : kByteChannels) {
            held += (layout.*channel).capacity();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFileSize);
    state.counters["held_MB"] = static_cast<double>(held) / 1e6;
}
// Each kind of long recording (LongRecording.h): small whole numbers, fractions, no OBD.
BENCHMARK(BM_ReadAsShown)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Arg(2);

/// The reference: the file's bytes into memory by plain read(2), nothing else.
void BM_PlainRead(benchmark::State& state) {
    const std::string& path = File().Path();
    for (auto _ : state) {
        if (!PlainReadWhole(path)) {
            state.SkipWithError("the file did not read");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFileSize);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Every large block comes fresh from the system, as it does when a program opens its first
    // recording: without this the allocator would keep the pages of one run for the next, and
    // the reference read would copy into memory that is already mapped while the first open
    // of a recording never does.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
