// Where the chart stands within a recording, without series or files: the window and the
// cursor stay within the recording's ends whatever asks them to move, a move reads the
// records it brings into view before it shows the cursor's values, and a zoom is undone to
// the view from before it only while live drawing is stopped.

#include "TOscilloscopeNavigation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class OscNavigation : public ::testing::Test {
protected:
    OscNavigation() {
        nav.SetHooks({
            .fileMode = [this] { return fileMode; },
            .running = [this] { return running; },
            .windowMoved = [this] { log.push_back("window " + std::to_string(nav.View.scrollPosition)); },
            .cursorMoved = [this](double x) { log.push_back("cursor " + std::to_string(static_cast<int>(x))); },
            .viewChanged = [this] { ++viewChanges; },
        });
    }

    /// A recording of `samples` samples shown in the default window, as the core shows one.
    void ShowRecording(int samples) {
        fileMode = true;
        running = false;
        nav.ResetView();
        nav.MaxPoints = samples;
        nav.View.scrollVisible = true;
        nav.SetScrollMax(samples - nav.VisiblePoints);
        nav.ScrollBarChange();
        nav.View.cursorActive = true;
        log.clear();
    }

    void ExpectWithinRecording(const std::string& what) const {
        EXPECT_GE(nav.View.scrollPosition, 0) << what;
        EXPECT_LE(nav.View.scrollPosition, nav.View.scrollMax) << what;
        EXPECT_GE(nav.View.bottomMin, 0.0) << what;
        EXPECT_LE(nav.View.bottomMax, nav.MaxPoints) << what;
        EXPECT_EQ(nav.Width(), nav.VisiblePoints) << what;
    }

    TOscilloscopeNavigation nav;
    bool fileMode = false;
    bool running = true;
    std::vector<std::string> log;
    int viewChanges = 0;
};

TEST_F(OscNavigation, TheWindowStaysWithinTheRecordingsEnds) {
    ShowRecording(1000);
    ASSERT_EQ(nav.View.scrollMax, 800);
    const struct {
        double x;
        int position;
    } goTo[] = {{-30.0, 0}, {0.0, 0}, {99.0, 0}, {101.0, 1}, {500.0, 400}, {899.0, 799}, {999.0, 800}, {5000.0, 800}};
    for (const auto& c : goTo) {
        nav.GoToSample(c.x);
        EXPECT_EQ(nav.View.scrollPosition, c.position) << c.x;
        EXPECT_DOUBLE_EQ(nav.View.cursorX, c.x) << c.x;
        ExpectWithinRecording("go to " + std::to_string(c.x));
    }
    const struct {
        int asked;
        int position;
    } scroll[] = {{-5, 0}, {0, 0}, {800, 800}, {801, 800}, {100000, 800}};
    for (const auto& c : scroll) {
        nav.SetScrollPosition(c.asked);
        EXPECT_EQ(nav.View.scrollPosition, c.position) << c.asked;
        ExpectWithinRecording("scroll to " + std::to_string(c.asked));
    }
    // The edges scroll no further than the ends.
    nav.MouseMoved(995.0, false, true);
    nav.AutoScrollStep();
    EXPECT_EQ(nav.View.scrollPosition, 800);
    nav.SetScrollPosition(3);
    nav.MouseMoved(4.0, true, false);
    nav.AutoScrollStep();
    EXPECT_EQ(nav.View.scrollPosition, 0);
    nav.AutoScrollStep();
    EXPECT_EQ(nav.View.scrollPosition, 0);
    // A narrower range moves a window past its end back.
    nav.SetScrollPosition(800);
    nav.SetScrollMax(300);
    EXPECT_EQ(nav.View.scrollPosition, 300);
    nav.SetScrollMax(-50);
    EXPECT_EQ(nav.View.scrollMax, 0);
    EXPECT_EQ(nav.View.scrollPosition, 0);
}

TEST_F(OscNavigation, AMoveReadsItsRecordsBeforeTheCursorsValuesAndTheCursorMovesWithTheWindow) {
    ShowRecording(1000);
    nav.MouseMoved(50.0, false, false);
    EXPECT_EQ(log, (std::vector<std::string>{"cursor 50"}));
    log.clear();
    viewChanges = 0;
    nav.SetScrollPosition(100);
    EXPECT_EQ(log, (std::vector<std::string>{"window 100", "cursor 150"}));
    EXPECT_DOUBLE_EQ(nav.View.cursorX, 150.0);
    EXPECT_GT(viewChanges, 0);
    // The same position again moves nothing and reads nothing.
    log.clear();
    nav.SetScrollPosition(100);
    EXPECT_TRUE(log.empty());
    // The mouse over the same place tells nothing new.
    nav.MouseMoved(150.0, false, false);
    EXPECT_TRUE(log.empty());
}

TEST_F(OscNavigation, LiveDataHasNothingToGoToAndNoEdgesToScroll) {
    nav.ResetView();
    log.clear();
    nav.GoToSample(500.0);
    nav.MouseMoved(1.0, true, false);
    EXPECT_FALSE(nav.EdgeScrollArmed);
    EXPECT_FALSE(nav.ScrollLeft);
    nav.AutoScrollStep();
    EXPECT_EQ(nav.View.scrollPosition, 0);
    EXPECT_TRUE(log.empty()) << "the cursor is off and the window never moved";
    // Both edges at once scroll left only.
    ShowRecording(1000);
    nav.MouseMoved(1.0, true, true);
    EXPECT_TRUE(nav.EdgeScrollArmed);
    EXPECT_TRUE(nav.ScrollLeft);
    EXPECT_FALSE(nav.ScrollRight);
}

TEST_F(OscNavigation, AZoomIsUndoneToTheViewBeforeItOnlyWhileStopped) {
    ShowRecording(1000);
    nav.SetScrollPosition(300);
    // A rectangle drawn from its bottom right corner.
    nav.ZoomTo(350.0, 320.0, 4.0, 1.0);
    EXPECT_TRUE(nav.Zoomed);
    EXPECT_DOUBLE_EQ(nav.View.bottomMin, 320.0);
    EXPECT_DOUBLE_EQ(nav.View.bottomMax, 350.0);
    EXPECT_DOUBLE_EQ(nav.View.leftMin, 1.0);
    EXPECT_DOUBLE_EQ(nav.View.leftMax, 4.0);
    EXPECT_EQ(nav.View.scrollPosition, 320);
    EXPECT_EQ(nav.View.scrollMax, 970);
    nav.UndoZoom();
    EXPECT_FALSE(nav.Zoomed);
    EXPECT_EQ(nav.View.scrollPosition, 300);
    EXPECT_DOUBLE_EQ(nav.View.bottomMin, 300.0);
    EXPECT_DOUBLE_EQ(nav.View.bottomMax, 500.0);
    EXPECT_DOUBLE_EQ(nav.View.leftMin, 0.0);
    EXPECT_DOUBLE_EQ(nav.View.leftMax, 5.0);
    EXPECT_EQ(nav.View.scrollMax, 800);

    nav.ZoomTo(320.0, 350.0, 1.0, 4.0);
    running = true;
    nav.UndoZoom();
    EXPECT_FALSE(nav.Zoomed);
    EXPECT_EQ(nav.View.scrollPosition, 0) << "running: the default view";
    EXPECT_DOUBLE_EQ(nav.View.bottomMax, 200.0);
}

} // namespace
