// The brand controller's dialogs for the controller settings files.

#include "TKontrolerAplikacji.h"
#include "TKontrolerAplikacjiMarkiOgolny.h"
#include "TQtChoicePresenter.h"
#include "TScopeGuard.h"
#include "Translate.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace {

constexpr const char* kSettingsExtension = "ust";

/// The hourglass while the work runs, the main window drawn without the dialog first.
template <class TWork> void WithHourglass(QWidget* main, TWork work) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TScopeGuard cursor([] { QApplication::restoreOverrideCursor(); });
    if (main != nullptr) {
        main->repaint();
    }
    QCoreApplication::processEvents();
    work();
}

} // namespace

bool TKontrolerAplikacjiMarkiOgolny::ChooseSettingsFile(bool save, std::string& path) {
    if (!chooser_) {
        chooser_ = std::make_unique<TQtChoicePresenter>();
    }
    std::string chosen = settingsFileFolder_;
    if (const TKontrolerAplikacji* application = GetKontrolerAplikacji();
        !save && application != nullptr && !application->GetSettingsFileToRetry().empty()) {
        // A file whose upload failed is proposed again, so that it can be loaded at once.
        chosen = application->GetSettingsFileToRetry();
    }
    if (chosen.empty()) {
        // Not the process's working folder, which means nothing to the user: where the
        // program keeps its own settings file, or the user's home.
        const QString data = QDir::cleanPath(QString::fromStdString(GetDataFolder()));
        chosen = (QFileInfo(data).isDir() ? data : QDir::homePath()).toStdString();
    }
    const bool taken =
        save ? chooser_->ChooseFileToSave(Translate("91"), Translate("91_V1"), kSettingsExtension, chosen)
             : chooser_->ChooseFileToOpen(Translate("90"), Translate("90_V1"), chosen);
    if (!taken || chosen.empty()) {
        return false;
    }
    path = chosen;
    settingsFileFolder_ = QFileInfo(QString::fromStdString(chosen)).absolutePath().toStdString();
    return true;
}

void TKontrolerAplikacjiMarkiOgolny::LoadSettingsFileWithDialog() {
    std::string path;
    if (GetKontrolerAplikacji() != nullptr && ChooseSettingsFile(false, path)) {
        WithHourglass(MainWindow(), [&path] { GetKontrolerAplikacji()->LoadSettingsFile(path); });
    }
}

void TKontrolerAplikacjiMarkiOgolny::SaveSettingsFileWithDialog() {
    std::string path;
    if (GetKontrolerAplikacji() != nullptr && ChooseSettingsFile(true, path)) {
        WithHourglass(MainWindow(), [&path] { (void)GetKontrolerAplikacji()->SaveSettingsFile(path); });
    }
}
