#pragma once

#include <cstdint>

// The words of the refresh-skipping work, each with one meaning:
// - at rest (`IsAtRest`): a port, the model, the controller logic, a window's binding source or
//   the whole program would change nothing on a tick until something happens.
// - a window rests: the program's periodic refresh leaves it out, as refreshing it would change
//   nothing; what it missed is drawn when its rest ends.
// - can rest unseen (`CanRestUnseen`): while nobody sees the window, neither its logic nor its
//   own work has anything to do that cannot wait until it is seen.
// - can rest until shown (`CanRestUntilShown`): it can rest unseen whatever its state, and only
//   a window being shown can give it work.
// - can rest seen (`CanRestSeen`): the window can be seen, and neither its logic nor its own
//   work would do anything on further refreshes until something happens.
// - something happens: an event the program handles (`ProgramActivityCount`), a counted
//   parameter change, a control looking a parameter up, windows coming or going, a window
//   shown, or rests ended on purpose (`EndWindowRests`, counted by `WindowRestEndCount`).
// - end of a rest (`EndRest`): a window's first refresh after refreshes left out; whatever it
//   draws only on a change is drawn anew, as the changes it did not see are gone.
// - the processing rests (`IsProcessingResting`): ticks in a row found the program at rest, so
//   the tick's timer stops until an event comes or `EndProcessingRest` starts it again.

/// How the program's periodic refresh left a window, and so what ends its rest.
enum class TWindowRest : std::uint8_t {
    /// Refreshed on every tick.
    None,
    /// Rests unseen: left out until something happens.
    Unseen,
    /// Rests until shown: left out until a window is shown, windows come or go, or the rests
    /// are ended on purpose.
    UntilShown,
    /// Rests seen: refreshed until two ticks in a row found nothing new, then left out until
    /// something happens.
    Seen,
};
