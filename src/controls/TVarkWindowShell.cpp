#include "TVarkWindowShell.h"

#include "TGuiLogic.h"
#include "TIlxVirtualVarkSource.h"

TVarkWindowShell::TVarkWindowShell(QWidget* parent)
    : QWidget(parent), IlxVirtualVarkSource1(new TIlxVirtualVarkSource(this)) {
    IlxVirtualVarkSource1->setObjectName(QStringLiteral("IlxVirtualVarkSource1"));
}

TVarkWindowShell::~TVarkWindowShell() = default;

void TVarkWindowShell::SetVirtualVark(std::shared_ptr<TAVirtualVark> model) {
    if (keepsModel_) {
        keptModel_ = model;
    }
    IlxVirtualVarkSource1->SetVirtualVark(model.get());
    IlxVirtualVarkSource1->Initialize();
    BindWindow(model);
    if (TGuiLogic* logic = GetLogic()) {
        logic->SetVirtualVark(std::move(model));
    }
}

void TVarkWindowShell::Process() {
    IlxVirtualVarkSource1->Process();
    if (TGuiLogic* logic = GetLogic()) {
        logic->Process();
    }
    ProcessWindow();
}
