// Opening a long recording: a version-14 file of 200,000 varied records (37,000,527 bytes),
// written by the live recording's own writer, read into its channels, side by side with a
// plain read(2) of the same file into memory.
//   build/tests/bench/recording_bench
#include "PlainRead.h"
#include "TCzytnikPlikuOscyloskopu.h"
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v14.h"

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

using T = TStrukturaPlikuOscyloskopu_VarkOscV2_v14;

constexpr std::size_t kRecords = 200000;
constexpr std::int64_t kFileSize = 37000527;

// Every channel of the version-14 record, in record order.
constexpr std::vector<double> T::*kValueChannels[] = {
    &T::PracaNaGazie, &T::RPM,           &T::CisnGazu,          &T::CisnMAP,
    &T::Lambda1,      &T::Zasilanie,     &T::CzasBenz1,         &T::CzasBenz2,
    &T::CzasBenz3,    &T::CzasBenz4,     &T::CzasBenz5,         &T::CzasBenz6,
    &T::CzasBenz7,    &T::CzasBenz8,     &T::CzasGaz1,          &T::CzasGaz2,
    &T::CzasGaz3,     &T::CzasGaz4,      &T::CzasGaz5,          &T::CzasGaz6,
    &T::CzasGaz7,     &T::CzasGaz8,      &T::TempGazu,          &T::TempReduktora,
    &T::Lambda2,      &T::PodgrzewanieWlaczone, &T::Obciazenie, &T::OBD_IloscBledow,
    &T::OBD_STFT_B1,  &T::OBD_LTFT_B1,   &T::OBD_Obroty,        &T::STFT_B1,
    &T::LTFT_B1,      &T::OBD_STFT_B2,   &T::OBD_LTFT_B2,       &T::STFT_B2,
    &T::LTFT_B2,      &T::OBD_PetlaZamknieta, &T::OBD_KorekcjaWypadkowa_B1,
    &T::OBD_KorekcjaWypadkowa_B2, &T::UVO2_STFT, &T::UVO2_Odchylka,
};
constexpr std::vector<std::uint8_t> T::*kByteChannels[] = {
    &T::OBD_Aktywnosc,          &T::Par_Mapa_Adaptacja3dWlaczona,  &T::OproznianieWlaczone,
    &T::UVO2_WymuszonaPracaNaBenzynie, &T::UVO2_OdchylkaPoprawna, &T::UVO2_wTrybieOpenLoop,
    &T::UVO2_OczekiwanieNaRozgrzanieSilnika,
};

static_assert(std::size(kValueChannels) + std::size(kByteChannels) == 49);

/// The file, written once per run by the recording's writer beside the other temporary files
/// and removed at exit. Every record differs from the one before in every field, within the
/// range each field stores.
class LongRecording {
public:
    LongRecording()
        : path_((std::filesystem::temp_directory_path() /
                 ("zemo-recording-bench-" + std::to_string(::getpid()) + ".osc"))
                    .string()) {
        T layout;
        layout.BeginRecording();
        for (std::size_t i = 0; i < kRecords; ++i) {
            for (std::size_t c = 0; c < std::size(kValueChannels); ++c) {
                // Small enough for the narrowest field (one byte, or one signed byte).
                (layout.*kValueChannels[c]).push_back(static_cast<double>((i + 3 * c) % 100));
            }
            for (std::size_t c = 0; c < std::size(kByteChannels); ++c) {
                (layout.*kByteChannels[c]).push_back(static_cast<std::uint8_t>((i >> c) & 1U));
            }
            layout.AppendSample();
        }
        if (!layout.SaveToFile(path_) || std::filesystem::file_size(path_) != kFileSize) {
            throw std::runtime_error("the long recording was not written whole");
        }
    }
    ~LongRecording() { std::remove(path_.c_str()); }
    LongRecording(const LongRecording&) = delete;
    LongRecording& operator=(const LongRecording&) = delete;

    [[nodiscard]] const std::string& Path() const { return path_; }

private:
    std::string path_;
};

const LongRecording& File() {
    static const LongRecording file;
    return file;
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
