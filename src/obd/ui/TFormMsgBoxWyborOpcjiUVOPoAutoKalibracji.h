#pragma once

#include "TMainWindowLockingForm.h"

#include <functional>
#include <memory>
#include <utility>

class QFrame;
class QGroupBox;
class TAVirtualVarkScalarParam;
class TIlxVarkBitBtn;
class TIlxVarkCheckBox;
class TIlxVarkLabel;
class TNotifyEventList;
class TVVPar_template3DMap;

/// The box that opens when an auto-calibration has run to its end on a controller with the
/// UVO II adaptation: it asks whether the adaptation and its assistant shall be on, starting
/// from the controller's present switches, and writes both choices when it closes (by its
/// button or its close box). Shown without blocking; the main window takes no input meanwhile.
class TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji : public TMainWindowLockingForm {
public:
    explicit TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji(QWidget* owner);
    ~TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji() override;
    TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji(const TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji&) = delete;
    TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji& operator=(const TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji&) = delete;

    /// The list through which the calibration panel tells of a completed calibration; the box
    /// joins it at every bind (a new panel in place of the former one).
    using TCompletionsSource = std::function<std::shared_ptr<TNotifyEventList>()>;
    void SetCalibrationCompletions(TCompletionsSource source) { completions_ = std::move(source); }
    /// Opens the box after a completed calibration; nothing when the model lacks either switch.
    void ShowAfterCalibration();
    /// Shows the box's hint under the mouse at once.
    void CheckBoxAutoAdaptacjaClick();
    /// The assistant's hint tells what the petrol map still lacks.
    void CheckBoxAsystentAdaptacjiClick();
    void IlxVarkBitBtn1Click() { close(); }

    QGroupBox* GroupBox1;
    QFrame* PanelAdaptacja;
    TIlxVarkLabel* IlxVarkLabel1;
    TIlxVarkCheckBox* CheckBoxAutoAdaptacja;
    QFrame* PanelAsystentAdaptacji;
    TIlxVarkLabel* IlxVarkLabel2;
    TIlxVarkCheckBox* CheckBoxAsystentAdaptacji;
    TIlxVarkBitBtn* IlxVarkBitBtn1;

protected:
    void BindWindow(const std::shared_ptr<TAVirtualVark>& model) override;
    void closeEvent(QCloseEvent* event) override;

private:
    /// The switch as the model has it now: the model may have been rebound since the box opened.
    [[nodiscard]] TAVirtualVarkScalarParam* Switch(int number) const;
    [[nodiscard]] TVVPar_template3DMap* PetrolMap() const;
    void HookCalibration();

    std::shared_ptr<TAVirtualVark> model_;
    TCompletionsSource completions_;
    std::weak_ptr<TNotifyEventList> calibration_;
};
