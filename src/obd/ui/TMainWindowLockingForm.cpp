/*
 * Passes the form's own show and hide events on to the brand controller, so that the main window
 * is disabled while the form is open. Without a controller the request is dropped.
 */
#include "TMainWindowLockingForm.h"

#include "TKontrolerAplikacjiMarki.h"

#include <QHideEvent>
#include <QShowEvent>

namespace {

void SetMainWindowEnabled(bool enabled) {
    if (TKontrolerAplikacjiMarki* brand = GetKontrolerAplikacjiMarki()) {
        brand->SetMainWindowEnabled(enabled);
    }
}

} // namespace

TMainWindowLockingForm::TMainWindowLockingForm(const char* className, QWidget* owner)
    : TProgramWindowShell(className, TKind::Form, owner) {}

void TMainWindowLockingForm::showEvent(QShowEvent* event) {
    TProgramWindowShell::showEvent(event);
    // A minimised and restored window is shown again without having been closed.
    if (!event->spontaneous()) {
        SetMainWindowEnabled(false);
    }
}

void TMainWindowLockingForm::hideEvent(QHideEvent* event) {
    TProgramWindowShell::hideEvent(event);
    // Minimising sends a spontaneous hide: the form is still open then, so the main window stays
    // disabled.
    if (!event->spontaneous()) {
        SetMainWindowEnabled(true);
    }
}
