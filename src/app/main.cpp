#include "TDialogBox.h"
#include "TModelFactoryTable.h"
#include "TQtDialogPresenter.h"
#include "Version.h"

#include <QApplication>
#include <QMainWindow>

#include <memory>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Zemo");
    QApplication::setApplicationVersion(ZEMO_VERSION_TEXT);

    // Models build their generation's controller logic; messages appear as Qt message boxes.
    InstallLogicCreators();
    SetDialogBox(std::make_shared<TDialogBox>(std::make_unique<TQtDialogPresenter>()));

    QMainWindow window;
    window.setWindowTitle("Zemo");
    window.resize(1024, 700);
    window.show();
    const int code = QApplication::exec();
    SetDialogBox(nullptr);
    return code;
}
