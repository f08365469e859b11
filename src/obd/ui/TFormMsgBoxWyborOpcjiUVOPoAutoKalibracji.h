#pragma once

#include "TMainWindowLockingForm.h"

/// The option box shown after an auto-calibration.
class TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji : public TMainWindowLockingForm {
public:
    explicit TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji(QWidget* owner)
        : TMainWindowLockingForm("TFormMsgBoxWyborOpcjiUVOPoAutoKalibracji", owner) {}
};
