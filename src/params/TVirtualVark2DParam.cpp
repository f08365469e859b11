/*
 * Holds two series of doubles and a change mark beside a parameter's controller bytes. In a cycle,
 * BeginCycle drops the old mark unless a transfer was requested, then DecodeBytes sets it again if
 * the bytes changed. Storing a value touches neither mark nor bytes.
 */
#include "TVirtualVark2DParam.h"

#include <utility>

TVirtualVark2DParam::TVirtualVark2DParam(std::shared_ptr<TVVTransmissionCombinedPacket> packet)
    : TVirtualVarkHardParameter(std::move(packet)) {}

TVirtualVark2DParam::~TVirtualVark2DParam() = default;

bool TVirtualVark2DParam::IsChanged() const {
    return changed_;
}

bool TVirtualVark2DParam::IsTransferRequested() const {
    return transferRequested_;
}

bool TVirtualVark2DParam::CopyValuesFrom(TAVirtualVarkParamHandler* other) {
    auto* source = dynamic_cast<TVirtualVark2DParam*>(other);
    // Both lengths are checked before the first write, so a refused copy alters nothing: 3 X and 4
    // Y values do not fit 3 and 3.
    if (source == nullptr || source->x_.size() != x_.size() || source->y_.size() != y_.size()) {
        return false;
    }
    for (unsigned i = 0; i < x_.size(); ++i) {
        SetX(i, source->GetX(i));
    }
    for (unsigned i = 0; i < y_.size(); ++i) {
        SetY(i, source->GetY(i));
    }
    return true;
}

double TVirtualVark2DParam::GetX(unsigned index) const {
    return x_.at(index);
}

void TVirtualVark2DParam::SetX(unsigned index, double value) {
    x_.at(index) = value;
}

double TVirtualVark2DParam::GetY(unsigned index) const {
    return y_.at(index);
}

void TVirtualVark2DParam::SetY(unsigned index, double value) {
    y_.at(index) = value;
}

void TVirtualVark2DParam::BeginCycle() {
    TVirtualVarkHardParameter::BeginCycle();
    SetChanged(transferRequested_);
    transferRequested_ = false;
}

void TVirtualVark2DParam::AttachController(TAVirtualVark* controller) {
    TVirtualVarkHardParameter::AttachController(controller);
    // RefreshAllParams attaches after beginning the cycle, so this mark lasts until the next
    // BeginCycle.
    SetChanged(true);
}

std::string TVirtualVark2DParam::GetClassName() const {
    return "TVirtualVark2DParam";
}

void TVirtualVark2DParam::DecodeBytes() {
    if (!IsBytesChanged()) {
        return;
    }
    // Cleared before the event, so a handler that calls DecodeBytes again does not fire it twice.
    SetBytesChanged(false);
    SetChanged(true);
    OnValueChanged.Fire();
}

void TVirtualVark2DParam::EncodeValues() {}
