/*
 * Holds numeric values above the controller byte row and tracks, cycle by cycle, whether they
 * changed. A write saves the old rows, stores the value, updates byte 0 and requests a transfer,
 * which also leaves the bytes marked for decoding unless it was suppressed. BeginCycle then turns
 * the request into the changed flag, and DecodeBytes announces changed bytes.
 */
#include "TVirtualVarkScalarParam.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace {
// The low 8 bits of the value truncated toward zero (-1.5 gives 255).
std::uint8_t LowByteOf(double value) {
    const double whole = std::trunc(value);
    // Infinity and NaN have no low byte, and converting them to an integer would be undefined, so
    // they give 0.
    if (!std::isfinite(whole)) {
        return 0;
    }
    // The remainder keeps the sign of the value: 300 gives 44, while -300 gives -44, which the
    // addition below turns into 212.
    double low = std::fmod(whole, 256.0);
    if (low < 0.0) {
        low += 256.0;
    }
    return static_cast<std::uint8_t>(low);
}
} // namespace

TVirtualVarkScalarParam::TVirtualVarkScalarParam(std::shared_ptr<TVVTransmissionCombinedPacket> packet)
    : TVirtualVarkHardParameter(std::move(packet)) {
    // No registry is set during construction, so only the shared count is raised.
    CountParamChange();
}

TVirtualVarkScalarParam::~TVirtualVarkScalarParam() = default;

bool TVirtualVarkScalarParam::IsChanged() const {
    return changed_;
}

bool TVirtualVarkScalarParam::IsTransferRequested() const {
    return transferRequested_;
}

bool TVirtualVarkScalarParam::CopyValuesFrom(TAVirtualVarkParamHandler* other) {
    auto* source = dynamic_cast<TAVirtualVarkScalarParam*>(other);
    // A null argument is refused here too, since the cast of null yields null.
    if (source == nullptr || source->GetCount() != GetCount()) {
        return false;
    }
    for (int i = 0; i < GetCount(); ++i) {
        const auto index = static_cast<unsigned>(i);
        SetValueAt(index, source->GetValueAt(index));
    }
    return true;
}

double TVirtualVarkScalarParam::GetValueAt(unsigned index) const {
    return values_.at(index);
}

double TVirtualVarkScalarParam::GetValue() const {
    return values_.at(0);
}

void TVirtualVarkScalarParam::SetValueAt(unsigned index, double value) {
    if (index >= values_.size()) {
        throw std::out_of_range("TVirtualVarkScalarParam::SetValueAt: index outside the values");
    }
    if (GetByteCount() == 0) {
        throw std::out_of_range("TVirtualVarkScalarParam::SetValueAt: no controller bytes");
    }
    // This must follow the checks, so that a throw leaves no write pending, and precede the byte
    // change, so that the roll-back copy holds the old bytes.
    BeginWrite();
    values_[index] = value;
    Bytes()[0] = LowByteOf(values_[0]);
    RequestTransfer();
}

void TVirtualVarkScalarParam::SetValue(double value) {
    SetValueAt(0, value);
}

int TVirtualVarkScalarParam::GetCount() const {
    return static_cast<int>(values_.size());
}

void TVirtualVarkScalarParam::StepUp() {}

void TVirtualVarkScalarParam::StepDown() {}

double TVirtualVarkScalarParam::GetMax() const {
    return max_;
}

double TVirtualVarkScalarParam::GetMin() const {
    return min_;
}

void TVirtualVarkScalarParam::BeginCycle() {
    TVirtualVarkHardParameter::BeginCycle();
    // The request is moved into the changed flag before it is cleared, so one request shows for
    // one cycle.
    SetChanged(transferRequested_);
    transferRequested_ = false;
}

void TVirtualVarkScalarParam::AttachController(TAVirtualVark* controller) {
    TVirtualVarkHardParameter::AttachController(controller);
    SetChanged(true);
}

std::string TVirtualVarkScalarParam::GetClassName() const {
    return "TVirtualVarkScalarParam";
}

void TVirtualVarkScalarParam::RequestTransfer() {
    transferRequested_ = true;
    // The value is already the new one: its controls are asked at the next refresh.
    CountOwnChange();
    TParamChangeJournal::Note(this);
    if (suppressNextTransfer_) {
        suppressNextTransfer_ = false;
        // Nothing is sent, so no packet outcome would end this write; ending it here also releases
        // the lock.
        ClearPending();
    } else {
        TVirtualVarkHardParameter::RequestTransfer();
    }
    OnTransferRequested.Fire();
}

void TVirtualVarkScalarParam::DecodeBytes() {
    if (!IsBytesChanged()) {
        return;
    }
    // Cleared before the event fires, so a handler that writes again marks the bytes anew for a
    // later decode.
    SetBytesChanged(false);
    SetChanged(true);
    OnValueChanged.Fire();
}

void TVirtualVarkScalarParam::EncodeValues() {}

void TVirtualVarkScalarParam::SuppressNextTransfer() {
    suppressNextTransfer_ = true;
}

double TVirtualVarkScalarParam::GetResolution() const {
    return 1.0;
}

void TVirtualVarkScalarParam::ConvertWriteNow() {
    // Without this, the next BeginCycle would report the same write as changed a second time.
    transferRequested_ = false;
    DecodeBytes();
}

void TVirtualVarkScalarParam::MarkChanged() {
    SetBytesChanged(true);
    SetChanged(true);
}
