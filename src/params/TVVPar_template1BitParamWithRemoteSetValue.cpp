#include "TVVPar_template1BitParamWithRemoteSetValue.h"

#include "TAVirtualVark.h"

#include <utility>

TVVPar_template1BitParamWithRemoteSetValue::TVVPar_template1BitParamWithRemoteSetValue(
    std::shared_ptr<TVVTransmissionCombinedPacket> packet, bool inverted)
    : TVVPar_template1BitParam(std::move(packet), inverted), receivedBytes_(GetByteCount(), 0),
      receivedBits_(GetBitCount(), 0), receivedValues_(Values().size(), 0.0) {}

TVVPar_template1BitParamWithRemoteSetValue::~TVVPar_template1BitParamWithRemoteSetValue() = default;

bool TVVPar_template1BitParamWithRemoteSetValue::IsControllerConnected() const {
    TAVirtualVark* controller = GetController();
    return controller != nullptr && controller->IsConnected();
}

double TVVPar_template1BitParamWithRemoteSetValue::GetValueAt(unsigned index) const {
    if (IsControllerConnected()) {
        return receivedValues_.at(index);
    }
    return TVVPar_template1BitParam::GetValueAt(index);
}

double TVVPar_template1BitParamWithRemoteSetValue::GetValue() const {
    return GetValueAt(0);
}

void TVVPar_template1BitParamWithRemoteSetValue::AttachController(TAVirtualVark* controller) {
    TVVPar_template1BitParam::AttachController(controller);
    receivedChanged_ = true;
    CountOwnChange();
}

std::string TVVPar_template1BitParamWithRemoteSetValue::GetClassName() const {
    return "TVVPar_template1BitParamWithRemoteSetValue";
}

void TVVPar_template1BitParamWithRemoteSetValue::DecodeBytes() {
    if (!IsControllerConnected()) {
        TVVPar_template1BitParam::DecodeBytes();
        receivedValues_ = Values();
        return;
    }
    if (!receivedChanged_) {
        return;
    }
    // One announcement for the whole step, also when the bits had not been marked changed.
    const bool wasEnabled = OnValueChanged.IsEnabled();
    OnValueChanged.Disable();
    TVVPar_template1BitParam::DecodeBytes();
    receivedValues_ = Values();
    receivedChanged_ = false;
    if (wasEnabled) {
        OnValueChanged.Enable();
    }
    SetChanged(true);
    OnValueChanged.Fire();
}

void TVVPar_template1BitParamWithRemoteSetValue::SetByte(unsigned index, std::uint8_t value) {
    TVVPar_template1BitParam::SetByte(index, value);
    if (receivedBytes_.at(index) != value) {
        receivedBytes_[index] = value;
        receivedChanged_ = true;
        CountOwnChange();
    }
}

void TVVPar_template1BitParamWithRemoteSetValue::SetBitFromByte(unsigned index, std::uint8_t source,
                                                                std::uint8_t mask) {
    TVVPar_template1BitParam::SetBitFromByte(index, source, mask);
    const std::uint8_t bit = TestBit(source, mask);
    if (receivedBits_.at(index) != bit) {
        receivedBits_[index] = bit;
        receivedChanged_ = true;
        CountOwnChange();
    }
}

void TVVPar_template1BitParamWithRemoteSetValue::SetBit(unsigned index, std::uint8_t value) {
    SetBitFromByte(index, value, 1);
}
