#include "TZemoApplication.h"

#include "TKontrolerAplikacjiMarkiOgolny.h"

#include "Translate.h"

#include <exception>

bool TZemoApplication::notify(QObject* receiver, QEvent* event) {
    return DeliverGuarded([&] { return QApplication::notify(receiver, event); });
}

bool TZemoApplication::DeliverGuarded(const std::function<bool()>& deliver) {
    try {
        return deliver();
    } catch (const std::exception& failure) {
        TKontrolerAplikacjiMarkiOgolny::OnApplicationException(failure.what());
    } catch (...) {
        TKontrolerAplikacjiMarkiOgolny::OnApplicationException(::Translate("1401"));
    }
    return false;
}
