#include <QCoreApplication>
#include <gtest/gtest.h>

// Headless tests run with a QCoreApplication so that Qt timers and event loops work.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
