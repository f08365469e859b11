#include <QApplication>
#include <QMainWindow>

#include "Version.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Zemo");
    QApplication::setApplicationVersion(ZEMO_VERSION_TEXT);

    QMainWindow window;
    window.setWindowTitle("Zemo");
    window.resize(1024, 700);
    window.show();
    return QApplication::exec();
}
