/*
 * Sets up the general correction curve editor for one particular curve by handing its base class a
 * filled-in settings record; it adds no state or behaviour of its own.
 */
#pragma once

#include "TCorrectionCurveEditor.h"

/// The correction by gas temperature: curve 1211 over -30..95 °C with the five points of 1215,
/// followed by the gas temperature 1111.
class TGuiKorekcjaOdTemperatury : public TCorrectionCurveEditor {
public:
    // Evenly spread, 26 nodes over the range stand (95 + 30) / 25 = 5 degrees apart, the same step
    // as xTick and insertOffset. The named initialisers have to stay in the order the record
    // declares them.
    TGuiKorekcjaOdTemperatury()
        : TCorrectionCurveEditor({.nodes = 26,
                                  .xMin = -30.0,
                                  .xMax = 95.0,
                                  .xTick = 5.0,
                                  .movablePoints = 5,
                                  .parkX = -128.0,
                                  .curveParam = 1211,
                                  .pointsParam = 1215,
                                  .cursorParam = 1111,
                                  .attachAbove = -128.0,
                                  .insertOffset = 5.0,
                                  .xDecimals = 0,
                                  .leftTitleKey = "471",
                                  .bottomTitleKey = "472",
                                  .unit = "[°C]",
                                  .pointsNeedCurve = false,
                                  .nameKey = "488_3"}) {}
};
