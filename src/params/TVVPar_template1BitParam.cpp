#include "TVVPar_template1BitParam.h"

#include <utility>

TVVPar_template1BitParam::TVVPar_template1BitParam(std::shared_ptr<TVVTransmissionCombinedPacket> packet,
                                                   bool inverted)
    : TVirtualVarkScalarParam(std::move(packet)) {
    SetRowSizes(0, 1);
    Values().assign(1, 0.0);
    SetRawFromInverted(inverted);
    Bits()[0] = rawForZero_;
    SetForcedValue(false, 0);
}

TVVPar_template1BitParam::~TVVPar_template1BitParam() = default;

void TVVPar_template1BitParam::SetRawFromInverted(bool inverted) {
    inverted_ = inverted;
    rawForOne_ = inverted ? 0 : 1;
    rawForZero_ = inverted ? 1 : 0;
}

std::uint8_t TVVPar_template1BitParam::RawOf(double value) const {
    return value == 1.0 ? rawForOne_ : rawForZero_;
}

void TVVPar_template1BitParam::SetValueAt(unsigned index, double value) {
    if (index != 0 || (value != 1.0 && value != 0.0)) {
        return;
    }
    Values()[0] = value;
    BeginWrite();
    if (forced_) {
        Values()[0] = forcedValue_;
    }
    Bits()[0] = RawOf(Values()[0]);
    RequestTransfer();
}

std::string TVVPar_template1BitParam::GetClassName() const {
    return "TVVPar_template1BitParam";
}

void TVVPar_template1BitParam::DecodeBytes() {
    if (IsBytesChanged()) {
        Values()[0] = Bits()[0] == rawForOne_ ? 1.0 : 0.0;
        // The one exception to sending the controller's bits back unchanged: a forced bit
        // that the controller reports in another state goes out in its forced state again.
        if (forced_ && Values()[0] != forcedValue_) {
            SetReEncode(true);
        }
    }
    TVirtualVarkScalarParam::DecodeBytes();
}

void TVVPar_template1BitParam::EncodeValues() {
    if (!IsReEncode()) {
        return;
    }
    SetReEncode(false);
    if (forced_ && Values()[0] != forcedValue_) {
        SetValue(forcedValue_);
        RequestTransfer();
    }
    Bits()[0] = RawOf(Values()[0]);
}

void TVVPar_template1BitParam::SetForcedZero(bool on) {
    SetForcedValue(on, 0);
}

void TVVPar_template1BitParam::SetForcedValue(bool on, std::int8_t value) {
    forced_ = on;
    forcedValue_ = value;
}

void TVVPar_template1BitParam::SetInverted(bool inverted) {
    SetRawFromInverted(inverted);
    SetBytesChanged(true);
}
