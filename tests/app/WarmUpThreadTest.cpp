// Start-up work done on a thread of its own beside the main thread.

#include "WarmUpThread.h"

#include <clocale>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <iterator>
#include <langinfo.h>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace {

std::ptrdiff_t ThreadsOfThisProcess() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                         std::filesystem::directory_iterator());
}

// The application object sets the process's locale while the font configuration is read on
// the warm-up thread: the work keeps the C locale, so that no number it reads is taken in a
// locale that changes under it.
TEST(WarmUpThread, TheWorkRunsInTheCLocaleWhateverTheProcessIsSetTo) {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    std::string codeset;
    bool done = false;
    {
        TWarmUpThread thread([&] {
            codeset = ::nl_langinfo(CODESET);
            done = true;
        });
        thread.Finish();
        EXPECT_TRUE(done);
    }
    const std::string process = ::nl_langinfo(CODESET);
    (void)std::setlocale(LC_ALL, before.c_str());
    EXPECT_EQ(process, "UTF-8");
    EXPECT_EQ(codeset, "ANSI_X3.4-1968");
}

// Some starts have no work to warm up: nothing runs, and the wait for it ends at once.
TEST(WarmUpThread, WithoutWorkNothingStarts) {
    const std::ptrdiff_t before = ThreadsOfThisProcess();
    TWarmUpThread none{std::function<void()>()};
    EXPECT_EQ(ThreadsOfThisProcess(), before);
    none.Finish();
}

// Work that fails leaves the program running: what it did not finish is done where it is
// first needed.
TEST(WarmUpThread, WorkThatFailsEndsOnlyItsThread) {
    bool started = false;
    TWarmUpThread failing([&started] {
        started = true;
        throw std::runtime_error("no font configuration");
    });
    failing.Finish();
    EXPECT_TRUE(started);
}

} // namespace
