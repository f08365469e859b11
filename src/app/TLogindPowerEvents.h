#pragma once

#include "TPowerEvents.h"

#include <QObject>

/// The power events of the system's login manager: its PrepareForSleep signal on the system
/// bus (true before sleep, false after waking). Without a system bus nothing is heard.
class TLogindPowerEvents final : public QObject, public TPowerEvents {
    Q_OBJECT
public:
    TLogindPowerEvents();
    void SetHandler(THandler handler) override;
    /// True when the signal is subscribed.
    [[nodiscard]] bool IsListening() const { return listening_; }

private slots:
    void OnPrepareForSleep(bool suspending);

private:
    THandler handler_;
    bool listening_ = false;
};
