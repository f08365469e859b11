#pragma once

// The application controller on test parts: the real serial port without its settling pauses
// on a scripted port list, the real FTDI port on the fake driver, the brand double, the
// recording presenter behind the dialog box, a lock folder and a program folder of its own.
// With fake time the version initialiser waits with a pump that moves the fake clock; with
// real time it uses the program's pump, for a pseudo-terminal at the far end.

#include "FakeClock.h"
#include "FakeFtdiDriver.h"
#include "FakeKontrolerAplikacjiMarki.h"
#include "QuietPorts.h"
#include "RecognitionRig.h"
#include "RecordingDialogPresenter.h"
#include "SimulatedVarkV2.h"
#include "SimulatorOnFtdi.h"
#include "TDialogBox.h"
#include "TInicjalizatorWersji.h"
#include "TKontrolerAplikacji.h"
#include "TKontrolerVark_v2.h"
#include "TLockFileInstanceGuard.h"
#include "TModelFactoryTable.h"
#include "TQtRecognitionPump.h"
#include "TSerialPortEnumerator.h"
#include "TVark_v10.h"
#include "TVark_v3.h"
#include "TVark_v4.h"
#include "TVark_v5.h"
#include "TVark_v6.h"
#include "TVark_v7.h"
#include "TVark_v8.h"
#include "TVark_v9.h"
#include "Translate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace application {

class ScriptedPortList final : public TSerialPortEnumerator {
public:
    explicit ScriptedPortList(std::vector<std::string>& names) : names_(names) {}
    std::vector<std::string> ListDeviceNames() override { return names_; }
    std::vector<TSerialPortDescription> ListDescriptions() override { return {}; }

private:
    std::vector<std::string>& names_;
};

/// Counts the firings of one notify list and may act on each.
struct EventCount {
    int count = 0;
    std::function<void()> action;
    void On(void* /*sender*/) {
        ++count;
        if (action) {
            action();
        }
    }
};

enum class Time { Fake, Real };

class ApplicationRig {
public:
    /// The simulated controller behind the FTDI converter is of the given generation.
    explicit ApplicationRig(Time time, std::vector<TModelFactoryRow> models = ModelFactoryTable(),
                            const std::string& fileVersion = {}, int generation = 2)
        : sim(generation) {
        InstallLogicCreators();
        auto presenterOwned = std::make_unique<RecordingDialogPresenter>();
        presenter = presenterOwned.get();
        SetDialogBox(std::make_shared<TDialogBox>(std::move(presenterOwned)));

        std::shared_ptr<TRecognitionPump> waiting;
        if (time == Time::Fake) {
            clock = std::make_unique<FakeClock>();
            pump = std::make_shared<recognition::FakePump>(*clock);
            waiting = pump;
            pump->onEvents = [this] { ServeFtdi(); };
        } else {
            waiting = std::make_shared<TQtRecognitionPump>();
        }
        auto driverOwned = std::make_unique<FakeFtdiDriver>();
        driver = driverOwned.get();
        rs232 = std::make_shared<QuietRS232Port>(std::make_unique<ScriptedPortList>(comPorts));
        ftdi = std::make_shared<QuietFtdiPort>(std::move(driverOwned));

        TApplicationParts parts;
        parts.rs232Port = rs232;
        parts.ftdiPort = ftdi;
        parts.initialiser = std::make_shared<TInicjalizatorWersji>(waiting, std::move(models));
        parts.instanceGuard = std::make_unique<TLockFileInstanceGuard>(LockFolder());
        parts.programFolder = folder.path().toStdString();
        parts.fileVersion = fileVersion;
        app = std::make_unique<TKontrolerAplikacji>(std::move(parts));

        auto brandOwned = std::make_unique<FakeKontrolerAplikacjiMarki>();
        brand = brandOwned.get();
        brand->defaultLanguageFile = folder.filePath("Lang/Polish.lng").toStdString();
        brand->onLoadSettings = [this] { app->SetLanguageFile(brand->defaultLanguageFile); };
        app->SetBrandController(std::move(brandOwned));
        SetTranslateHook([](const std::string& key) {
            TKontrolerAplikacjiMarki* current = GetKontrolerAplikacjiMarki();
            return current != nullptr ? current->Translate(key) + " %s %s" : std::string("err");
        });

        Watch(app->OnConnecting, "Connecting");
        Watch(app->OnUpdateModeConnected, "UpdateModeConnected");
        Watch(app->OnConnected, "Connected");
        Watch(app->OnDisconnected, "Disconnected");
        Watch(app->OnPortSearchStarted, "PortSearchStarted");
        Watch(app->OnPortProbing, "PortProbing");
        Watch(app->OnPortFound, "PortFound");
        Watch(app->OnPortSearchFinished, "PortSearchFinished");
        events["PortProbing"].action = [this] { probed.push_back(app->GetProbedPortName()); };
    }

