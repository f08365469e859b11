#pragma once

#include "TIlxVarkBound.h"

#include <QPushButton>

class TAVirtualVarkCommandHandler;

/// A button that runs a numbered command of the model when clicked.
class TIlxVarkBitBtn : public TIlxVarkBound<TIlxVarkBitBtn, QPushButton> {
public:
    explicit TIlxVarkBitBtn(QWidget* parent = nullptr);

    /// Translates caption and hint, then looks the command up.
    void Initialize();
    void Process() {}

    void SetSendCommandNumber(int number);
    void SetSendCommandOnClick(bool send) { vvSendCommandOnClick_ = send; }
    [[nodiscard]] int GetSendCommandNumber() const { return vvSendCommandNumber_; }
    [[nodiscard]] bool GetSendCommandOnClick() const { return vvSendCommandOnClick_; }
    [[nodiscard]] bool HasCommand() const { return command_ != nullptr; }

    /// Runs the command when the button sends on click and the model has the command.
    void OnClickEvent();

private:
    TAVirtualVarkCommandHandler* command_ = nullptr;
    bool vvSendCommandOnClick_ = true;
    int vvSendCommandNumber_ = 0;
};
