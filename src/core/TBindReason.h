#pragma once

#include <cstdint>

/// Why a window is bound, and so what of its own state it keeps. The program's bindings are
/// all made in one place, which hands every window the model it is to show and says why; a
/// window reads the reason only through the predicates below and never works it out from the
/// model it is handed. Whatever the reason, a binding redraws everything the window shows: its
/// values, captions and drawings are taken anew.
enum class TBindReason : std::uint8_t {
    /// Another controller's model (the first one, one identified, the offline model after a
    /// lost link): the window starts anew; nothing it held for the model before is kept, an
    /// edit meant for that controller included.
    Controller,
    /// Given only to the windows that show a recording: the recording's model when the
    /// oscilloscope shows one, the live model again when it is left. Another model, but what
    /// the technician chose on the window (its views, what is open, an edit on its way) stays.
    Recording,
    /// The model the window shows already, again: after a change of language, and for a
    /// window that shows a recording while the program binds the others to the live model. The
    /// window stays as the technician left it, an edit on its way included; values its model
    /// holds may have changed meanwhile, and are drawn as they are now.
    SameModel,
    /// The same model, over which a whole set of settings was just written: a loaded settings
    /// file (a backup written back after an update is one) or the factory settings. The window
    /// stays as the technician left it (its views, what is open), but what it shows of the
    /// controller's values is taken anew from the model: an edit still waiting to be written
    /// is dropped with the echo it waited for, so that the written settings are never
    /// overwritten by what the window held before them.
    SettingsLoaded,
};

/// A binding that names no reason binds another controller's model.
inline constexpr TBindReason kUnnamedBindReason = TBindReason::Controller;

/// The window's state belongs to the controller before and goes with it: views, pending
/// writes, what the window waits for. False for every other reason: that state stays.
[[nodiscard]] constexpr bool StartsAnew(TBindReason reason) {
    return reason == TBindReason::Controller;
}

/// The model handed may be another than the one the window shows: what the window looked up
/// in the model or subscribed to there is taken anew. False for the same model again.
[[nodiscard]] constexpr bool MayChangeModel(TBindReason reason) {
    return reason != TBindReason::SameModel && reason != TBindReason::SettingsLoaded;
}

/// An edit of the controller's values that still waits to be written stays, with the echo of
/// a write the window waits for. False for another controller's model, which the edit was not
/// meant for, and after a whole set of settings written over the model, which wins.
[[nodiscard]] constexpr bool KeepsPendingEdits(TBindReason reason) {
    return reason != TBindReason::Controller && reason != TBindReason::SettingsLoaded;
}

/// The window takes a recording just shown, or the live model after one was left: what it
/// does on entering or leaving a recording follows the binding.
[[nodiscard]] constexpr bool EntersOrLeavesRecording(TBindReason reason) {
    return reason == TBindReason::Recording;
}
