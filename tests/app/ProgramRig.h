#pragma once

// The whole program in one process, on the simulated controller of a generation: the
// application controller on test parts (the controller behind a converter on the fake FTDI
// driver, fake time that moves only with the ticks), the edition's brand controller with the
// program's own language files, and the main window with every other window, which the
// program binds and refreshes as it runs. Boxes are recorded and answered; file dialogs are
// answered from a script. Settings and data go to a home folder of the rig's own.

#include "../appcore/SimulatorOnFtdi.h"
#include "FakeClock.h"
#include "FakeFtdiDriver.h"
#include "ProgramForms.h"
#include "QuietPorts.h"
#include "RecognitionRig.h"
#include "RecordingDialogPresenter.h"
#include "ScriptedChoicePresenter.h"
#include "TFormMain.h"
#include "TInicjalizatorWersji.h"
#include "TKontrolerAplikacji.h"
#include "TKontrolerAplikacjiMarkiZemo.h"
#include "TLockFileInstanceGuard.h"
#include "TModelFactoryTable.h"
#include "TSerialPortEnumerator.h"
#include "TVark_v2.h"
#include "Translate.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace program {

class NoSerialPorts final : public TSerialPortEnumerator {
public:
    std::vector<std::string> ListDeviceNames() override { return {}; }
    std::vector<TSerialPortDescription> ListDescriptions() override { return {}; }
};

/// The converter's port on a clock that moves only with the program's ticks: the time the
/// port would wait (a settling pause, a wait for the controller's answer in a blocking read)
/// passes on that clock instead.
class WaitingFtdiPort final : public TCommPort_FTDI {
public:
    WaitingFtdiPort(std::unique_ptr<TFtdiDriver> driver, FakeClock& clock)
        : TCommPort_FTDI(std::move(driver)), clock_(clock) {}

protected:
    void Pause(TMillis ms) override { clock_.Advance(ms); }
    void WaitForInput(TMillis ms) override { clock_.Advance(ms); }

private:
    FakeClock& clock_;
};

class ProgramRig {
public:
    explicit ProgramRig(int generation) : oldHome_(qgetenv("HOME")), sim(generation) {
        qputenv("HOME", home_.path().toUtf8());
        QStandardPaths::setTestModeEnabled(true);
        InstallLogicCreators();
        QDir(folder_.path()).mkpath("Lang");
        for (const char* file : {"English.lng", "Polish.lng", "kodyOBD_en.txt", "kodyOBD_pl.txt"}) {
            EXPECT_TRUE(QFile::copy(QString(ZEMO_SOURCE_DIR) + "/Lang/" + file,
                                    folder_.filePath(QString("Lang/") + file)));
        }
        pump_->onEvents = [this] { Serve(); };
        auto driverOwned = std::make_unique<FakeFtdiDriver>();
        driver = driverOwned.get();
        // The controller answers at once, also while the program waits for it in a blocking
        // read (a settings file saved), as a controller on a line does.
        driver->onWritten = [this] { Serve(); };
        TApplicationParts parts;
        parts.rs232Port = std::make_shared<QuietRS232Port>(std::make_unique<NoSerialPorts>());
        ftdi = std::make_shared<WaitingFtdiPort>(std::move(driverOwned), clock);
        parts.ftdiPort = ftdi;
        parts.initialiser = std::make_shared<TInicjalizatorWersji>(pump_, ModelFactoryTable());
        parts.instanceGuard = std::make_unique<TLockFileInstanceGuard>(folder_.filePath("run").toStdString());
        parts.programFolder = folder_.path().toStdString();
        // The version the language files were written for: no box about them.
        parts.fileVersion = "1.0.0.1";
        app = std::make_unique<TKontrolerAplikacji>(std::move(parts));
        auto presenterOwned = std::make_unique<RecordingDialogPresenter>();
        presenter = presenterOwned.get();
        auto brandOwned = std::make_unique<TKontrolerAplikacjiMarkiZemo>(std::move(presenterOwned));
        brand = brandOwned.get();
        app->SetBrandController(std::move(brandOwned));
        auto chooserOwned = std::make_unique<ScriptedChoicePresenter>();
        chooser = chooserOwned.get();
        brand->SetChoicePresenter(std::move(chooserOwned));
        form = std::make_unique<TFormMain>();
        CreateProgramForms(*form);
    }

