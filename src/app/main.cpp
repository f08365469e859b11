#include "TDialogBox.h"
#include "TKontrolerAplikacji.h"
#include "TKontrolerAplikacjiMarkiOgolny.h"
#include "TKontrolerAplikacjiMarkiZemo.h"
#include "TLogindKeepAwake.h"
#include "TLogindPowerEvents.h"
#include "TModelFactoryTable.h"
#include "TProgramWindow.h"
#include "TQtDialogPresenter.h"
#include "TZemoApplication.h"
#include "Version.h"

#include <QApplication>
#include <QMainWindow>

#include <exception>
#include <memory>
#include <new>
#include <string>

namespace {

// The main window until the real one exists: an empty window under the main window's name.
class TStandInMainWindow final : public TProgramWindow {
public:
    TStandInMainWindow() {
        window_.setWindowTitle("Zemo");
        window_.resize(1024, 700);
        RegisterProgramWindow("TFormMain", this);
    }
    ~TStandInMainWindow() override { UnregisterProgramWindow("TFormMain", this); }
    TStandInMainWindow(const TStandInMainWindow&) = delete;
    TStandInMainWindow& operator=(const TStandInMainWindow&) = delete;

    QWidget* Widget() override { return &window_; }

private:
    QMainWindow window_;
};

int Run() {
    TApplicationParts parts;
    parts.powerEvents = std::make_unique<TLogindPowerEvents>();
    parts.keepAwake = std::make_unique<TLogindKeepAwake>();
    auto controller = std::make_unique<TKontrolerAplikacji>(std::move(parts));
    controller->SetBrandController(std::make_unique<TKontrolerAplikacjiMarkiZemo>());

    auto mainWindow = std::make_unique<TStandInMainWindow>();
    const TStartResult start = controller->StartAplikacji();
    if (start.endNow) {
        controller.reset();
        return start.exitCode;
    }
    (void)QApplication::exec();
    controller->Shutdown();
    controller.reset();
    return 0;
}

// A failure that ended the program: the brand controller and its dialog box are gone by now.
void ShowFatal(const std::string& text) {
    if (!GetDialogBox()) {
        SetDialogBox(std::make_shared<TDialogBox>(std::make_unique<TQtDialogPresenter>()));
    }
    TKontrolerAplikacjiMarkiOgolny::OnApplicationException(text);
    SetDialogBox(nullptr);
}

} // namespace

int main(int argc, char* argv[]) {
    TZemoApplication application(argc, argv);
    QApplication::setApplicationName("Zemo");
    QApplication::setApplicationVersion(ZEMO_VERSION_TEXT);
    // Models build their generation's controller logic.
    InstallLogicCreators();
    try {
        return Run();
    } catch (const std::bad_alloc&) {
        ShowFatal("Cannot allocate RAM memory for programm! \n Close other appliactions and try again.");
    } catch (const std::exception& failure) {
        ShowFatal(failure.what());
    }
    return 0;
}
