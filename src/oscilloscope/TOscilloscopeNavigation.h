#pragma once

#include <array>
#include <functional>
#include <string>

/// The part of the recording the chart shows and where its controls stand.
struct TOscViewPort {
    double bottomMin = 0.0;
    double bottomMax = 200.0;
    double leftMin = 0.0;
    double leftMax = 5.0;
    int scrollPosition = 0;
    int scrollMax = 0;
    bool scrollVisible = false;
    /// The vertical cursor follows the mouse (only while a recording is shown).
    bool cursorActive = false;
    double cursorX = 0.0;
    /// The chart's title: the shown recording's description, empty in live mode.
    std::string title;
    /// The zoom buttons work and the search buttons are offered.
    bool fileControls = false;
};

/// Where the oscilloscope chart stands within the live samples or a shown recording: the
/// window's start and width, the scroll bar, the zoom and the view from before it, the
/// cursor and the scrolling at the chart's edges. It knows nothing of series or files: what
/// follows from a move (records to read, values under the cursor, a redraw) it asks of its
/// owner through `THooks`.
class TOscilloscopeNavigation {
public:
    struct THooks {
        /// A recording is shown (the cursor and the edge scrolling work only then).
        std::function<bool()> fileMode;
        /// Live drawing runs (undoing a zoom then goes back to the default view).
        std::function<bool()> running;
        /// The window moved or changed width: the records now in it are read.
        std::function<void()> windowMoved;
        /// The cursor stands at x: the values there are shown.
        std::function<void(double)> cursorMoved;
        /// The chart shows `View` anew.
        std::function<void()> viewChanged;
    };

    TOscilloscopeNavigation() = default;
    explicit TOscilloscopeNavigation(THooks hooks) : hooks_(std::move(hooks)) {}
    void SetHooks(THooks hooks) { hooks_ = std::move(hooks); }

    [[nodiscard]] int Width() const;
    void ResetView();
    /// The scroll bar moved to position (clamped to its range).
    void SetScrollPosition(int position);
    /// The scroll bar's range ends at max (never below 0); a position past it moves back.
    void SetScrollMax(int max);
    void ScrollBarChange();
    void NarrowView();
    void WidenView();
    /// A rectangle drawn with the mouse: the chart shows it.
    void ZoomTo(double bottomMin, double bottomMax, double leftMin, double leftMax);
    /// A rectangle drawn backwards: the view from before the zoom, or the default one.
    void UndoZoom();
    /// The chart was dragged to show bottom from bottomMin.
    void PanTo(double bottomMin);
    /// Centres the window on x and puts the cursor there (a shown recording only).
    void GoToSample(double x);
    /// The mouse moved over the chart: the cursor to x, and whether it is in an edge zone.
    void MouseMoved(double x, bool leftEdge, bool rightEdge);
    void AutoScrollStep();

    TOscViewPort View;
    double CursorX = -999999999.0;
    bool Zoomed = false;
    /// Bottom-axis maximum and minimum, left-axis minimum and maximum, scroll position.
    std::array<double, 5> SavedView{};
    /// Width of the bottom axis in samples.
    int VisiblePoints = 200;
    int MaxPoints = 500;
    bool EdgeScrollArmed = false;
    bool ScrollLeft = false;
    bool ScrollRight = false;

private:
    void SaveView();
    void MoveScroll(int position);
    void ApplyWidth();
    [[nodiscard]] bool FileMode() const { return hooks_.fileMode && hooks_.fileMode(); }
    [[nodiscard]] bool Running() const { return hooks_.running && hooks_.running(); }
    void LoadRecorderWindow() {
        if (hooks_.windowMoved) {
            hooks_.windowMoved();
        }
    }
    void ShowValuesAt(double x) {
        if (hooks_.cursorMoved) {
            hooks_.cursorMoved(x);
        }
    }
    void ViewChanged() {
        if (hooks_.viewChanged) {
            hooks_.viewChanged();
        }
    }

    THooks hooks_;
};
