#include <QApplication>
#include <gtest/gtest.h>

// Widget tests run with a QApplication on the offscreen platform, also when started
// directly rather than through CTest.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
