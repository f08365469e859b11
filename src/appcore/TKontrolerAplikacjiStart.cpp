#include "TKontrolerAplikacji.h"

#include "ApplicationMessages.h"
#include "TInicjalizatorWersji.h"
#include "TKontrolerAplikacjiMarki.h"
#include "TPortAutoSearch.h"
#include "TSingleInstanceGuard.h"
#include "TVark_v2.h"

#include <QFileInfo>
#include <QString>
#include <QTimer>

#include <exception>
#include <vector>

namespace {

const char* const kStartFailure = "TKontrolerAplikacji::StartAplikacji() - ";
const char* const kInstanceNameSuffix = " Gas program";
const char* const kMissingFileCaption = " - Error / Błąd";

bool FileExists(const std::string& path) {
    return !path.empty() && QFileInfo(QString::fromStdString(path)).isFile();
}

// A whole number, nothing else.
bool ParseNumber(const QString& text, int& value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

} // namespace

bool TKontrolerAplikacji::CheckRequiredFiles() {
    // The zip library is loaded with the first archive, whose failure says so when it cannot
    // be; the default language file is the one file the program cannot start without.
    const std::string languageFile = Brand().GetDefaultLanguageFile();
    if (FileExists(languageFile)) {
        return true;
    }
    const std::string text = "File '" + languageFile +
                             "' not found. Reinstall program!\n \nNieznaleziono pliku '" + languageFile +
                             "'. Zainstaluj program ponownie!";
    if (const std::shared_ptr<TDialogBox> box = GetDialogBox()) {
        // Shown as it stands: a path may hold anything the dialog box would otherwise rework.
        // No language file means no translated caption either: the caption speaks both languages.
        (void)box->MessageBox(text, Brand().GetBrandName() + kMissingFileCaption, MB_OK | MB_ICONSTOP);
    }
    return false;
}

TStartResult TKontrolerAplikacji::StartAplikacji() {
    const TStartResult endNow{true, 0};
    try {
        if (!CheckRequiredFiles()) {
            return endNow;
        }
        Brand().Start();
        LoadSettings();
        if (!instanceGuard_ || !instanceGuard_->TryAcquire(Brand().GetBrandName() + kInstanceNameSuffix)) {
            // Another copy running, or no folder of this user's own to keep the lock in.
            ShowApplicationMessage(TDialogBox::Warning,
                                   instanceGuard_ && !instanceGuard_->HeldByAnother() ? "840_1" : "840");
            return endNow;
        }
        initialiser_->SetLanguageFile(languageFile_);
        model_ = initialiser_->CreateOfflineModel();
        if (TAKontrolerVark_v2* logic = model_->GetControllerLogic()) {
            logic->ApplyFactoryDefaults();
        }
        BindModel(TBindReason::Controller);
        model_->RefreshAllParams();
        RefreshViews();
        state_ = kStateNormal;
        processingTimer_->start();
        Brand().OnStarted();
    } catch (const std::exception& failure) {
        ShowApplicationText(TDialogBox::Error, std::string(kStartFailure) + failure.what());
        return endNow;
    } catch (...) {
        ShowApplicationText(TDialogBox::Error, kStartFailure);
        return endNow;
    }
    return {};
}

void TKontrolerAplikacji::Shutdown() {
    if (brand_) {
        brand_->Stop();
    }
    initialiser_->RequestAbort();
    if (portSearch_) {
        portSearch_->Abort();
    }
    if (brand_) {
        SaveSettings();
    }
}

void TKontrolerAplikacji::GetVersionMajorMinor(int& major, int& minor) const {
    const QStringList parts = QString::fromStdString(fileVersion_).split('.');
    int first = 0;
    int second = 0;
    if (parts.size() >= 2 && ParseNumber(parts[0], first) && ParseNumber(parts[1], second)) {
        major = first;
        minor = second;
        return;
    }
    major = static_cast<int>(initialiser_->GetHighestVersion());
    minor = 0;
}
