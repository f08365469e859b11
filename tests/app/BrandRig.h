#pragma once

// The Zemo brand controller on a program folder of its own (with Lang/Polish.lng), an
// application controller with test parts, the recording presenter behind the dialog box, an
// empty main window registered as the main window, and the data folder in the test location
// under a home folder of its own, so test processes running side by side never share it.

#include "RecordingDialogPresenter.h"
#include "TKontrolerAplikacji.h"
#include "TKontrolerAplikacjiMarkiZemo.h"
#include "TLockFileInstanceGuard.h"
#include "TProgramWindow.h"
#include "Translate.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace brand {

inline QString DataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Zemo II";
}

inline void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(content);
    }
}

/// A window under a name that records what the brand asks of it.
class RecordedWindow final : public TProgramWindow {
public:
    RecordedWindow(std::string name, std::vector<std::string>& log, QWidget* widget = nullptr)
        : name_(std::move(name)), log_(log), widget_(widget) {
        RegisterProgramWindow(name_, this);
    }
    ~RecordedWindow() override { UnregisterProgramWindow(name_, this); }
    RecordedWindow(const RecordedWindow&) = delete;
    RecordedWindow& operator=(const RecordedWindow&) = delete;

    QWidget* Widget() override { return widget_; }
    void SetVirtualVark(const std::shared_ptr<TAVirtualVark>& /*model*/, TBindReason /*reason*/) override {
        log_.push_back("bind " + name_);
    }
    void Process() override { log_.push_back("refresh " + name_); }
    void SetLanguageFileName(const std::string& /*path*/) override { log_.push_back("language " + name_); }
    void LoadSettings(TCustomIniFile& /*ini*/) override { log_.push_back("load " + name_); }
    void SaveSettings(TCustomIniFile& /*ini*/) override { log_.push_back("save " + name_); }

private:
    std::string name_;
    std::vector<std::string>& log_;
    QWidget* widget_;
};

class BrandRig {
public:
    BrandRig() : oldHome(qgetenv("HOME")) {
        qputenv("HOME", home.path().toUtf8());
        QStandardPaths::setTestModeEnabled(true);
        QDir(folder.path()).mkpath("Lang");
        WriteFile(folder.filePath("Lang/Polish.lng"), "801=Brak połączenia\n");
        WriteFile(folder.filePath("Lang/English.lng"), "801=Not connected\n");
        StartProgram();
    }

    ~BrandRig() {
        StopProgram();
        qputenv("HOME", oldHome);
    }
    BrandRig(const BrandRig&) = delete;
    BrandRig& operator=(const BrandRig&) = delete;

    /// A new application and brand controller on the same folders, as a new run of the
    /// program: nothing of the last run but its files.
    void StartProgram() {
        TApplicationParts parts;
        parts.instanceGuard = std::make_unique<TLockFileInstanceGuard>(folder.filePath("run").toStdString());
        parts.programFolder = folder.path().toStdString();
        parts.fileVersion = "2.5.0.1";
        app = std::make_unique<TKontrolerAplikacji>(std::move(parts));
        auto presenterOwned = std::make_unique<RecordingDialogPresenter>();
        presenter = presenterOwned.get();
        auto brandOwned = std::make_unique<TKontrolerAplikacjiMarkiZemo>(std::move(presenterOwned));
        brandController = brandOwned.get();
        app->SetBrandController(std::move(brandOwned));
        mainWindow = std::make_unique<QMainWindow>();
        main = std::make_unique<RecordedWindow>("TFormMain", log, mainWindow.get());
    }

    void StopProgram() {
        app.reset();
        main.reset();
        mainWindow.reset();
        SetTranslateHook({});
        log.clear();
    }

    [[nodiscard]] QString IniPath() const { return DataFolder() + "/Settings 2.5.0.1.ini"; }
    [[nodiscard]] std::string LangFile(const char* name) const {
        return folder.filePath(QString("Lang/") + name).toStdString();
    }

    QByteArray oldHome;
    QTemporaryDir home;
    QTemporaryDir folder;
    std::vector<std::string> log;
    std::unique_ptr<TKontrolerAplikacji> app;
    TKontrolerAplikacjiMarkiZemo* brandController = nullptr;
    RecordingDialogPresenter* presenter = nullptr;
    std::unique_ptr<QMainWindow> mainWindow;
    std::unique_ptr<RecordedWindow> main;
};

} // namespace brand
