#pragma once

// The controller update against the simulated controller on the in-memory port and fake
// time, with an application that connects and disconnects as the program's does.

#include "DatesOfTheProgramForTest.h"
#include "FakeClock.h"
#include "InMemoryPort.h"
#include "PackageTestSupport.h"
#include "PcIdentity.h"
#include "RealLogicCreatorV3.h"
#include "RealLogicCreatorV4.h"
#include "RealLogicCreatorV5.h"
#include "RealLogicCreatorV6.h"
#include "RealLogicCreatorV7.h"
#include "RealLogicCreatorV8.h"
#include "RecognitionRig.h"
#include "RecordingDialogPresenter.h"
#include "SimulatedVarkV2.h"
#include "TAVirtualVarkScalarParam.h"
#include "TControllerUpdate.h"
#include "TDialogBox.h"
#include "TInicjalizatorWersji.h"
#include "TKontrolerVark_v2.h"
#include "TKontrolerVark_v3.h"
#include "TKontrolerVark_v4.h"
#include "TKontrolerVark_v5.h"
#include "TKontrolerVark_v6.h"
#include "TNotifyEventList.h"
#include "TSerializacjaDanych.h"
#include "TUpdateApplication.h"
#include "TVark_v2.h"
#include "Translate.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace updaterig {

using packagetest::PackageFolder;
using Sim = SimulatedVarkV2;

inline constexpr int kYes = 6;
inline constexpr int kNo = 7;

// The application as the update sees it: recognition on the in-memory port at its next
// tick, the windows bound to each new model, the refresh of the update on every tick.
class SimulatedApplication final : public TUpdateApplication {
public:
    SimulatedApplication(std::shared_ptr<TVirtualVarkCommPort> port, PackageFolder& folder,
                         std::shared_ptr<TRecognitionPump> pump)
        : port_(std::move(port)), folder_(folder), initialiser_(std::move(pump)) {}

    void Connect() override { connectAsked = true; }
    void Disconnect() override { disconnectAsked = true; }
    void SuspendProcessing() override { processing = false; }
    void ResumeProcessing() override { processing = true; }
    bool SaveSettingsFile(const std::string& path) override {
        auto* logic = dynamic_cast<TKontrolerVark_v2*>(model->GetControllerLogic());
        TSerializacjaDanych out;
        std::string reason;
        return logic != nullptr && logic->TrySaveSettings(out, reason) && out.SaveToFile(path);
    }
    std::string GetDataFolder() override { return folder_.DataFolder(); }
    std::string GetProgramFolder() override { return folder_.Root(); }
    bool IsNormalWork() override { return normal; }
    std::uint32_t GetHighestVersion() override { return 10; }
    TNotifyEventList& ConnectedList() override { return connected; }
    TNotifyEventList& DisconnectedList() override { return disconnected; }
    TNotifyEventList* ClosingList() override { return &closing; }
    void BlockClose() override { closeBlocked = true; }

    // One 20 ms tick of the application, as far as it concerns the update.
    void Tick() {
        if (!processing) {
            return;
        }
        if (disconnectAsked) {
            disconnectAsked = false;
            normal = false;
            if (model) {
                (void)model->Disconnect();
            }
            disconnected.Fire(nullptr);
        }
        if (connectAsked) {
            connectAsked = false;
            Recognise();
        }
        if (normal && model) {
            // The port's own timer of the program.
            port_->OnTimer();
            model->Process();
        }
        if (update != nullptr && normal) {
            update->Process();
        }
    }

    void Recognise() {
        if (model) {
            (void)model->Disconnect();
        }
        model = initialiser_.Recognise(port_);
        normal = initialiser_.IsRecognised();
        if (auto* logic = dynamic_cast<TKontrolerVark_v2*>(model->GetControllerLogic())) {
            logic->AllowWriting();
            // The program binds every window again when a whole set of settings is written.
            logic->OnSettingsLoaded.Remove(this, &SimulatedApplication::CountSettingsLoaded);
            logic->OnSettingsLoaded.Add(this, &SimulatedApplication::CountSettingsLoaded);
        }
        if (normal) {
            Bind();
            // The program refreshes every window with the model it binds, before it announces
            // the connection.
            if (update != nullptr) {
                update->Process();
            }
            connected.Fire(nullptr);
        } else if (initialiser_.IsBootloaderFound()) {
            Bind();
        }
    }

    // The windows bound to the model: the update's own binding unless a window does it.
    void Bind() {
        if (bindWindow) {
            bindWindow(model);
        } else {
            update->SetModel(model);
        }
    }

