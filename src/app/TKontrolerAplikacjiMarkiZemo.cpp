#include "TKontrolerAplikacjiMarkiZemo.h"

#include "TProgramWindow.h"

#include <QWidget>

std::string TKontrolerAplikacjiMarkiZemo::GetDefaultLanguageFile() {
    return ProgramFolder() + "/Lang/Polish.lng";
}

void TKontrolerAplikacjiMarkiZemo::SetLanguageFile(const std::string& path) {
    TKontrolerAplikacjiMarkiOgolny::SetLanguageFile(path);
    // The about box's contact label keeps its own character set; Qt fonts need none.
    if (TProgramWindow* tab = FindBuiltProgramWindow(kParametersTab)) {
        tab->SetLanguageFileName(path);
    }
}

void TKontrolerAplikacjiMarkiZemo::SetMainWindowEnabled(bool enabled) {
    QWidget* main = MainWindow();
    if (main == nullptr) {
        return;
    }
    // Disabling the main window itself would disable every window it owns, the message box
    // that locks it among them: only the main window's own content stops taking input.
    if (!enabled) {
        if (mainWindowLocks_++ > 0) {
            return;
        }
        for (QWidget* child : main->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow() && child->isEnabledTo(main)) {
                child->setEnabled(false);
                lockedContent_.emplace_back(child);
            }
        }
        return;
    }
    if (mainWindowLocks_ == 0 || --mainWindowLocks_ > 0) {
        return;
    }
    for (const QPointer<QWidget>& child : lockedContent_) {
        if (child) {
            child->setEnabled(true);
        }
    }
    lockedContent_.clear();
}
