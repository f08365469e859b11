// The brand controller's dialogs for the controller settings files.

#include "TKontrolerAplikacji.h"
#include "TKontrolerAplikacjiMarkiOgolny.h"
#include "TQtChoicePresenter.h"
#include "TScopeGuard.h"
#include "Translate.h"

#include <QApplication>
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
        WithHourglass(MainWindow(), [&path] { GetKontrolerAplikacji()->SaveSettingsFile(path); });
    }
}
