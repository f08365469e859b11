/*
 * Extends the generation-9 model with the parameter additions of generation 10 and supplies its
 * controller logic through a creator that is set from outside.
 */
#include "TVark_v10.h"

#include "ParamTableV9.h"

#include <utility>

namespace {
TKontrolerVark_v2Creator& CreatorSlot() {
    // Constructed at the first call, so the creator can be set even while other static objects are
    // still being initialised.
    static TKontrolerVark_v2Creator creator;
    return creator;
}
} // namespace

void SetKontrolerVark_v10Creator(TKontrolerVark_v2Creator creator) {
    CreatorSlot() = std::move(creator);
}

const TKontrolerVark_v2Creator& GetKontrolerVark_v10Creator() {
    return CreatorSlot();
}

TVark_v10::TVark_v10(std::shared_ptr<TVirtualVarkCommPort> port, const std::string& languageFile)
    : TBase(std::move(port), languageFile) {
    ExtendInheritedParams(kModelVersionV10, {LevelSensorAdditionV10(), InjectorAdditionV10()});
}

TVark_v10::~TVark_v10() {
    // The logic watches the requests and parameters of the generations below.
    ReleaseControllerLogic();
}

void TVark_v10::Initialize(TInicjalizatorWersji* initialiser) {
    // Must come before the base's Initialize, which creates generation-2 logic when it finds none.
    if (GetControllerLogic() == nullptr) {
        if (const TKontrolerVark_v2Creator& create = GetKontrolerVark_v10Creator()) {
            AdoptControllerLogic(create());
        }
    }
    TBase::Initialize(initialiser);
    logicV10_ = dynamic_cast<TAKontrolerVark_v10*>(GetControllerLogic());
}
