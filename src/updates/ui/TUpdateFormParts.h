#pragma once

class QProgressBar;
class QTableView;
class QWidget;

// Controls that the firmware-update windows share in look.

/// A grid of the designed light grey.
[[nodiscard]] QTableView* MakeUpdateGrid(QWidget* parent, const char* name);
/// The green progress gauge, 0 to 100.
[[nodiscard]] QProgressBar* MakeUpdateGauge(QWidget* parent);
class QVBoxLayout;
class TIlxVarkBitBtn;

/// The image grid, the gauge and the load and update buttons, one below the other in the
/// group, as the recorder and the OBD-adapter windows have them; the buttons are made by
/// the window, which binds them.
void StackPackageControls(QWidget* group, QTableView*& grid, QProgressBar*& gauge, TIlxVarkBitBtn* load,
                          TIlxVarkBitBtn* update);
/// The device's one-row grid in its group.
[[nodiscard]] QTableView* MakeDeviceGrid(QWidget* group);