    ~ProgramRig() {
        // The windows go before the controllers their logic subscribed to.
        form.reset();
        app.reset();
        SetTranslateHook({});
        UninstallLogicCreators();
        qputenv("HOME", oldHome_);
    }
    ProgramRig(const ProgramRig&) = delete;
    ProgramRig& operator=(const ProgramRig&) = delete;

    /// Started as the program starts (the brand's start-up, the settings, the main window
    /// shown), then connected to the controller behind the one converter: identified, its
    /// settings read and the connection recorded.
    void StartAndConnect() {
        brand->Start();
        app->LoadSettings();
        form->show();
        brand->LoadSettings();
        ConnectOverFtdi(*app, *driver, *ftdi, sim);
        ASSERT_TRUE(app->GetModel() && app->GetModel()->IsConnected());
        RunFor(3000);
    }

    /// The program's ticks for the time, 20 ms apart, the controller answering between them;
    /// the live read is due every 100 ms while its timer runs.
    void RunFor(TMillis ms) {
        for (TMillis t = 0; t < ms; t += TKontrolerAplikacji::kProcessingIntervalMs) {
            clock.Advance(TKontrolerAplikacji::kProcessingIntervalMs);
            if (++ticks_ % 5 == 0 && app->IsLiveReadTimerEnabled()) {
                app->OnPollTimer();
            }
            app->Process();
            Serve();
        }
    }

    /// The converter is pulled out: the controller behind it hears nothing more.
    void Unplug() { driver->Unplug(); }
    /// Another controller behind the converter, plugged in and connected as at the start; the
    /// rig's own `sim` is no longer answered. It must outlive the rig's ticks.
    void PlugIn(SimulatedVarkV2& controller) {
        far_ = &controller;
        ConnectOverFtdi(*app, *driver, *ftdi, controller);
        RunFor(3000);
    }

    /// The Language menu's entry of that language, chosen.
    void ChooseLanguage(const std::string& language) {
        for (QAction* item : form->MainMenuJezyk->actions()) {
            if (item->text().remove('&') == QString::fromStdString(language)) {
                item->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no language " << language;
    }

    /// Every frame of the command the controller heard since the last `ClearRequests`.
    [[nodiscard]] int RequestsOf(std::uint8_t command) const {
        int count = 0;
        for (const TBytes& request : sim.Requests()) {
            count += request.size() > 1 && request[1] == command ? 1 : 0;
        }
        return count;
    }

    [[nodiscard]] std::shared_ptr<TVark_v2> Model() const { return app->GetModel(); }
    [[nodiscard]] std::string DataFile(const char* name) const { return home_.filePath(name).toStdString(); }

private:
    void Serve() { ServeFtdiFarEnd(*driver, far_ != nullptr ? *far_ : sim, ftdiPending_); }

    QByteArray oldHome_;
    QTemporaryDir home_;
    QTemporaryDir folder_;
    TBytes ftdiPending_;
    int ticks_ = 0;
    /// The controller behind the converter, when another than `sim`.
    SimulatedVarkV2* far_ = nullptr;

public:
    // Declared in the order they must be built: the fake clock outlives the controller.
    FakeClock clock;
    SimulatedVarkV2 sim;
    FakeFtdiDriver* driver = nullptr;
    std::shared_ptr<WaitingFtdiPort> ftdi;

private:
    std::shared_ptr<recognition::FakePump> pump_ = std::make_shared<recognition::FakePump>(clock);

public:
    std::unique_ptr<TKontrolerAplikacji> app;
    TKontrolerAplikacjiMarkiZemo* brand = nullptr;
    RecordingDialogPresenter* presenter = nullptr;
    ScriptedChoicePresenter* chooser = nullptr;
    std::unique_ptr<TFormMain> form;
};

} // namespace program
