#pragma once

#include "TOscilloscopeSource.h"
#include "TOscyloskopCore.h"

#include <memory>
#include <utility>

/// A view's subscriptions to the live oscilloscope: its handlers of the file-shown and
/// file-closed lists, renewed at every bind, and optionally of the cursor-values list while
/// the view follows a recording. A new oscilloscope object takes the place of the former
/// one; everything is unsubscribed when the follower (a member of the view) goes.
template <class TView> class TOscilloscopeFollower {
public:
    using THandler = void (TView::*)();

    TOscilloscopeFollower(TView* view, THandler onShown, THandler onClosed, THandler onCursor = nullptr)
        : view_(view), onShown_(onShown), onClosed_(onClosed), onCursor_(onCursor) {}
    ~TOscilloscopeFollower() { Unsubscribe(); }
    TOscilloscopeFollower(const TOscilloscopeFollower&) = delete;
    TOscilloscopeFollower& operator=(const TOscilloscopeFollower&) = delete;

    /// Where the program's oscilloscope is found from now on.
    void SetSource(TOscilloscopeSource source) { source_ = std::move(source); }
    /// Subscribes to the program's oscilloscope, when there is one (a subscription already
    /// present is kept once).
    void Renew() {
        const std::shared_ptr<TOscyloskopCore> current = source_ ? source_() : nullptr;
        if (current != oscilloscope_.lock()) {
            Unsubscribe();
        }
        if (current != nullptr) {
            current->OnFileShown.AddSimple(view_, onShown_);
            current->OnFileClosed.AddSimple(view_, onClosed_);
            oscilloscope_ = current;
        }
    }
    /// The oscilloscope subscribed to; null when none.
    [[nodiscard]] std::shared_ptr<TOscyloskopCore> Get() const { return oscilloscope_.lock(); }
    /// Every cursor move of the oscilloscope runs the cursor handler, or no longer does.
    void FollowCursor(bool follow) {
        const std::shared_ptr<TOscyloskopCore> oscilloscope = oscilloscope_.lock();
        if (oscilloscope == nullptr || onCursor_ == nullptr) {
            return;
        }
        if (follow) {
            oscilloscope->OnCursorValues.AddSimple(view_, onCursor_);
        } else {
            oscilloscope->OnCursorValues.RemoveSimple(view_, onCursor_);
        }
    }
    void Unsubscribe() {
        if (const std::shared_ptr<TOscyloskopCore> oscilloscope = oscilloscope_.lock()) {
            oscilloscope->OnFileShown.RemoveSimple(view_, onShown_);
            oscilloscope->OnFileClosed.RemoveSimple(view_, onClosed_);
            if (onCursor_ != nullptr) {
                oscilloscope->OnCursorValues.RemoveSimple(view_, onCursor_);
            }
        }
        oscilloscope_.reset();
    }

private:
    TView* view_;
    THandler onShown_;
    THandler onClosed_;
    THandler onCursor_;
    TOscilloscopeSource source_;
    std::weak_ptr<TOscyloskopCore> oscilloscope_;
};
