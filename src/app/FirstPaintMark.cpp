#include "FirstPaintMark.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <time.h>

#include <cstdio>

namespace {

/// Watches every event until the first exposure of a window, then leaves.
class TFirstPaintMark final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Expose) {
            return false;
        }
        auto* window = qobject_cast<QWindow*>(watched);
        if (window == nullptr || !window->isExposed()) {
            return false;
        }
        QCoreApplication::instance()->removeEventFilter(this);
        // The window paints and flushes its whole content while it handles its exposure:
        // the mark is set when that is done.
        (void)QCoreApplication::sendEvent(watched, event);
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        std::fprintf(stderr, "first-paint: %lld %s\n",
                     static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                     qPrintable(window->objectName()));
        std::fflush(stderr);
        deleteLater();
        return true;
    }
};

} // namespace

void InstallFirstPaintMark() {
    if (!qEnvironmentVariableIsSet("ZEMO_FIRST_PAINT_MARK") || QCoreApplication::instance() == nullptr) {
        return;
    }
    QCoreApplication::instance()->installEventFilter(new TFirstPaintMark(QCoreApplication::instance()));
}
