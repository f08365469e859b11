// The controller update end to end on the real serial port: a pseudo-terminal with the
// simulated controller at the far end, in real and bounded time. The image arrives byte for
// byte and the settings backed up before the update are back in the controller afterwards.

#include "ControllerUpdateRig.h"
#include "PtySimulator.h"
#include "RunEventsUntil.h"
#include "TCommPort_RS232.h"
#include "TQtRecognitionPump.h"

#include <chrono>

namespace {

using namespace updaterig;

// The serial port without its settling pauses, which a pseudo-terminal does not need.
class PtySerialPort final : public TCommPort_RS232 {
protected:
    void Pause(TMillis /*ms*/) override {}
};

TEST(FirmwareUpdateEndToEnd, TheImageArrivesAndTheSettingsComeBack) {
    TKontrolerVark_v2::InstallCreator();
    auto presenterOwned = std::make_unique<RecordingDialogPresenter>();
    RecordingDialogPresenter& presenter = *presenterOwned;
    SetDialogBox(std::make_shared<TDialogBox>(std::move(presenterOwned)));
    SetTranslateHook([](const std::string& key) { return "[" + key + "]"; });
    SetPcCodeSource([] { return 0U; });

    PackageFolder folder;
    const FirmwareObjectFields fields = ImageFields(2, 7, 3);
    (void)folder.Package("a.fpg", {FirmwareObject(fields)});
    Sim sim;
    sim.SetLiveByte(1, 0x01);   // engine stopped
    sim.SetImageByte(340, 6);   // six cylinders: a setting the update must keep
    PtySimulator pty(sim);
    auto port = std::make_shared<PtySerialPort>();
    port->SetPortName(pty.SlavePath());
    auto appOwned = std::make_unique<SimulatedApplication>(port, folder, std::make_shared<TQtRecognitionPump>());
    SimulatedApplication& app = *appOwned;
    TControllerUpdate update(std::move(appOwned));
    app.update = &update;

    app.Connect();
    app.Tick();
    ASSERT_TRUE(app.normal);
    ASSERT_EQ(update.Packages().GetCount(), 1U);
    sim.ExpectFirmware(fields.image.size(), 2, 7);
    presenter.Answer(6); // back the settings up
    ASSERT_TRUE(update.StartUpdate(0));
    using std::chrono::milliseconds;
    EXPECT_TRUE(RunEventsUntil([&] { return !update.IsBusy(); },
                               [&] {
                                   update.Tick();
                                   app.Tick();
                               },
                               milliseconds(30000), 20));
    EXPECT_EQ(sim.CapturedImage(), fields.image);
    const auto backupsGone = [&] {
        return !QFile::exists(QString::fromStdString(update.SettingsBackupPath())) &&
               !QFile::exists(QString::fromStdString(update.IdBackupPath()));
    };
    EXPECT_TRUE(RunEventsUntil(backupsGone, [&] { app.Tick(); }, milliseconds(20000), 20));
    EXPECT_EQ(sim.ImageByte(340), 6);
    EXPECT_EQ(sim.ImageBytes(0, 2), (TBytes{2, 7}));
    std::vector<std::string> texts;
    for (const RecordingDialogPresenter::Box& box : presenter.boxes) {
        texts.push_back(box.text);
    }
    // The restore says what it wrote: the backup, and the error flags it cleared.
    EXPECT_EQ(texts, (std::vector<std::string>{"[1031_5]", "[1031_3]", "[Upd_RestoredBackup]\n[Upd_RestoredClearsErrors]"}));

    app.model.reset();
    SetPcCodeSource({});
    SetTranslateHook({});
    SetDialogBox(nullptr);
    SetKontrolerVark_v2Creator({});
}

} // namespace
