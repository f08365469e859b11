#pragma once

/// How often the program shows a live value that changes with every answer of the controller:
/// five times a second, as often as a changing number can be read. A live display shows the
/// first change of each beat (the clock's milliseconds divided by the pace) at once and the
/// rest at the next beat, with the value then current; every live display beats together, so
/// one repaint shows them all.
constexpr int kLivePaceMs = 200;
