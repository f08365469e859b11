#include "TVVPar_AktywnoscWtrGazowego.h"

#include "ParamNumbers.h"
#include "TAVirtualVarkScalarParam.h"
#include "TVark_v2.h"

#include <utility>

TVVPar_AktywnoscWtrGazowego::TVVPar_AktywnoscWtrGazowego(
    std::shared_ptr<TVVTransmissionCombinedPacket> packet, bool inverted)
    : TVVPar_template1BitParamWithRemoteSetValue(std::move(packet), inverted) {}

TVVPar_AktywnoscWtrGazowego::~TVVPar_AktywnoscWtrGazowego() = default;

void TVVPar_AktywnoscWtrGazowego::AttachController(TAVirtualVark* controller) {
    TVVPar_template1BitParamWithRemoteSetValue::AttachController(controller);
    model_ = dynamic_cast<TVark_v2*>(controller);
    valve_ = nullptr;
    if (model_ == nullptr || !model_->GetScalarParam(Par_ZaworLPG_Otwarty, valve_) || valve_ == nullptr) {
        model_ = nullptr;
        valve_ = nullptr;
        return;
    }
    // Both belong to the same model and die with it; a repeated attach adds nothing.
    valve_->OnValueChanged.Add(this, &TVVPar_AktywnoscWtrGazowego::OnValveChanged);
}

std::string TVVPar_AktywnoscWtrGazowego::GetClassName() const {
    return "TVVPar_AktywnoscWtrGazowego";
}

bool TVVPar_AktywnoscWtrGazowego::IsValveOpen() const {
    return valve_ != nullptr && valve_->GetValue() == 1.0;
}

bool TVVPar_AktywnoscWtrGazowego::IsModelConnected() const {
    return model_ != nullptr && model_->IsConnected();
}

void TVVPar_AktywnoscWtrGazowego::MarkReceivedChanged() {
    // Attaching to the same model again is how the base lets a derived flag set its
    // received-changed state; it also marks the unchanged bit for decoding, which shows the
    // same state again.
    TVVPar_template1BitParamWithRemoteSetValue::AttachController(GetController());
}

void TVVPar_AktywnoscWtrGazowego::OnValveChanged() {
    MarkReceivedChanged();
}

void TVVPar_AktywnoscWtrGazowego::SetBitFromByte(unsigned index, std::uint8_t source, std::uint8_t mask) {
    TVVPar_template1BitParamWithRemoteSetValue::SetBitFromByte(index, source, mask);
    if (firstBitPending_) {
        firstBitPending_ = false;
        forceDecode_ = true;
        CountOwnChange();
    }
}

void TVVPar_AktywnoscWtrGazowego::SetBit(unsigned index, std::uint8_t value) {
    SetBitFromByte(index, value, 1);
}

void TVVPar_AktywnoscWtrGazowego::RequestTransfer() {
    if (IsValveOpen() || !IsModelConnected()) {
        TVVPar_template1BitParamWithRemoteSetValue::RequestTransfer();
        return;
    }
    // The controller must not switch injectors while the valve is closed: the write stays
    // local, ends its pending state without roll-back and is shown at once.
    announce_ = true;
    CountOwnChange();
    ClearPending();
    MarkReceivedChanged();
    TVVPar_template1BitParamWithRemoteSetValue::DecodeBytes();
}

void TVVPar_AktywnoscWtrGazowego::DecodeBytes() {
    if (IsValveOpen() || !IsModelConnected() || forceDecode_) {
        forceDecode_ = false;
        TVVPar_template1BitParamWithRemoteSetValue::DecodeBytes();
    }
    if (announce_) {
        announce_ = false;
        SetChanged(true);
        OnValueChanged.Fire();
    }
}
