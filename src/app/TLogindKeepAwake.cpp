/*
 * Asks the login manager over D-Bus for an idle inhibitor and keeps the returned file descriptor,
 * whose closing ends the inhibition.
 */
#include "TLogindKeepAwake.h"

#include "LogindNames.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace {

// A login manager that does not answer must not hold up the program for long.
constexpr int kCallTimeoutMs = 2000;

} // namespace

void TLogindKeepAwake::KeepSystemAwake() {
    // A missing bus is remembered for good; a failed call is not, so the next call asks again and
    // may wait another two seconds.
    if (inhibitor_.isValid() || noBus_) {
        return;
    }
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        noBus_ = true;
        return;
    }
    QDBusInterface manager(kLogindService, kLogindPath, kLogindManager, bus);
    manager.setTimeout(kCallTimeoutMs);
    const QDBusReply<QDBusUnixFileDescriptor> reply =
        manager.call("Inhibit", QStringLiteral("idle"), QStringLiteral("Zemo"),
                     QStringLiteral("Working with a gas controller"), QStringLiteral("block"));
    if (reply.isValid()) {
        inhibitor_ = reply.value();
    }
}
