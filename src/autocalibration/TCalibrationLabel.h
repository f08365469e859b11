#pragma once

#include "TColorHls.h"

#include <string>

/// A line of the auto-calibration panel as the calibration steps see it: a text and a
/// colour. The panel hands its status and info labels to the program through this face.
class TCalibrationLabel {
public:
    TCalibrationLabel() = default;
    TCalibrationLabel(const TCalibrationLabel&) = delete;
    TCalibrationLabel& operator=(const TCalibrationLabel&) = delete;
    virtual ~TCalibrationLabel() = default;

    virtual void SetText(const std::string& text) = 0;
    virtual void SetColor(TColor color) = 0;
};

/// Colours the steps give their labels (red in the low byte).
inline constexpr TColor kCalibrationRed = 0x0000FF;
inline constexpr TColor kCalibrationYellow = 0x00FFFF;
