#pragma once

#include <QEvent>
#include <QObject>

/// Counts the paint events of the widget it watches.
class TPaintCount : public QObject {
public:
    explicit TPaintCount(QObject* watched) { watched->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};
