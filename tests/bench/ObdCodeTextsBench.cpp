// Loading one trouble-code description file, which happens at every change of language: the
// shipped files, and a table as large as the full generic range (2,324 codes, about 140 KB).
// Each load must stay well under 5 ms.
//   build/tests/bench/obd_code_texts_bench
#include "TObdCodeTexts.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

/// A description file of every code number P0001 to P1893 and U0001 to U0431, long texts and
/// an extra field on every sixth line, written once per run and removed at exit.
class FullSizeFile {
public:
    FullSizeFile()
        : path_((std::filesystem::temp_directory_path() /
                 ("zemo-obd-codes-bench-" + std::to_string(::getpid()) + ".txt"))
                    .string()) {
        std::ofstream out(path_, std::ios::binary);
        const auto line = [&out](char letter, int number) {
            char code[8];
            std::snprintf(code, sizeof code, "%c%04d", letter, number);
            out << '\'' << code
                << "';'Zawór recyrkulacji spalin – obwód sterowania poza zakresem działania';";
            if (number % 6 == 0) {
                out << "'rząd 2, czujnik 1'";
            }
            out << "\r\n";
        };
        for (int n = 1; n <= 1893; ++n) {
            line('P', n);
        }
        for (int n = 1; n <= 431; ++n) {
            line('U', n);
        }
    }
    ~FullSizeFile() { std::filesystem::remove(path_); }
    FullSizeFile(const FullSizeFile&) = delete;
    FullSizeFile& operator=(const FullSizeFile&) = delete;
    [[nodiscard]] const std::string& Path() const { return path_; }

private:
    std::string path_;
};

void Load(benchmark::State& state, const std::string& path, int expected) {
    TObdCodeTexts texts;
    for (auto _ : state) {
        const TObdCodeTexts::TLoadResult result = texts.LoadFromFile(path);
        if (result.entries != expected) {
            state.SkipWithError("the file did not load whole");
            break;
        }
        benchmark::DoNotOptimize(texts.Describe("P0420"));
    }
}

void BM_LoadShippedEnglish(benchmark::State& state) {
    Load(state, std::string(ZEMO_SOURCE_DIR) + "/Lang/kodyOBD_en.txt", static_cast<int>(state.range(0)));
}

void BM_LoadShippedPolish(benchmark::State& state) {
    Load(state, std::string(ZEMO_SOURCE_DIR) + "/Lang/kodyOBD_pl.txt", static_cast<int>(state.range(0)));
}

void BM_LoadFullSizeTable(benchmark::State& state) {
    static const FullSizeFile file;
    Load(state, file.Path(), 2324);
}

// The number of lines the shipped files hold.
int ShippedLines() {
    std::ifstream in(std::string(ZEMO_SOURCE_DIR) + "/Lang/kodyOBD_en.txt");
    int lines = 0;
    for (std::string line; std::getline(in, line);) {
        ++lines;
    }
    return lines;
}

BENCHMARK(BM_LoadShippedEnglish)->Arg(ShippedLines())->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadShippedPolish)->Arg(ShippedLines())->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFullSizeTable)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
