/*
 * Keeps a window registered under its class name while it lives, and can run it modally.
 * `ShowModal` blocks in a nested event loop that hiding or destroying the window quits; Escape on
 * a form ends it through the hide that closing brings.
 */
#include "TProgramWindowShell.h"

#include <QEventLoop>
#include <QHideEvent>
#include <QKeyEvent>
#include <QPointer>

TProgramWindowShell::TProgramWindowShell(const char* className, TKind kind, QWidget* owner)
    : TVarkWindowShell(owner), className_(className), kind_(kind) {
    setObjectName(QString::fromLatin1(className));
    if (kind == TKind::Form) {
        setWindowFlags(Qt::Dialog);
        hide();
    }
    RegisterProgramWindow(className_, this);
}

TProgramWindowShell::~TProgramWindowShell() {
    UnregisterProgramWindow(className_, this);
    // `ShowModal` may still be waiting further up the stack; without this its loop would run on.
    if (modalLoop_ != nullptr) {
        modalLoop_->quit();
    }
}

int TProgramWindowShell::ShowModal() {
    if (modalLoop_ != nullptr) {
        return modalResult_;
    }
    // A result left from an earlier showing must not answer for this one.
    modalResult_ = 0;
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    modalLoop_ = &loop;
    const QPointer<TProgramWindowShell> alive(this);
    // A hide during `show` came before `modalLoop_` was set and quit nothing, so entering the loop
    // now could block for good.
    if (isVisible()) {
        (void)loop.exec(QEventLoop::DialogExec);
    }
    if (alive.isNull()) {
        // Destroyed while shown: nothing of it is left to answer.
        return 0;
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

void TProgramWindowShell::keyPressEvent(QKeyEvent* event) {
    // The key comes here only when the focused control had no use for it.
    if (kind_ == TKind::Form && event->matches(QKeySequence::Cancel)) {
        // Accepted even when the form stays open, so the key does not travel on to the parent.
        event->accept();
        if (ClosesOnEscape()) {
            (void)close();
        }
        return;
    }
    TVarkWindowShell::keyPressEvent(event);
}
