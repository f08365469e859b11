/*
 * Moves the chart's visible window over the samples by scrolling, zooming, panning and changing
 * its width. A changed scroll position goes through MoveScroll to ScrollBarChange, which shifts
 * the bottom axis, loads the recorder window and carries an active cursor along. SavedView holds
 * the unzoomed view that UndoZoom returns to, and Zoomed decides whether a scroll overwrites it.
 */
#include "TOscilloscopeNavigation.h"

#include <algorithm>

namespace {

constexpr double kLeftAxisMax = 5.0;
constexpr int kDefaultWidth = 200;
constexpr int kZoomStep = 100;
/// The edge scrolling's step, the scroll bar's small change.
constexpr int kSmallScroll = 5;

} // namespace

// Drops the fraction, so a zoomed window 5.7 wide becomes 5 wide at its next scroll.
int TOscilloscopeNavigation::Width() const {
    return static_cast<int>(View.bottomMax - View.bottomMin);
}

void TOscilloscopeNavigation::SaveView() {
    // UndoZoom reads these by index, so the order, maximum first for the bottom axis, must match
    // there.
    SavedView = {View.bottomMax, View.bottomMin, View.leftMin, View.leftMax,
                 static_cast<double>(View.scrollPosition)};
}

void TOscilloscopeNavigation::MoveScroll(int position) {
    position = std::clamp(position, 0, View.scrollMax);
    // An unchanged position loads nothing, so callers that need the records regardless load them
    // themselves.
    if (position != View.scrollPosition) {
        View.scrollPosition = position;
        ScrollBarChange();
    }
}

void TOscilloscopeNavigation::SetScrollMax(int max) {
    // More visible points than MaxPoints would give a negative maximum, and the clamp in
    // MoveScroll needs at least 0.
    View.scrollMax = std::max(0, max);
    if (View.scrollPosition > View.scrollMax) {
        MoveScroll(View.scrollMax);
    }
}

void TOscilloscopeNavigation::SetScrollPosition(int position) {
    MoveScroll(position);
    ViewChanged();
}

void TOscilloscopeNavigation::ScrollBarChange() {
    const int width = Width();
    // The cursor moves as far as the window and keeps its place on screen: when the minimum goes
    // from 40 to 50, a cursor at 100 goes to 110.
    const double delta = View.scrollPosition - View.bottomMin;
    View.bottomMin = View.scrollPosition;
    View.bottomMax = View.scrollPosition + width;
    // The records of the new window are read before the cursor's values are written, so
    // that the windows bound to the recording show the cursor's sample.
    LoadRecorderWindow();
    if (View.cursorActive) {
        View.cursorX += delta;
        if (View.cursorX != CursorX) {
            CursorX = View.cursorX;
            ShowValuesAt(CursorX);
        }
    }
    if (!Zoomed) {
        SaveView();
    }
    ViewChanged();
}

void TOscilloscopeNavigation::UndoZoom() {
    if (Zoomed && !Running()) {
        Zoomed = false;
        View.bottomMin = SavedView[1];
        View.bottomMax = SavedView[0];
        View.leftMin = SavedView[2];
        View.leftMax = SavedView[3];
        // The axis range is restored first, so that ScrollBarChange works with the unzoomed width.
        MoveScroll(static_cast<int>(SavedView[4]));
        SetScrollMax(MaxPoints - VisiblePoints);
    } else {
        Zoomed = false;
        View.bottomMin = 0.0;
        View.bottomMax = VisiblePoints;
        View.leftMin = 0.0;
        View.leftMax = kLeftAxisMax;
        MoveScroll(0);
        SetScrollMax(MaxPoints - VisiblePoints);
        SaveView();
        // MoveScroll(0) does nothing when the position is already 0, hence the explicit load.
        LoadRecorderWindow();
    }
    ViewChanged();
}

void TOscilloscopeNavigation::ResetView() {
    UndoZoom();
    VisiblePoints = kDefaultWidth;
    View.bottomMin = 0.0;
    View.bottomMax = kDefaultWidth;
    View.leftMin = 0.0;
    View.leftMax = kLeftAxisMax;
    MoveScroll(0);
    SaveView();
    ViewChanged();
}

void TOscilloscopeNavigation::ApplyWidth() {
    View.bottomMin = 0.0;
    View.bottomMax = VisiblePoints;
    View.leftMin = 0.0;
    View.leftMax = kLeftAxisMax;
    SetScrollMax(MaxPoints - VisiblePoints);
    MoveScroll(0);
    Zoomed = false;
    SaveView();
    LoadRecorderWindow();
    ViewChanged();
}

void TOscilloscopeNavigation::NarrowView() {
    if (VisiblePoints > kDefaultWidth) {
        // Takes off a step, then rounds down to a whole hundred: 450 gives 350, then 300.
        VisiblePoints = (VisiblePoints - kZoomStep) / kZoomStep * kZoomStep;
        ApplyWidth();
    }
}

void TOscilloscopeNavigation::WidenView() {
    if (VisiblePoints < MaxPoints) {
        VisiblePoints = std::min(VisiblePoints + kZoomStep, MaxPoints);
        ApplyWidth();
    }
}

void TOscilloscopeNavigation::ZoomTo(double bottomMin, double bottomMax, double leftMin, double leftMax) {
    View.bottomMin = std::min(bottomMin, bottomMax);
    View.bottomMax = std::max(bottomMin, bottomMax);
    View.leftMin = std::min(leftMin, leftMax);
    View.leftMax = std::max(leftMin, leftMax);
    // Set before scrolling, or ScrollBarChange would save the zoomed window over the view to
    // return to.
    Zoomed = true;
    if (View.scrollVisible) {
        SetScrollMax(static_cast<int>(MaxPoints - (View.bottomMax - View.bottomMin)));
        MoveScroll(static_cast<int>(View.bottomMin));
    }
    ViewChanged();
}

void TOscilloscopeNavigation::PanTo(double bottomMin) {
    const double width = View.bottomMax - View.bottomMin;
    View.bottomMin = bottomMin;
    View.bottomMax = bottomMin + width;
    if (View.scrollVisible) {
        MoveScroll(static_cast<int>(bottomMin));
    }
    if (!Zoomed) {
        SaveView();
    }
    ViewChanged();
}

void TOscilloscopeNavigation::GoToSample(double x) {
    if (!FileMode()) {
        return;
    }
    // Centres the sample where the scroll range allows: x 500 in a window 200 wide scrolls to 400.
    MoveScroll(static_cast<int>(x - Width() * 0.5));
    // Set after the move, which would otherwise shift the cursor away from x.
    View.cursorX = x;
    ScrollBarChange();
    ShowValuesAt(x);
}

void TOscilloscopeNavigation::MouseMoved(double x, bool leftEdge, bool rightEdge) {
    if (View.cursorActive) {
        View.cursorX = x;
        if (x != CursorX) {
            CursorX = x;
            ShowValuesAt(x);
        }
    }
    EdgeScrollArmed = FileMode() && (leftEdge || rightEdge);
    ScrollLeft = FileMode() && leftEdge;
    // The left edge wins when both are reported, so AutoScrollStep never scrolls both ways.
    ScrollRight = FileMode() && rightEdge && !leftEdge;
}

void TOscilloscopeNavigation::AutoScrollStep() {
    if (!FileMode()) {
        return;
    }
    if (ScrollLeft) {
        SetScrollPosition(View.scrollPosition - kSmallScroll);
    }
    if (ScrollRight) {
        SetScrollPosition(View.scrollPosition + kSmallScroll);
    }
}
