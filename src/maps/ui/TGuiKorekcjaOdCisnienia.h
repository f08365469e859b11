/*
 * Supplies the shared correction curve editor with one fixed set of options and adds no behaviour
 * of its own, so a change to this curve's range, points or titles is a change to the values here.
 */
#pragma once

#include "TCorrectionCurveEditor.h"

/// The correction by gas pressure: curve 1216 over 0.5..3.0 bar with the ten points of 1217,
/// followed by the gas pressure 1050.
class TGuiKorekcjaOdCisnienia : public TCorrectionCurveEditor {
public:
    // The designated initialisers have to follow the order in which the options structure declares
    // its fields. The value of parkX, 0.0, lies below xMin, outside the 0.5 to 3.0 range.
    TGuiKorekcjaOdCisnienia()
        : TCorrectionCurveEditor({.nodes = 126,
                                  .xMin = 0.5,
                                  .xMax = 3.0,
                                  .xTick = 0.1,
                                  .movablePoints = 10,
                                  .parkX = 0.0,
                                  .curveParam = 1216,
                                  .pointsParam = 1217,
                                  .cursorParam = 1050,
                                  .attachAbove = 0.0,
                                  .insertOffset = 0.08,
                                  .xDecimals = 2,
                                  .leftTitleKey = "476",
                                  .bottomTitleKey = "477",
                                  .unit = "[Bar]",
                                  .pointsNeedCurve = true,
                                  .nameKey = "488_4"}) {}
};
