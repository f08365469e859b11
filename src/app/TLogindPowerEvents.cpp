/*
 * Subscribes to the login manager's sleep signal at construction and passes its flag to the one
 * handler set.
 */
#include "TLogindPowerEvents.h"

#include "LogindNames.h"

#include <QDBusConnection>

#include <utility>

TLogindPowerEvents::TLogindPowerEvents() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        return;
    }
    listening_ = bus.connect(kLogindService, kLogindPath, kLogindManager, "PrepareForSleep", this,
                             SLOT(OnPrepareForSleep(bool)));
}

void TLogindPowerEvents::SetHandler(THandler handler) {
    // A new handler replaces the previous one; with an empty one the slot ignores the signal.
    handler_ = std::move(handler);
}

void TLogindPowerEvents::OnPrepareForSleep(bool suspending) {
    if (!handler_) {
        return;
    }
    // Nothing may leave a slot; the handler shows its own failures.
    try {
        handler_(suspending);
    } catch (...) {
    }
}
