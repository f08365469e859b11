#include "AfterPaints.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <utility>

namespace {

const QEvent::Type kAfterPaints = static_cast<QEvent::Type>(QEvent::registerEventType());

/// The work, waiting for its event; a child of the context, so that it goes with it.
class TAfterPaints final : public QObject {
public:
    TAfterPaints(QObject* context, std::function<void()> work) : QObject(context), work_(std::move(work)) {}

    bool event(QEvent* event) override {
        if (event->type() != kAfterPaints) {
            return QObject::event(event);
        }
        const std::function<void()> work = std::move(work_);
        deleteLater();
        work();
        return true;
    }

private:
    std::function<void()> work_;
};

} // namespace

void RunAfterPaints(QObject* context, std::function<void()> work) {
    auto* waiting = new TAfterPaints(context, std::move(work));
    QCoreApplication::postEvent(waiting, new QEvent(kAfterPaints), Qt::LowEventPriority);
}
