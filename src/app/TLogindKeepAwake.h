#pragma once

#include "TKeepAwake.h"

#include <QDBusUnixFileDescriptor>

/// Keeps the computer awake through an idle inhibitor of the system's login manager
/// (mode "block"): the system does not fall asleep while idle, the display may still turn
/// off, and a suspend the user asks for still happens. The inhibitor is taken at the first
/// call and held until the program ends. Without a system bus it does nothing.
class TLogindKeepAwake final : public TKeepAwake {
public:
    void KeepSystemAwake() override;
    [[nodiscard]] bool IsHeld() const { return inhibitor_.isValid(); }

private:
    QDBusUnixFileDescriptor inhibitor_;
    bool noBus_ = false;
};
