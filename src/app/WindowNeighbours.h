#pragma once

// The one place where windows meet: each window gets the neighbours it works with as narrow
// callbacks, and only these read another window's logic object. The callbacks look the
// neighbour up when they run, so a window may come before or after the one it reaches.

class TFrameAutoKalibracja;
class TFrameWskazniki;
class TFrameWskaznikiCzasuWtr;
class TGuiOscyloskop;

/// The indicators column, its injector switches and the injection times show the
/// oscilloscope's series and follow it into a recording.
void ConnectIndicators(TFrameWskazniki& indicators, TFrameWskaznikiCzasuWtr& injectionTimes);
/// The calibration panel takes the map chart's multiplier points for its end step.
void ConnectCalibration(TFrameAutoKalibracja& calibration);
/// The oscilloscope takes the map chart's maps into a recording and shows a recording's maps.
void ConnectOscilloscope(TGuiOscyloskop& oscilloscope);
