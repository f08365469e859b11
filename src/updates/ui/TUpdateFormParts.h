#pragma once

class QProgressBar;
class QTableView;
class QWidget;

// Controls that the firmware-update windows share in look.

/// A grid of the designed light grey.
[[nodiscard]] QTableView* MakeUpdateGrid(QWidget* parent, const char* name);
/// The green progress gauge, 0 to 100.
[[nodiscard]] QProgressBar* MakeUpdateGauge(QWidget* parent);