    void CountSettingsLoaded() { ++settingsLoaded; }

    std::shared_ptr<TVark_v2> model;
    TControllerUpdate* update = nullptr;
    /// How often a whole set of settings was announced written.
    int settingsLoaded = 0;
    std::function<void(const std::shared_ptr<TVark_v2>&)> bindWindow;
    TNotifyEventList connected;
    TNotifyEventList disconnected;
    /// The program is asked to quit.
    TNotifyEventList closing;
    bool closeBlocked = false;
    bool processing = true;
    bool normal = false;
    bool connectAsked = false;
    bool disconnectAsked = false;

private:
    std::shared_ptr<TVirtualVarkCommPort> port_;
    PackageFolder& folder_;
    TInicjalizatorWersji initialiser_;
};

// A record as an earlier run, or an earlier build, left it.
inline TUpdateRecord RecordOf(double started, std::string serial, int settings = TUpdateRecord::kSettingsUnknown,
                              std::string digest = {}) {
    TUpdateRecord record;
    record.started = started;
    record.serial = std::move(serial);
    record.settings = settings;
    record.settingsDigest = std::move(digest);
    return record;
}

// An image the simulated controller (model 3, type 0, board 1) takes.
inline FirmwareObjectFields ImageFields(std::uint8_t major, std::uint8_t minor, std::size_t segments = 3) {
    FirmwareObjectFields fields;
    fields.major = major;
    fields.minor = minor;
    fields.year = 2020;
    fields.hardware[0] = 3;
    fields.hardware[1] = 0;
    fields.hardware[2] = 1;
    fields.image.resize(segments * 272);
    for (std::size_t i = 0; i < fields.image.size(); ++i) {
        fields.image[i] = static_cast<std::uint8_t>((i * 13 + 1) % 0xEF);
    }
    return fields;
}

class ControllerUpdateRig : public testing::Test {
protected:
    explicit ControllerUpdateRig(int generation = 2) : sim(generation) {}

    void SetUp() override {
        auto presenterOwned = std::make_unique<RecordingDialogPresenter>();
        presenter = presenterOwned.get();
        SetDialogBox(std::make_shared<TDialogBox>(std::move(presenterOwned)));
        SetTranslateHook([](const std::string& key) { return "[" + key + "] %s"; });
        SetLocalDateTimeSource([this] { return now; });
        // The PC that changed the simulated controller's settings last.
        SetPcCodeSource([] { return 0U; });
        port->SetWaitClock(&clock);
        // Ignition on, engine stopped.
        sim.SetLiveByte(1, 0x01);
        port->SetResponder([this](const TBytes& frame) -> std::optional<TBytes> {
            if (otherOnLine && other) {
                return other->Answer(frame);
            }
            if (cutWhen && cutWhen(frame)) {
                cutWhen = nullptr;
                sim.SetSilent(true);
            }
            if (after && !sim.InBootloader() && sim.ImageByte(0) == after->Generation()) {
                return after->Answer(frame);
            }
            std::optional<TBytes> answer = sim.Answer(frame);
            if (onAnswered) {
                onAnswered(frame);
            }
            if (cutAfter && cutAfter(frame)) {
                cutAfter = nullptr;
                sim.SetSilent(true);
            }
            return answer;
        });
        ASSERT_TRUE(port->Open());
        StartProgram();
        AfterSetUp();
    }
    // The program starts with the data folder as the last run left it.
    void StartProgram() {
        auto owning = std::make_unique<SimulatedApplication>(port, folder,
                                                             std::make_shared<recognition::FakePump>(clock));
        app = owning.get();
        owned = std::make_unique<TControllerUpdate>(std::move(owning));
        update = owned.get();
        app->update = update;
    }
    // The program ends and starts again: nothing but the data folder is kept.
    void RestartProgram() {
        owned.reset();
        StartProgram();
    }
    /// A derived rig takes the update over here.
    virtual void AfterSetUp() {}
    void TearDown() override {
        owned.reset();
        SetLocalDateTimeSource({});
        SetPcCodeSource({});
        SetTranslateHook({});
        SetDialogBox(nullptr);
    }

