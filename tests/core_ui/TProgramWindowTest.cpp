/*
 * Checks windows that are found by name and whose building can be put off until one is needed. A
 * test hands over a building routine; the lookups for built windows leave it waiting, while
 * `FindProgramWindow` runs it when the name is not there yet. The routine runs at most once, even
 * if it looks for a window itself.
 */
#include "TProgramWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class NamedWindow final : public TProgramWindow {
public:
    // The window is registered under its name for as long as it lives, and the destructor removes
    // the same name and pointer.
    explicit NamedWindow(std::string name) : name_(std::move(name)) { RegisterProgramWindow(name_, this); }
    ~NamedWindow() override { UnregisterProgramWindow(name_, this); }
    // The registry knows the window by its address, so a copy would go unregistered and then
    // unregister a name on its way out.
    NamedWindow(const NamedWindow&) = delete;
    NamedWindow& operator=(const NamedWindow&) = delete;

private:
    std::string name_;
};

/// Two windows whose building waits; the building counts its runs and what it found of
/// the windows while it ran.
class DeferredWindows : public ::testing::Test {
protected:
    void SetUp() override {
        DeferProgramWindows([this] {
            ++builds;
            first = std::make_unique<NamedWindow>("TFormFirst");
            // A window built now that asks for a later one gets nothing, and no second run.
            foundDuringBuild = FindProgramWindow("TFormSecond");
            second = std::make_unique<NamedWindow>("TFormSecond");
        });
    }
    // The routine captures this fixture, so one still waiting must be dropped before the fixture
    // goes.
    void TearDown() override { DeferProgramWindows(nullptr); }

    int builds = 0;
    TProgramWindow* foundDuringBuild = nullptr;
    std::unique_ptr<NamedWindow> first;
    std::unique_ptr<NamedWindow> second;
};

TEST_F(DeferredWindows, WaitWhileTheFanOutsLookAndAreBuiltOnceWhenOneIsAskedFor) {
    NamedWindow shown("TFormShown");
    TProgramWindowByName refreshed("TFormSecond");
    EXPECT_EQ(FindBuiltProgramWindow("TFormSecond"), nullptr);
    EXPECT_EQ(FindBuiltProgramWidget("TFormFirst"), nullptr);
    EXPECT_EQ(refreshed.Get(), nullptr);
    // An unregistered name would start the building here; a registered one does not, as the count
    // below shows.
    EXPECT_EQ(FindProgramWindow("TFormShown"), &shown) << "a built window is found as it is";
    EXPECT_EQ(builds, 0);
    EXPECT_TRUE(ProgramWindowsDeferred());

    const TProgramWindow* asked = FindProgramWindow("TFormSecond");
    EXPECT_EQ(asked, second.get());
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(foundDuringBuild, nullptr);
    EXPECT_FALSE(ProgramWindowsDeferred());
    EXPECT_EQ(refreshed.Get(), second.get()) << "the refresh finds the window once it came";

    EXPECT_EQ(FindProgramWindow("TFormNone"), nullptr);
    // Nothing is waiting any more, so there is nothing to build and the answer is false.
    EXPECT_FALSE(BuildDeferredProgramWindows());
    EXPECT_EQ(builds, 1);
}

TEST_F(DeferredWindows, AreBuiltWhenTheProgramSaysSoOrNeverOnceCancelled) {
    EXPECT_TRUE(BuildDeferredProgramWindows());
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(FindBuiltProgramWindow("TFormFirst"), first.get());

    // The first routine has been used up, so another can be put off; the count staying at 1 shows
    // that the cancelled one never ran.
    DeferProgramWindows([this] { ++builds; });
    DeferProgramWindows(nullptr);
    EXPECT_FALSE(ProgramWindowsDeferred());
    EXPECT_EQ(FindProgramWindow("TFormNone"), nullptr);
    EXPECT_EQ(builds, 1);
}

} // namespace
