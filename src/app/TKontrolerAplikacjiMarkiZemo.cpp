#include "TKontrolerAplikacjiMarkiZemo.h"

#include "TProgramWindow.h"

#include <QWidget>

void TKontrolerAplikacjiMarkiZemo::BindEditionWindows(const std::shared_ptr<TAVirtualVark>& model,
                                                      std::vector<std::string>& failures) {
    if (TProgramWindow* tab = FindProgramWindow(kParametersTab)) {
        BindWindow(*tab, model, failures);
    }
}

std::string TKontrolerAplikacjiMarkiZemo::GetDefaultLanguageFile() {
    return ProgramFolder() + "/Lang/Polish.lng";
}

void TKontrolerAplikacjiMarkiZemo::SetLanguageFile(const std::string& path) {
    TKontrolerAplikacjiMarkiOgolny::SetLanguageFile(path);
    // The about box's contact label keeps its own character set; Qt fonts need none.
    if (TProgramWindow* tab = FindProgramWindow(kParametersTab)) {
        tab->SetLanguageFileName(path);
    }
}

void TKontrolerAplikacjiMarkiZemo::SetMainWindowEnabled(bool enabled) {
    if (QWidget* main = MainWindow()) {
        main->setEnabled(enabled);
    }
}