    void AddPackage(const FirmwareObjectFields& fields, const std::string& name = "a.fpg") {
        (void)folder.Package(name, {FirmwareObject(fields)});
    }
    void ConnectNow() {
        app->Connect();
        app->Tick();
        ASSERT_TRUE(app->normal);
    }
    [[nodiscard]] TKontrolerVark_v2& Logic() const {
        return dynamic_cast<TKontrolerVark_v2&>(*app->model->GetControllerLogic());
    }
    [[nodiscard]] double Value(int number) const {
        TAVirtualVarkScalarParam* parameter = nullptr;
        if (!app->model->GetScalarParam(number, parameter) || parameter == nullptr) {
            return -1;
        }
        return parameter->GetValue();
    }
    // The window's timer and the application's ticks until the update has ended.
    void RunUpdate(int maxSteps = 3000) {
        for (int i = 0; i < maxSteps && update->IsBusy(); ++i) {
            clock.Advance(50);
            update->Tick();
            app->Tick();
        }
    }
    // The window's timer until the last segment is taken; the program does not look for the
    // controller yet, so that a test brings it back when it wants.
    void UploadWithoutTheReturn() {
        for (int i = 0; i < 3000 && update->IsUploading(); ++i) {
            clock.Advance(50);
            update->Tick();
        }
        app->connectAsked = false;
    }
    // The controller takes the package's image and starts it: it reports the image's version
    // and build time.
    void ExpectImage(const FirmwareObjectFields& fields) {
        sim.ExpectFirmware(fields.image.size(), fields.major, fields.minor);
        sim.ExpectFirmwareBuilt(fields.year, fields.month, fields.day, fields.hour, fields.minute,
                                fields.second);
    }
    // An update to the package's firmware that the controller takes, the settings backup
    // answered as given, then the ticks of its return and the restore; called within
    // ASSERT_NO_FATAL_FAILURE.
    void UpdateThatTakes(const FirmwareObjectFields& fields, int answer) {
        ExpectImage(fields);
        presenter->Answer(answer);
        ASSERT_TRUE(update->StartUpdate(0));
        RunUpdate();
        RunApplication(500);
    }
    // Ticks of the application without an update running: connections and the restore.
    void RunApplication(int ticks = 50) {
        for (int i = 0; i < ticks; ++i) {
            clock.Advance(20);
            app->Tick();
        }
    }
    [[nodiscard]] std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        for (const RecordingDialogPresenter::Box& box : presenter->boxes) {
            const auto end = box.text.find(']');
            keys.push_back(end == std::string::npos ? box.text : box.text.substr(1, end - 1));
        }
        return keys;
    }
    [[nodiscard]] bool Shown(const std::string& key) const {
        const std::vector<std::string> keys = Keys();
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }
    [[nodiscard]] bool BackupsExist() const {
        return QFile::exists(QString::fromStdString(update->SettingsBackupPath())) ||
               QFile::exists(QString::fromStdString(update->IdBackupPath()));
    }
    [[nodiscard]] bool IdBackupExists() const { return QFile::exists(QString::fromStdString(update->IdBackupPath())); }
    /// The only record kept.
    [[nodiscard]] TUpdateRecord OnlyRecord() const {
        const std::vector<TUpdateRecord> records = update->Records().All();
        EXPECT_EQ(records.size(), 1U);
        return records.empty() ? TUpdateRecord{} : records.front();
    }

    // Settings of the controller the update must keep: four cylinders become six.
    void ChangeSettings() { sim.SetImageByte(340, 6); }
    [[nodiscard]] bool SettingsKept() const { return sim.ImageByte(340) == 6; }

    FakeClock clock;
    // Every generation up to 8 builds its real controller logic.
    struct Creators {
        Creators() { TKontrolerVark_v2::InstallCreator(); }
        ~Creators() { SetKontrolerVark_v2Creator({}); }
        RealLogicCreatorV3 v3;
        RealLogicCreatorV4 v4;
        RealLogicCreatorV5 v5;
        RealLogicCreatorV6 v6;
        RealLogicCreatorV7 v7;
        RealLogicCreatorV8 v8;
    } creators;
    PackageFolder folder;
    Sim sim;
    std::unique_ptr<Sim> after;
    // Another controller, answering on the port instead of `sim` while `otherOnLine`.
    std::unique_ptr<Sim> other;
    bool otherOnLine = false;
    std::shared_ptr<InMemoryPort> port = std::make_shared<InMemoryPort>();
    std::function<bool(const TBytes&)> cutWhen;
    // Cuts the line once the controller has answered the frame.
    std::function<bool(const TBytes&)> cutAfter;
    // Acts on the controller once it has answered the frame.
    std::function<void(const TBytes&)> onAnswered;
    RecordingDialogPresenter* presenter = nullptr;
    SimulatedApplication* app = nullptr;
    // Owned here unless a window took it over.
    std::unique_ptr<TControllerUpdate> owned;
    TControllerUpdate* update = nullptr;
    QDateTime now{QDate(2024, 5, 6), QTime(10, 0)};
};

} // namespace updaterig
