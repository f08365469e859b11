#pragma once

#include "TMainWindowLockingForm.h"

/// The box telling that the petrol map was not collected.
class TFormMsgBoxMapaNieZebrana : public TMainWindowLockingForm {
public:
    explicit TFormMsgBoxMapaNieZebrana(QWidget* owner)
        : TMainWindowLockingForm("TFormMsgBoxMapaNieZebrana", owner) {}
};
