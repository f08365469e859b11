#pragma once

#include "TableRowV2.h"

#include <vector>

/// The whole generation-2 table: every numbered row in ascending number order, which is the
/// order of registration and of the parameter cycle.
const std::vector<TParamRowV2>& ParamTableV2();

/// The row registered under number, or nullptr.
const TParamRowV2* FindParamRowV2(int number);

/// The five unnumbered working-time counters, in the order of the views that show them.
const std::vector<TCounterRowV2>& ParamCountersV2();

// The table by group, each in its own source file and in ascending number order.

/// Model generation, serial number, reset count, connection codes, firmware and bootloader
/// information, the list of recorded errors (1 to 80).
const std::vector<TParamRowV2>& ParamTableV2Identity();
/// Engine, LPG valve, injection, lambda probe, LED thresholds and sensor types (101 to 164).
const std::vector<TParamRowV2>& ParamTableV2Settings();
/// Switches, calibration values and commands, injector heater (170 to 226).
const std::vector<TParamRowV2>& ParamTableV2Switches();
/// Gas-injector corrections, multiplier map, map update points and clear commands, correction
/// maps (300 to 459, 1200 to 1215).
const std::vector<TParamRowV2>& ParamTableV2Corrections();
/// Information area: seconds views of the counters, time areas, flags and brand code (600 to 640).
const std::vector<TParamRowV2>& ParamTableV2InfoArea();
/// Live values and status (1001 to 1111, 1300 to 1312).
const std::vector<TParamRowV2>& ParamTableV2Live();
/// Error flags (1500 to 1528).
const std::vector<TParamRowV2>& ParamTableV2ErrorFlags();
