#pragma once

#include <QEvent>
#include <QObject>

#include <functional>
#include <utility>

/// Hands the events of one object to a handler before the object sees them; the handler
/// returns true to swallow an event. The hook is a child of the watched object and goes
/// with it.
class TEventHook final : public QObject {
public:
    using THandler = std::function<bool(QObject* watched, QEvent* event)>;

    TEventHook(QObject* watched, THandler handler) : QObject(watched), handler_(std::move(handler)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return handler_ && handler_(watched, event);
    }

private:
    THandler handler_;
};
