// Reading an update package with each package reader, the way an update window's refresh
// reads its folder: one of 2,000 small members, and one of about 0.6 MB whose ten members
// unpack to 60 MiB each (every reader must list it in well under a second and 100 MB).
#include "FakeHardwareModel.h"
#include "TCzytnikAktualizacjiAdapteraOBD.h"
#include "TCzytnikAktualizacjiRejestratora.h"
#include "TCzytnikAktualizacjiVark.h"
#include "UpdatePackageWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kMembers = 2000;
const std::string kKeyLine = "200,1,0,99,17,255,3,42,8,8,130,64,5,77,12,250,9,0,31,100,101,7,66,254,1,2,3,4";
const std::string kPassword = "20010991725534288130645771225090311001017662541234";

// A folder with the package key and one package, removed at the end: 2,000 one-byte
// members, or ten members of 60 MiB of zeros behind the head of a controller, adapter or
// recorder image.
class PackageFolder {
public:
    // Any failure while building leaves ready_ false instead of throwing the benchmark out, so
    // Ready() has to be asked before the folder is used.
    explicit PackageFolder(bool huge = false) {
        std::string pattern = (fs::temp_directory_path() / "zemo-bench-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so after the call pattern holds
        // the real path.
        if (mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        // Set only once the folder exists: after a failed mkdtemp root_ stays empty and the
        // destructor has nothing to remove.
        root_ = pattern;
        fs::create_directory(root_ / "Firmware");
        // The stream is a temporary, closed at the end of this statement, so the key file is
        // complete on disk before a reader opens it.
        std::ofstream(root_ / "PackageKey") << kKeyLine << "\n";
        UpdatePackageWriter writer(kPassword);
        if (huge) {
            FirmwareObjectFields adapter;
            adapter.tag = "IlxOBDFirmwareObraz";
            // Taken in turn by i % 3: members 0, 3, 6 and 9 get the first head, 1, 4 and 7 the
            // adapter's, 2, 5 and 8 the recorder's. Every reader therefore meets heads of its own
            // kind and of the others in the same package.
            const std::vector<std::uint8_t> heads[] = {FirmwareObject({}), FirmwareObject(adapter),
                                                       RecorderObject({})};
            for (int i = 0; i < 10; ++i) {
                writer.AddZeroFilled("m" + std::to_string(i), heads[i % 3], 60ULL * 1024 * 1024);
            }
        } else {
            for (int i = 0; i < kMembers; ++i) {
                // The cast keeps the low eight bits, so the contents repeat every 256 members: m0
                // and m256 both hold 0.
                writer.Add("m" + std::to_string(i), {static_cast<std::uint8_t>(i)});
            }
        }
        std::string error;
        ready_ = writer.Write((root_ / "Firmware" / "many.fpg").string(), error);
    }
    // The error_code overload is used because an exception leaving a destructor would end the
    // program; a folder that cannot be removed is left behind.
    ~PackageFolder() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    // The object owns the folder on disk: a copy's destructor would delete it while the other
    // object still points at it.
    PackageFolder(const PackageFolder&) = delete;
    PackageFolder& operator=(const PackageFolder&) = delete;

    [[nodiscard]] bool Ready() const { return ready_; }
    [[nodiscard]] std::string Firmware() const { return (root_ / "Firmware").string() + "/"; }
    [[nodiscard]] std::vector<std::string> KeyFiles() const { return {(root_ / "PackageKey").string()}; }

private:
    fs::path root_;
    bool ready_ = false;
};

// Builds a fresh package, prepares the reader and times LoadAll alone. The library may call a
// benchmark function several times to settle its iteration count, so the package can be written
// more than once, but always outside the timed loop.
template <class Reader>
void ReadPackage(benchmark::State& state, Reader& reader, TAVirtualVark* model, bool huge = false) {
    const PackageFolder folder(huge);
    if (!folder.Ready()) {
        state.SkipWithError("the package could not be written");
        return;
    }
    // Keys and mask are set before the scan, and the scan comes before the loads; all three are
    // done once, so their cost stays out of the result.
    reader.SetPackageKeyFiles(folder.KeyFiles());
    reader.SetFileMask("*.fpg");
    reader.ScanDirectory(folder.Firmware());
    for (auto _ : state) {
        reader.LoadAll(model);
    }
    // Checked after the loop, so it also covers repeated loads: one package must still give
    // exactly one file, however many iterations ran. Otherwise the time is reported as an error.
    if (reader.GetFiles().size() != 1) {
        state.SkipWithError("the package was not read");
    }
}

void BM_ControllerReader(benchmark::State& state) {
    TCzytnikAktualizacjiVark reader(10);
    FakeHardwareModel model(12, 1, 2);
    ReadPackage(state, reader, &model);
}

void BM_AdapterReader(benchmark::State& state) {
    TCzytnikAktualizacjiAdapteraOBD reader;
    FakeHardwareModel model(12, 1, 2);
    ReadPackage(state, reader, &model);
}

// The recorder's reader is run without a model, unlike the other two.
void BM_RecorderReader(benchmark::State& state) {
    TCzytnikAktualizacjiRejestratora reader;
    ReadPackage(state, reader, nullptr);
}

void BM_ControllerReaderHugeMembers(benchmark::State& state) {
    TCzytnikAktualizacjiVark reader(10);
    FakeHardwareModel model(12, 1, 2);
    ReadPackage(state, reader, &model, true);
}

void BM_AdapterReaderHugeMembers(benchmark::State& state) {
    TCzytnikAktualizacjiAdapteraOBD reader;
    FakeHardwareModel model(12, 1, 2);
    ReadPackage(state, reader, &model, true);
}

void BM_RecorderReaderHugeMembers(benchmark::State& state) {
    TCzytnikAktualizacjiRejestratora reader;
    ReadPackage(state, reader, nullptr, true);
}

BENCHMARK(BM_ControllerReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdapterReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecorderReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ControllerReaderHugeMembers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdapterReaderHugeMembers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecorderReaderHugeMembers)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
