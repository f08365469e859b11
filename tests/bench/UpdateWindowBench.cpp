// Binding the controller update window, which reads every package in "Firmware/" each time:
// 20 packages of 128 KiB, each one image for the bound controller. Goal: under 100 ms.
//   build/tests/bench/update_window_bench
#include "QtBenchmarkMain.h"
#include "TAVirtualVarkScalarParam.h"
#include "TControllerUpdate.h"
#include "TFormAktualizacjaSter.h"
#include "TNotifyEventList.h"
#include "TUpdateApplication.h"
#include "TVark_v2.h"
#include "UpdatePackageWriter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

const std::string kKeyLine = "200,1,0,99,17,255,3,42,8,8,130,64,5,77,12,250,9,0,31,100,101,7,66,254,1,2,3,4";
const std::string kPassword = "20010991725534288130645771225090311001017662541234";
constexpr int kPackages = 20;
constexpr std::size_t kSegments = 481; // 130,832 bytes: a package of about 128 KiB

class BenchApplication final : public TUpdateApplication {
public:
    // The root must end with a slash, since the folder getters join or return it as it stands.
    explicit BenchApplication(std::string root) : root_(std::move(root)) {}
    void Connect() override {}
    void Disconnect() override {}
    void SuspendProcessing() override {}
    void ResumeProcessing() override {}
    bool SaveSettingsFile(const std::string&) override { return false; }
    std::string GetDataFolder() override { return root_ + "data/"; }
    std::string GetProgramFolder() override { return root_; }
    bool IsNormalWork() override { return false; }
    std::uint32_t GetHighestVersion() override { return 10; }
    // The lists are members returned by reference, so they live only as long as this object, which
    // the update owns.
    TNotifyEventList& ConnectedList() override { return connected_; }
    TNotifyEventList& DisconnectedList() override { return disconnected_; }

private:
    std::string root_;
    TNotifyEventList connected_;
    TNotifyEventList disconnected_;
};

// Gives 0.0 for a parameter the model does not have, so a missing number yields a hardware byte of
// 0 and not a crash.
double ValueOf(TVark_v2& model, int number) {
    TAVirtualVarkScalarParam* parameter = nullptr;
    return model.GetScalarParam(number, parameter) && parameter != nullptr ? parameter->GetValue() : 0.0;
}

void BindWindow(benchmark::State& state) {
    // Declared before the model and the form, so it is destroyed after them and the files outlast
    // the window that reads them.
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString() + "/";
    QDir(dir.path()).mkpath("Firmware");
    QDir(dir.path()).mkpath("data");
    std::ofstream(root + "data/PackageKey") << kKeyLine << "\n";

    auto model = std::make_shared<TVark_v2>(nullptr, "");
    // Comes before the ValueOf calls below, which read the model's parameters.
    model->Initialize(nullptr);
    FirmwareObjectFields fields;
    // The three hardware bytes are copied from the bound model itself, so the images fit whatever
    // values it starts with. With fixed numbers here, a change in the model could leave the
    // window's list empty.
    fields.hardware[0] = static_cast<std::uint8_t>(ValueOf(*model, 45));
    fields.hardware[1] = static_cast<std::uint8_t>(ValueOf(*model, 46));
    fields.hardware[2] = static_cast<std::uint8_t>(ValueOf(*model, 47));
    fields.major = 2;
    // 481 x 272 = 130,832 bytes, a whole number of segments.
    fields.image.assign(kSegments * 272, 0x5A);
    for (int i = 0; i < kPackages; ++i) {
        // Gives the packages the versions 2.0 to 2.19, so no two of the 20 images are alike.
        fields.minor = static_cast<std::uint8_t>(i);
        std::string error;
        if (!UpdatePackageWriter::WriteSingle(kPassword, FirmwareObject(fields),
                                              root + "Firmware/p" + std::to_string(i) + ".fpg", error)) {
            // Stops the run at the first package that cannot be written; a shorter list would give
            // a better time than the real work.
            throw std::runtime_error(error);
        }
    }

    TFormAktualizacjaSter form(nullptr);
    // Done before the first bind, because binding reads the packages through this update.
    // Ownership passes down: the form's logic takes the update, and the update takes the
    // application.
    form.GetGuiLogic().SetUpdate(std::make_unique<TControllerUpdate>(std::make_unique<BenchApplication>(root)));
    for (auto _ : state) {
        // The same model is bound again in each iteration, so the form and the model are built
        // outside the timing.
        form.SetVirtualVark(model);
    }
    // One row for each package. It is looked at after the last bind, so rows piled up by repeated
    // binding fail the check as well as missing ones.
    if (form.GetGuiLogic().PackageTable().rowCount() != kPackages) {
        state.SkipWithError("the images were not listed");
    }
}

BENCHMARK(BindWindow)->Unit(benchmark::kMillisecond);

} // namespace

// A window needs a QApplication before it is built, which the plain BENCHMARK_MAIN used for the
// readers does not create.
int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
