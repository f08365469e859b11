#include "TGuiAktualizacjaSter.h"

#include "TAKontrolerVark_v2.h"
#include "TVark_v2.h"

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
