#pragma once

/// For measuring the start-up from outside: when the environment variable
/// ZEMO_FIRST_PAINT_MARK is set, the program writes one line on stderr,
///   first-paint: <ns of CLOCK_MONOTONIC> <window>
/// as soon as its first window has been exposed on screen and painted. Without the variable
/// nothing is installed and nothing is looked at. Call once, after the application object
/// exists.
void InstallFirstPaintMark();
