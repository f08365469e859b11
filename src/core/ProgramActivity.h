#pragma once

#include <cstdint>

/// The program-wide count of what happens beyond the idle tick: every event the program
/// handles (the user's, a window's timer, a queued call) other than the timers of the link's
/// own work (the tick's, the live read's, a port's step), every tick while a link is being
/// made or taken down, and every tick that brought news from the link (`LinkNewsCount`). A
/// window that rested unseen may be left out of the refreshes while neither this count nor
/// the count of parameter changes (`ParamChangeCount`) has moved: nothing could have given
/// it work.
[[nodiscard]] inline std::uint64_t& ProgramActivityCounter() {
    static std::uint64_t count = 0;
    return count;
}
[[nodiscard]] inline std::uint64_t ProgramActivityCount() {
    return ProgramActivityCounter();
}
inline void NoteProgramActivity() {
    ++ProgramActivityCounter();
}

/// The count of what the link brought that the program can see: an exchange of a port that
/// ended (answered or failed) and a packet of a transmission queue that was completed or
/// refused. Whatever changes in the model or its logic while the link is up follows from one
/// of these, from an event, or from a counted parameter change: the tick that saw the count
/// move counts as activity.
[[nodiscard]] inline std::uint64_t& LinkNewsCounter() {
    static std::uint64_t count = 0;
    return count;
}
[[nodiscard]] inline std::uint64_t LinkNewsCount() {
    return LinkNewsCounter();
}
inline void NoteLinkNews() {
    ++LinkNewsCounter();
}
