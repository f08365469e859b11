/*
 * Keeps a one-byte code paired with a single display name taken from the model's controller logic.
 * Two triggers lead to the same rebuild: the value event of the linked parameter, subscribed while
 * attaching, and a change of the parameter's own byte, noticed while decoding.
 */
#include "TVVPar_ModelSterownika.h"

#include "TAKontrolerVark_v2.h"
#include "TAVark_v2.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkScalarParam.h"

#include <utility>

TVVPar_ModelSterownika::TVVPar_ModelSterownika(std::shared_ptr<TVVTransmissionCombinedPacket> packet,
                                               TVirtVarkLangTranslator* translator, std::int32_t linkedNumber)
    : TVVPar_template1ByteCustomStringParam(std::move(packet), translator), linkedNumber_(linkedNumber) {}

TVVPar_ModelSterownika::~TVVPar_ModelSterownika() = default;

void TVVPar_ModelSterownika::AttachController(TAVirtualVark* controller) {
    TVVPar_template1ByteCustomStringParam::AttachController(controller);
    linked_ = nullptr;
    if (controller == nullptr || !controller->GetScalarParam(linkedNumber_, linked_) || linked_ == nullptr) {
        linked_ = nullptr;
        return;
    }
    // Both belong to the same model and die with it, so the subscription is never taken
    // back; attaching again adds nothing, the event ignoring duplicates.
    linked_->OnValueChanged.Add(this, &TVVPar_ModelSterownika::OnLinkedValueChanged);
}

std::string TVVPar_ModelSterownika::GetClassName() const {
    return "TVVPar_ModelSterownika";
}

void TVVPar_ModelSterownika::SetShowUnknownCode(bool /*on*/) {}

void TVVPar_ModelSterownika::OnLinkedValueChanged() {
    // Decoding comes first because the option below is keyed by value 0, which would otherwise
    // still be the previous code. The qualified call bypasses this class's own DecodeBytes, which
    // would call back here while the byte is still marked as changed.
    TVVPar_template1ByteCustomParam::DecodeBytes();
    ClearOptions();
    // Stays empty when the controller is of another model type too; the option is added all the
    // same.
    std::string name;
    if (const auto* model = dynamic_cast<const TAVark_v2*>(GetController())) {
        if (TAKontrolerVark_v2* logic = model->GetControllerLogic()) {
            name = logic->GetVariantName();
        }
    }
    AddLiteralOption(Values()[0], name);
}

void TVVPar_ModelSterownika::DecodeBytes() {
    if (IsBytesChanged()) {
        OnLinkedValueChanged();
    }
}
