#include "TProgramWindowShell.h"

#include <QEventLoop>
#include <QHideEvent>

TProgramWindowShell::TProgramWindowShell(const char* className, TKind kind, QWidget* owner)
    : TVarkWindowShell(owner), className_(className) {
    setObjectName(QString::fromLatin1(className));
    if (kind == TKind::Form) {
        setWindowFlags(Qt::Dialog);
        hide();
    }
    RegisterProgramWindow(className_, this);
}

TProgramWindowShell::~TProgramWindowShell() {
    UnregisterProgramWindow(className_, this);
    if (modalLoop_ != nullptr) {
        modalLoop_->quit();
    }
}

int TProgramWindowShell::ShowModal() {
    if (modalLoop_ != nullptr) {
        return modalResult_;
    }
    modalResult_ = 0;
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    modalLoop_ = &loop;
    if (isVisible()) {
        (void)loop.exec(QEventLoop::DialogExec);
    }
    modalLoop_ = nullptr;
    setWindowModality(Qt::NonModal);
    return modalResult_;
}

void TProgramWindowShell::hideEvent(QHideEvent* event) {
    TVarkWindowShell::hideEvent(event);
    if (modalLoop_ != nullptr) {
        modalLoop_->quit();
    }
}
