#include "TGuiAktualizacjaSter.h"

#include "TAKontrolerVark_v2.h"
#include "TProgramWindowShell.h"
#include "TVark_v2.h"

void TGuiAktualizacjaSter::SetWindow(TProgramWindowShell* window) {
    shell_ = window;
    window_ = window;
}

bool TGuiAktualizacjaSter::MayUpdate() const {
    if (!model_) {
        return false;
    }
    if (model_->IsConnected()) {
        return true;
    }
    const auto* vark = dynamic_cast<const TVark_v2*>(model_.get());
    TAKontrolerVark_v2* logic = vark != nullptr ? vark->GetControllerLogic() : nullptr;
    return logic != nullptr && logic->IsUpdateOnlyMode();
}

int TGuiAktualizacjaSter::ShowWindow() {
    if (window_.isNull() || window_->isVisible() || !MayUpdate()) {
        return 0;
    }
    return shell_->ShowModal();
}
