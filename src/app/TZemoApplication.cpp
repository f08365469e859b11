/*
 * Passes each event delivery through the guard, and shows the translation of text 1401 when what
 * escaped has no message.
 */
#include "TZemoApplication.h"

#include "TKontrolerAplikacjiMarkiOgolny.h"

#include "Translate.h"

#include <exception>

bool TZemoApplication::notify(QObject* receiver, QEvent* event) {
    return DeliverGuarded([&] { return QApplication::notify(receiver, event); });
}

void TZemoApplication::ShowFailure(const char* what) {
    TKontrolerAplikacjiMarkiOgolny::OnApplicationException(what != nullptr ? what : ::Translate("1401"));
}
