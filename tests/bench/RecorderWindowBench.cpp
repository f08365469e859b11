// Refilling the recorder update window's lists, which reads every package in "Firmware/" at
// each finding of the recorder: 20 packages of 1 MiB, each one recorder image. Goal: under
// 150 ms.
//   build/tests/bench/recorder_window_bench
#include "QtBenchmarkMain.h"
#include "TFormAktualizacjaRejestratora.h"
#include "UpdatePackageWriter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace {

const std::string kKeyLine = "200,1,0,99,17,255,3,42,8,8,130,64,5,77,12,250,9,0,31,100,101,7,66,254,1,2,3,4";
const std::string kPassword = "20010991725534288130645771225090311001017662541234";
constexpr int kPackages = 20;
constexpr std::size_t kMember = 1024 * 1024;

// All preparation precedes the timed loop, so writing the packages and building the form are not
// measured. The files go away with `dir`.
void RefillLists(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString() + "/";
    QDir(dir.path()).mkpath("Firmware");
    QDir(dir.path()).mkpath("data");
    // The temporary stream closes at the end of this statement, so the key line is written out
    // before the form is given the folder.
    std::ofstream(root + "data/PackageKey") << kKeyLine << "\n";
    // The fixed seed gives every run the same package bodies.
    std::mt19937 random(7);
    for (int i = 0; i < kPackages; ++i) {
        RecorderObjectFields fields;
        fields.format = 1;
        fields.version = 42;
        // Tells the packages apart by build, 0 to 19; from 256 packages on, the cast would repeat
        // builds.
        fields.build = static_cast<std::uint8_t>(i);
        // Firmware hardly compresses.
        fields.body.resize(kMember - 41);
        for (std::uint8_t& byte : fields.body) {
            byte = static_cast<std::uint8_t>(random());
        }
        std::string error;
        if (!UpdatePackageWriter::WriteSingle(kPassword, RecorderObject(fields),
                                              root + "Firmware/p" + std::to_string(i) + ".fpg", error)) {
            throw std::runtime_error(error);
        }
    }

    TFormAktualizacjaRejestratora form(nullptr);
    form.GetGuiLogic().SetFolders(root + "data/", root);
    form.SetVirtualVark(nullptr);
    for (auto _ : state) {
        form.GetGuiLogic().RefreshLists();
    }
    // Checked once, after the last refill: one that lists too few packages could look fast, so it
    // is reported as an error.
    if (form.GetGuiLogic().UpdatesTable().rowCount() != kPackages) {
        state.SkipWithError("the images were not listed");
    }
}

BENCHMARK(RefillLists)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
