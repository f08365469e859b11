#pragma once

#include <cstdint>
#include <vector>

class TAVirtualVark;
class TVirtualVarkHardParameter;

/// What a calibration run changes on the controller, as the model held it before START: the
/// calibration values (180 injection time, 181 multiplier, 183 hysteresis) and the gas
/// injector switches (1061 to 1068). They are kept as the parameters' raw rows, so that an
/// aborted run puts back exactly the bytes the controller had, whatever the PC's limits say.
class TSettingsBeforeCalibration {
public:
    /// Keeps the rows of the model's parameters; a parameter the model lacks is left out.
    void Hold(TAVirtualVark& model);
    /// Forgets everything: a new run holds anew.
    void Clear();
    [[nodiscard]] bool IsHeld() const { return held_; }

    /// A step sent calibration values to the controller in this run: an abort must send the
    /// held ones back.
    void NoteCalibrationValuesSent() { calibrationValuesSent_ = true; }
    [[nodiscard]] bool WereCalibrationValuesSent() const { return calibrationValuesSent_; }

    /// Puts the held rows of the injector switches back into the model, sending nothing;
    /// true when any of them differed from what the model holds now.
    bool RestoreCylinders(TAVirtualVark& model) const;
    /// Likewise for the calibration values.
    bool RestoreCalibrationValues(TAVirtualVark& model) const;

private:
    struct THeldRows {
        int number = 0;
        std::vector<std::uint8_t> rows; ///< the parameter's body as it saves itself
    };

    static std::vector<THeldRows> HoldRows(TAVirtualVark& model, const std::vector<int>& numbers);
    static bool Restore(TAVirtualVark& model, const std::vector<THeldRows>& held);
    static TVirtualVarkHardParameter* HardParam(TAVirtualVark& model, int number);
    static std::vector<std::uint8_t> RowsOf(const TVirtualVarkHardParameter& param);

    std::vector<THeldRows> calibrationValues_;
    std::vector<THeldRows> cylinders_;
    bool held_ = false;
    bool calibrationValuesSent_ = false;
};
