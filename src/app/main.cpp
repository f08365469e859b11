#include "DecimalComma.h"
#include "ProgramForms.h"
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
#include "TQtDialogPresenter.h"
#include "TTerminationSignal.h"
#include "TZemoApplication.h"
#include "Version.h"

#include <QApplication>

#include <exception>
#include <memory>
#include <new>
#include <string>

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
    controller->SetBrandController(std::make_unique<TKontrolerAplikacjiMarkiZemo>());

    auto mainWindow = std::make_unique<TFormMain>();
    CreateProgramForms(*mainWindow);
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
        mainWindow.reset();
        controller.reset();
        return start.exitCode;
    }
    if (!termination.WasSignalled()) {
        (void)QApplication::exec();
    }
    controller->Shutdown();
    // The windows go before the controllers their logic subscribed to.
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
    TZemoApplication application(argc, argv);
    QApplication::setApplicationName("Zemo");
    QApplication::setApplicationVersion(ZEMO_VERSION_TEXT);
    // Before any window exists: every number shown or typed with decimals uses the comma.
    UseDecimalCommaEverywhere();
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
