#include "DecimalComma.h"
#include "FirstPaintMark.h"
#include "ProgramForms.h"
#include "SoftwareRendererThreads.h"
#include "TCommPort_FTDI.h"
#include "TCommPort_RS232.h"
#include "TDialogBox.h"
#include "TFixedSerialPortList.h"
#include "TFormMain.h"
#include "TKontrolerAplikacji.h"
#include "TKontrolerAplikacjiMarkiOgolny.h"
#include "TKontrolerAplikacjiMarkiZemo.h"
#include "TLogindKeepAwake.h"
#include "TLogindPowerEvents.h"
#include "TModelFactoryTable.h"
#include "TNoFtdiDriver.h"
#include "TProgramWindow.h"
#include "TQtDialogPresenter.h"
#include "TTerminationSignal.h"
#include "TZemoApplication.h"
#include "Version.h"
#include "WarmUpThread.h"

#include <QApplication>

#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

int Run() {
    TApplicationParts parts;
    parts.powerEvents = std::make_unique<TLogindPowerEvents>();
    parts.keepAwake = std::make_unique<TLogindKeepAwake>();
    if (qEnvironmentVariableIsSet("ZEMO_SERIAL_PORTS")) {
        // Only the ports named there, and no FTDI converter.
        parts.rs232Port = std::make_shared<TCommPort_RS232>(std::make_unique<TFixedSerialPortList>(
            TFixedSerialPortList::Parse(qEnvironmentVariable("ZEMO_SERIAL_PORTS").toStdString())));
        parts.ftdiPort = std::make_shared<TCommPort_FTDI>(std::make_unique<TNoFtdiDriver>());
    }
    auto controller = std::make_unique<TKontrolerAplikacji>(std::move(parts));
    auto brand = std::make_unique<TKontrolerAplikacjiMarkiZemo>();
    TKontrolerAplikacjiMarkiZemo* brandController = brand.get();
    controller->SetBrandController(std::move(brand));

    // The main window comes on screen first, with what it shows at once; the frames of its
    // other pages and the other windows are built as soon as it is there (or when one of
    // them is asked for before), and are then bound as start-up binds every window.
    auto mainWindow = std::make_unique<TFormMain>(nullptr, true);
    DeferProgramWindows([&mainWindow, brandController] {
        const std::vector<const TProgramWindow*> before = TKontrolerAplikacjiMarkiOgolny::BuiltWindows();
        mainWindow->CreateHiddenFrames();
        CreateProgramForms(*mainWindow);
        mainWindow->RecolourProgramWindows();
        if (GetKontrolerAplikacjiMarki() == brandController) {
            brandController->AddLateWindows(before);
        }
    });
    // Nothing is built late once the windows are going.
    struct TNoLateWindows {
        ~TNoLateWindows() { DeferProgramWindows(nullptr); }
    } noLateWindows;
    // The session's end closes the main window the normal way, settings saved.
    const TTerminationSignal termination([&mainWindow, &controller] {
        // A search or recognition under way is stopped first, so that it ends quietly; every
        // event loop ends, a message box's too, also during start-up.
        controller->Disconnect();
        if (mainWindow) {
            (void)mainWindow->close();
        }
        QApplication::exit(0);
    });
    const TStartResult start = controller->StartAplikacji();
    if (start.endNow) {
        DeferProgramWindows(nullptr);
        mainWindow.reset();
        controller.reset();
        return start.exitCode;
    }
    if (!termination.WasSignalled()) {
        (void)QApplication::exec();
    }
    controller->Shutdown();
    // The windows go before the controllers their logic subscribed to.
    DeferProgramWindows(nullptr);
    mainWindow.reset();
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
    // The environment is set before the first thread reads it.
    LimitSoftwareRendererThreads();
    // The application object takes the desktop's start-up notice out of the environment as it
    // connects, while fontconfig would be reading the environment: launched with a notice, the
    // program reads the font configuration when it is first needed.
    TWarmUpThread fontConfiguration(qEnvironmentVariableIsSet("DESKTOP_STARTUP_ID") ? std::function<void()>()
                                                                                    : ReadFontConfiguration);
    TZemoApplication application(argc, argv);
    // The main window measures its texts as it is built.
    fontConfiguration.Finish();
    InstallFirstPaintMark();
    QApplication::setApplicationName("Zemo");
    QApplication::setApplicationVersion(ZEMO_VERSION_TEXT);
    // Before any window exists: every number shown or typed with decimals uses the comma.
    // Qt's default locale is set before another thread may read it.
    UseDecimalCommaEverywhere();
    // The main window's first paint reads an image.
    TWarmUpThread imageFormats(LoadImageFormatPlugins);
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