    ~ApplicationRig() {
        app.reset();
        SetTranslateHook({});
        SetDialogBox(nullptr);
        UninstallLogicCreators();
    }

    ApplicationRig(const ApplicationRig&) = delete;
    ApplicationRig& operator=(const ApplicationRig&) = delete;

    /// Answers, as the simulated controller behind the FTDI converter, every whole request
    /// the FTDI port has written so far.
    void ServeFtdi() { ServeFtdiFarEnd(*driver, sim, ftdiPending); }

    /// Connects to the simulated controller behind the one FTDI converter (fake time).
    void ConnectOverFtdi() { ::ConnectOverFtdi(*app, *driver, *ftdi, sim); }

    /// Ticks as the program does, the controller answering between ticks, `ms` apart.
    void Tick(int count, TMillis ms = TKontrolerAplikacji::kProcessingIntervalMs) {
        for (int i = 0; i < count; ++i) {
            clock->Advance(ms);
            app->Process();
            ServeFtdi();
        }
    }

    [[nodiscard]] std::string LockFolder() const { return folder.filePath("run").toStdString(); }

    /// The program's folder with its language file, then the start-up.
    TStartResult Start() {
        QDir(folder.path()).mkpath("Lang");
        QFile file(QString::fromStdString(brand->defaultLanguageFile));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("801=Not connected\n");
        file.close();
        return app->StartAplikacji();
    }

    [[nodiscard]] int Fired(const std::string& list) const {
        const auto it = events.find(list);
        return it == events.end() ? 0 : it->second.count;
    }

    /// The key of every box shown, in order (the text of a key starts with "[key]").
    [[nodiscard]] std::vector<std::string> BoxKeys() const {
        std::vector<std::string> keys;
        for (const RecordingDialogPresenter::Box& box : presenter->boxes) {
            const auto end = box.text.find(']');
            keys.push_back(box.text.rfind('[', 0) == 0 && end != std::string::npos
                               ? box.text.substr(1, end - 1)
                               : box.text);
        }
        return keys;
    }

    // Declared in the order they must be built: the fake clock outlives the controller.
    std::unique_ptr<FakeClock> clock;
    std::shared_ptr<recognition::FakePump> pump;
    QTemporaryDir folder;
    std::vector<std::string> comPorts;
    SimulatedVarkV2 sim;
    TBytes ftdiPending;
    RecordingDialogPresenter* presenter = nullptr;
    FakeFtdiDriver* driver = nullptr;
    std::shared_ptr<QuietRS232Port> rs232;
    std::shared_ptr<QuietFtdiPort> ftdi;
    std::map<std::string, EventCount> events;
    std::vector<std::string> probed;
    std::unique_ptr<TKontrolerAplikacji> app;
    FakeKontrolerAplikacjiMarki* brand = nullptr;

private:
    void Watch(TNotifyEventList& list, const std::string& name) { list.Add(&events[name], &EventCount::On); }
};

} // namespace application
