// Opening a long recording: a version-14 file of 200,000 records (37,000,527 bytes) read into
// its channels, against reading the same bytes alone.
//   build/tests/bench/recording_bench
#include "TCzytnikPlikuOscyloskopu.h"
#include "TStrukturaPlikuOscyloskopu_VarkOscV2_v14.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kRecords = 200000;

/// The file, written once per run beside the other temporary files and removed at exit.
class LongRecording {
public:
    LongRecording()
        : path_((std::filesystem::temp_directory_path() /
                 ("zemo-recording-bench-" + std::to_string(::getpid()) + ".osc"))
                    .string()) {
        TStrukturaPlikuOscyloskopu_VarkOscV2_v14 layout;
        layout.BeginRecording();
        for (std::vector<double>* channel : {&layout.PracaNaGazie,
                                             &layout.RPM,
                                             &layout.CisnGazu,
                                             &layout.CisnMAP,
                                             &layout.Lambda1,
                                             &layout.Zasilanie,
                                             &layout.CzasBenz1,
                                             &layout.CzasBenz2,
                                             &layout.CzasBenz3,
                                             &layout.CzasBenz4,
                                             &layout.CzasBenz5,
                                             &layout.CzasBenz6,
                                             &layout.CzasBenz7,
                                             &layout.CzasBenz8,
                                             &layout.CzasGaz1,
                                             &layout.CzasGaz2,
                                             &layout.CzasGaz3,
                                             &layout.CzasGaz4,
                                             &layout.CzasGaz5,
                                             &layout.CzasGaz6,
                                             &layout.CzasGaz7,
                                             &layout.CzasGaz8,
                                             &layout.TempGazu,
                                             &layout.TempReduktora,
                                             &layout.Lambda2,
                                             &layout.PodgrzewanieWlaczone,
                                             &layout.Obciazenie,
                                             &layout.OBD_IloscBledow,
                                             &layout.OBD_STFT_B1,
                                             &layout.OBD_LTFT_B1,
                                             &layout.OBD_Obroty,
                                             &layout.STFT_B1,
                                             &layout.LTFT_B1,
                                             &layout.OBD_STFT_B2,
                                             &layout.OBD_LTFT_B2,
                                             &layout.STFT_B2,
                                             &layout.LTFT_B2,
                                             &layout.OBD_PetlaZamknieta,
                                             &layout.OBD_KorekcjaWypadkowa_B1,
                                             &layout.OBD_KorekcjaWypadkowa_B2,
                                             &layout.UVO2_STFT,
                                             &layout.UVO2_Odchylka}) {
            channel->push_back(1.0);
        }
        for (std::vector<std::uint8_t>* channel :
             {&layout.OBD_Aktywnosc, &layout.Par_Mapa_Adaptacja3dWlaczona, &layout.OproznianieWlaczone,
              &layout.UVO2_WymuszonaPracaNaBenzynie, &layout.UVO2_OdchylkaPoprawna,
              &layout.UVO2_wTrybieOpenLoop, &layout.UVO2_OczekiwanieNaRozgrzanieSilnika}) {
            channel->push_back(1);
        }
        layout.AppendSample();
        const int size = layout.Buffer.GetSize();
        std::vector<char> image(static_cast<std::size_t>(size));
        layout.Buffer.SetPosition(0);
        layout.Buffer.ReadBuffer(image.data(), size);
        const std::size_t header = image.size() - layout.GetRecordLength();

        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(image.data(), static_cast<std::streamsize>(header));
        for (std::size_t i = 0; i < kRecords; ++i) {
            out.write(image.data() + header, static_cast<std::streamsize>(image.size() - header));
        }
        out.close();
        if (std::filesystem::file_size(path_) != 37000527U) {
            throw std::runtime_error("the long recording has the wrong size");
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

void BM_ReadIntoChannels(benchmark::State& state) {
    const std::string& path = File().Path();
    for (auto _ : state) {
        TCzytnikPlikuOscyloskopu reader;
        if (!reader.Load(path)) {
            state.SkipWithError("the recording did not load");
            return;
        }
        const auto& layout =
            dynamic_cast<const TStrukturaPlikuOscyloskopu_VarkOscV2_v14&>(*reader.GetLayout());
        benchmark::DoNotOptimize(layout.UVO2_OczekiwanieNaRozgrzanieSilnika.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 37000527);
}
BENCHMARK(BM_ReadIntoChannels)->Unit(benchmark::kMillisecond);

void BM_RawRead(benchmark::State& state) {
    const std::string& path = File().Path();
    for (auto _ : state) {
        TSerializacjaDanych in;
        if (!in.LoadFromFile(path)) {
            state.SkipWithError("the file did not load");
            return;
        }
        benchmark::DoNotOptimize(in.GetSize());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 37000527);
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
