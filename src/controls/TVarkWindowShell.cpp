#include "TVarkWindowShell.h"

#include "TGuiLogic.h"
#include "TIlxVirtualVarkSource.h"
#include "TScopeGuard.h"

TVarkWindowShell::TVarkWindowShell(QWidget* parent)
    : QWidget(parent), IlxVirtualVarkSource1(new TIlxVirtualVarkSource(this)) {
    IlxVirtualVarkSource1->setObjectName(QStringLiteral("IlxVirtualVarkSource1"));
}

TVarkWindowShell::~TVarkWindowShell() = default;

void TVarkWindowShell::SetVirtualVark(std::shared_ptr<TAVirtualVark> model, TBindReason reason) {
    const auto binding = SetForScope(bindReason_, reason);
    if (keepsModel_) {
        keptModel_ = model;
    }
    IlxVirtualVarkSource1->SetVirtualVark(model.get());
    // Whatever the reason, every value is drawn anew: one the model did not change in its last
    // cycle would otherwise keep what another model, or another language, drew. The window's
    // own work and its logic draw over it what they draw themselves.
    IlxVirtualVarkSource1->Initialize();
    BindWindow(model);
    if (TGuiLogic* logic = GetLogic()) {
        logic->BindFor(std::move(model), reason);
    }
    FinishBinding();
}

void TVarkWindowShell::Process() {
    if (leaveUnseenControls_ && !isVisible() && CanRestUnseen()) {
        // Windows nobody sees were most of what an idle tick cost.
        resting_ = true;
        controlsToRedraw_ = true;
        return;
    }
    if (resting_) {
        resting_ = false;
        EndRest();
    }
    RefreshControls();
    if (TGuiLogic* logic = GetLogic()) {
        logic->Process();
    }
    ProcessWindow();
}

bool TVarkWindowShell::IsRestingSeen() const {
    return isVisible() && !controlsToRedraw_ && IlxVirtualVarkSource1->IsAtRest() && CanRestSeen();
}

void TVarkWindowShell::RefreshControls() {
    // Most windows are closed most of the time: polling every value of each on every tick
    // was most of what the idle program cost.
    const bool seen = isVisible();
    if (leaveUnseenControls_ && !seen) {
        IlxVirtualVarkSource1->ProcessContainers();
        controlsToRedraw_ = true;
    } else if (controlsToRedraw_ && seen) {
        // The changes it did not see are gone with their cycle: everything is drawn anew.
        controlsToRedraw_ = false;
        IlxVirtualVarkSource1->RedrawAll();
    } else {
        // Also a window refreshed by its owner while nobody sees it: the redraw of everything
        // waits for it to be shown.
        IlxVirtualVarkSource1->Process();
    }
}

namespace {
std::uint64_t windowRestEndCount = 0;
} // namespace

std::uint64_t TVarkWindowShell::WindowRestEndCount() {
    return windowRestEndCount;
}

void TVarkWindowShell::EndWindowRests() {
    ++windowRestEndCount;
}

void TVarkWindowShell::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    EndWindowRests();
    if (controlsToRedraw_) {
        controlsToRedraw_ = false;
        IlxVirtualVarkSource1->RedrawAll();
    }
}
