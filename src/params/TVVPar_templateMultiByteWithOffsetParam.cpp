#include "TVVPar_templateMultiByteWithOffsetParam.h"

#include "TVVPar_Rounding.h"

#include <utility>

using namespace TVVParRounding;

TVVPar_templateMultiByteWithOffsetParam::TVVPar_templateMultiByteWithOffsetParam(
    std::shared_ptr<TVVTransmissionCombinedPacket> packet, unsigned count, double offset, double resolution,
    double min, double max)
    : TVirtualVarkScalarParam(std::move(packet)), offset_(offset), resolution_(resolution), count_(count) {
    CheckResolution(resolution, "TVVPar_templateMultiByteWithOffsetParam");
    Values().assign(count, 0.0);
    SetRowSizes(count, 0);
    SetMin(min);
    SetMax(max);
}

TVVPar_templateMultiByteWithOffsetParam::~TVVPar_templateMultiByteWithOffsetParam() = default;

// A map's limits need not sit on its raw grid (limit 100 over offset -99.955 and resolution
// 0.78125 rounds to raw 256): such a raw number is held to the byte instead of wrapping.
std::int64_t TVVPar_templateMultiByteWithOffsetParam::Raw(double value) const {
    return RawInRange(HalfUp((value - offset_) / resolution_), 0, 255);
}

std::uint8_t TVVPar_templateMultiByteWithOffsetParam::EncodedByte(unsigned i) const {
    return LowByte(Raw(Values()[i]));
}

double TVVPar_templateMultiByteWithOffsetParam::HeldValueOf(double value) const {
    // Computed as the bytes are decoded, so that it is the decoded value to the last bit.
    const auto byte = static_cast<std::uint8_t>(Raw(ClampToLimits(value, GetMin(), GetMax())));
    return byte * resolution_ + offset_;
}

void TVVPar_templateMultiByteWithOffsetParam::WriteAllBytes() {
    for (unsigned i = 0; i < count_; ++i) {
        Bytes()[i] = EncodedByte(i);
    }
    encoded_.Remember(Values(), Bytes(), Bits());
}

void TVVPar_templateMultiByteWithOffsetParam::SetValueAt(unsigned index, double value) {
    value = ClampToLimits(value, GetMin(), GetMax());
    Values().at(index) = value;
    BeginWrite();
    encoded_.EncodeByteAt(Values(), Bytes(), Bits(), index, [this](unsigned i) { return EncodedByte(i); },
                          [this] { WriteAllBytes(); });
    RequestTransfer();
}

std::string TVVPar_templateMultiByteWithOffsetParam::GetClassName() const {
    return "TVVPar_templateMultiByteWithOffsetParam";
}

void TVVPar_templateMultiByteWithOffsetParam::DecodeBytes() {
    if (IsBytesChanged()) {
        for (unsigned i = 0; i < count_; ++i) {
            Values()[i] = Bytes()[i] * resolution_ + offset_;
        }
    }
    TVirtualVarkScalarParam::DecodeBytes();
}

void TVVPar_templateMultiByteWithOffsetParam::EncodeValues() {
    if (!IsReEncode()) {
        return;
    }
    SetReEncode(false);
    WriteAllBytes();
}

void TVVPar_templateMultiByteWithOffsetParam::SetLimits(double min, double max) {
    ReplaceLimits(min, max);
}

void TVVPar_templateMultiByteWithOffsetParam::SetCount(unsigned count) {
    if (count == count_) {
        return;
    }
    // A roll-back copy of the old size no longer fits: a failure of a write sent before the
    // resize must not bring the old rows back.
    if (IsWritePending()) {
        ClearPending();
    }
    Values().resize(count, 0.0);
    Bytes().assign(count, 0);
    count_ = count;
}
