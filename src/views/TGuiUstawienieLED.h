#pragma once

#include "TGuiLogic.h"

#include <QColor>
#include <QString>

#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QWidget;
class TAKontrolerVark_v8;
class TAVirtualVarkScalarParam;
class TIlxVarkBitBtn;
class TIlxVarkComboBox_2wer;
class TShape;
class TVVPar_CzujnikPoziomuGazu_Rodzaj;

/// The logic of the LED-threshold window: a live picture of the switch panel's five gas-level
/// LEDs, the comparison signs of the sensor type, the four thresholds typed in volts, and the
/// fast reading of the level sensor while the window is shown. From generation 8 on the
/// threshold edits are hidden while the controller logic reads the thresholds.
class TGuiUstawienieLED : public TGuiLogic {
public:
    TGuiUstawienieLED() = default;
    ~TGuiUstawienieLED() override;
    TGuiUstawienieLED(const TGuiUstawienieLED&) = delete;
    TGuiUstawienieLED& operator=(const TGuiUstawienieLED&) = delete;

    /// Called once by the form's constructor.
    void SetControls(QWidget* form, TIlxVarkComboBox_2wer* sensorType, TIlxVarkBitBtn* closeButton);
    /// Bottom (reserve) to top.
    void SetShapes(const std::array<TShape*, 5>& shapes);
    /// Bottom to top; each edit's key-up writes its threshold.
    void SetEdits(const std::array<QLineEdit*, 4>& edits);
    void SetSignLabels(const std::array<QLabel*, 4>& labels);

    void SetVirtualVark(std::shared_ptr<TAVirtualVark> model) override;
    void Process() override;
    /// Nothing but drawing is left for a refresh: the edits are not waiting to come back
    /// after a threshold read.
    [[nodiscard]] bool CanRestUnseen() const { return !readFinished_; }
    /// The next refresh draws the LEDs and the thresholds whether they changed or not.
    void EndRest() { redrawAll_ = true; }
    /// Whether the lit LEDs are the controller's now (see `TLiveValueWatch`): when not, all
    /// are dark.
    void SetLiveValuesCurrent(bool current);
    /// Shows the window without blocking.
    void ShowWindow();

    void OnFormShow();
    void OnFormClose();
    void OnCloseClick();
    /// Writes the edit's text to its threshold, read with "0" for every blank place.
    void OnThresholdKeyUp(int index);
    /// Sensor types 10, 11, 14 and 16 are taken only when the user confirms them.
    void OnSensorTypeValueSet(bool& allowChange, double newValue);
    void OnThresholdsReadStarted();
    void OnThresholdsReadFinished();

    void UpdateLeds();
    void UpdateSigns();
    void RefreshThresholds();

    /// The number a threshold text stands for: blanks read as "0", the comma separates the
    /// decimals. False for a text that is no number.
    [[nodiscard]] static bool ParseThreshold(const QString& text, double& value);

private:
    void Unsubscribe();
    void SetEditsVisible(bool visible);
    void RewriteEdits();

    TAKontrolerVark_v8* v8Logic_ = nullptr;
    QWidget* form_ = nullptr;
    std::array<QLineEdit*, 4> edits_{};
    std::array<TShape*, 5> shapes_{};
    std::array<QLabel*, 4> signs_{};
    TIlxVarkComboBox_2wer* sensorTypeBox_ = nullptr;
    std::array<TAVirtualVarkScalarParam*, 4> thresholds_{};
    TVVPar_CzujnikPoziomuGazu_Rodzaj* sensorType_ = nullptr;
    TAVirtualVarkScalarParam* litLeds_ = nullptr;
    TAVirtualVarkScalarParam* fastRead_ = nullptr;
    QColor ledOffColor_;
    /// The text each edit last showed or wrote: a key that changes nothing writes nothing.
    std::array<QString, 4> lastText_{};
    bool readFinished_ = false;
    bool redrawAll_ = false;
    bool liveCurrent_ = true;
};
