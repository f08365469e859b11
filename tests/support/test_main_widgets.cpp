#include <QApplication>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#endif

// Widget tests run with a QApplication on the offscreen platform, also when started
// directly rather than through CTest.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
#if defined(__SANITIZE_ADDRESS__)
    // The software graphics driver is unloaded before the leak check at exit, and its leaks
    // then show without a module name that a suppression could match: it stays loaded.
    (void)dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
#endif
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
