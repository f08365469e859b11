/*
 * Extends the generation-2 model in place: the constructor writes the version into parameter 1 and
 * applies the added table rows to objects the base has already built, throwing if one is missing.
 * Initialize takes its logic from a process-wide creator slot, so the creator must be set
 * beforehand.
 */
#include "TVark_v3.h"

#include "Exception.h"
#include "ParamBuilderV2.h"
#include "ParamTableV3.h"
#include "TAVirtualVarkScalarParam.h"
#include "TVirtualVarkInternalParam.h"

#include <utility>

namespace {
TKontrolerVark_v2Creator& CreatorSlot() {
    // Constructed on first use, so setting it during another file's static initialisation works.
    static TKontrolerVark_v2Creator creator;
    return creator;
}
} // namespace

void SetKontrolerVark_v3Creator(TKontrolerVark_v2Creator creator) {
    CreatorSlot() = std::move(creator);
}

const TKontrolerVark_v2Creator& GetKontrolerVark_v3Creator() {
    return CreatorSlot();
}

TVark_v3::TVark_v3(std::shared_ptr<TVirtualVarkCommPort> port, const std::string& languageFile)
    : TVark_v2(std::move(port), languageFile) {
    auto* version = dynamic_cast<TAVirtualVarkScalarParam*>(GetParamObject(1));
    if (version == nullptr) {
        throw Exception("Error! TVark_v3: no model version parameter");
    }
    version->SetValue(kModelVersionV3);
    for (const TParamAdditionRow& row : ParamAdditionsV3()) {
        TVirtualVarkInternalParam* object = GetParamObject(row.number);
        if (object == nullptr) {
            throw Exception("Error! TVark_v3: no parameter " + std::to_string(row.number) + " to extend");
        }
        ApplyAdditionV2(row, *object);
    }
}

TVark_v3::~TVark_v3() = default;

void TVark_v3::Initialize(TInicjalizatorWersji* initialiser) {
    // Adoption must precede the base's Initialize, which attaches the logic; an empty creator
    // leaves the base to its own hook.
    if (GetControllerLogic() == nullptr) {
        if (const TKontrolerVark_v2Creator& create = GetKontrolerVark_v3Creator()) {
            AdoptControllerLogic(create());
        }
    }
    TVark_v2::Initialize(initialiser);
}
