#pragma once

#include "TColorHls.h"

#include <vector>

class TAVirtualVark;
class TLibPunktNaLinii;
class TListaInstrukcji_v2;

/// START's preconditions in their order: a connected controller, a running engine with the
/// ignition on, a known cylinder count, and a petrol injection time on every cylinder (a
/// cylinder without one is asked about). A failure is told with its box; true when the
/// calibration may start.
[[nodiscard]] bool CheckCalibrationPreconditions(TAVirtualVark& model);

/// Fills the emptied, bound program with a calibration run: 17 steps, 15 with every injector
/// switched to gas at once. The status colour is the one the panel's labels return to.
void FillCalibrationProgram(TListaInstrukcji_v2& program, TColor statusColour, bool allInjectorsAtOnce,
                            const std::vector<TLibPunktNaLinii*>& multiplierPoints);
