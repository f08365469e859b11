#pragma once

#include <cstdint>

/// Why a window is bound, and so what of its own state it keeps. Whoever binds says why; no
/// window works it out from the model it is handed. Whatever the reason, a binding redraws
/// everything the window shows: its values, captions and drawings are taken anew.
enum class TBindReason : std::uint8_t {
    /// Another controller's model (the first one, one identified, the offline model after a
    /// lost link): the window starts anew, nothing of the model before is kept.
    Controller,
    /// A recording shown, or left for the live model again: what the technician chose on the
    /// window (its views, what is open, an edit on its way) stays.
    Recording,
    /// The same model again: after a change of language, or with the values a settings file
    /// brought. The window stays exactly as the technician left it.
    SameModel,
};

/// The window's state belongs to the controller before and goes with it: views, pending
/// writes, what the window waits for.
[[nodiscard]] constexpr bool StartsAnew(TBindReason reason) {
    return reason == TBindReason::Controller;
}

/// The window may be handed another model than the one it shows.
[[nodiscard]] constexpr bool MayChangeModel(TBindReason reason) {
    return reason != TBindReason::SameModel;
}
