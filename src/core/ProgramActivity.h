#pragma once

#include <cstdint>

/// The program-wide count of what happens beyond the idle tick: every event the program
/// handles (the user's, a window's timer, a port's, a queued call) other than the tick's own
/// timer, and every tick while a controller link is up or being made. A window that rested
/// unseen may be left out of the refreshes while neither this count nor the count of
/// parameter changes (`ParamChangeCount`) has moved: nothing could have given it work.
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
