// What start-up is measured against: a bare Qt main window, built like the program and
// started the same way by startup_time. It shows an empty main window of the program's size
// and marks its first paint as the program does.

#include "FirstPaintMark.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    InstallFirstPaintMark();
    QMainWindow window;
    window.resize(975, 590);
    window.show();
    return QApplication::exec();
}
