/*
 * Extends the plain byte conversion by an offset, added after scaling on decode and subtracted
 * before dividing on write. Limits, resolution and steps come from the base class, while both
 * directions of the conversion are replaced here.
 */
#include "TVVPar_template1ByteWithOffsetParam.h"

#include "TVVPar_Rounding.h"

#include <utility>

using namespace TVVParRounding;

TVVPar_template1ByteWithOffsetParam::TVVPar_template1ByteWithOffsetParam(
    std::shared_ptr<TVVTransmissionCombinedPacket> packet, double min, double max, double resolution,
    double offset)
    : TVVPar_template1ByteParam(std::move(packet), min, max, resolution), offset_(offset) {}

TVVPar_template1ByteWithOffsetParam::~TVVPar_template1ByteWithOffsetParam() = default;

// Hides the base method of the same name instead of overriding it, so base code would still use
// its own; `SetValueAt` and `EncodeValues` are therefore repeated in this class.
std::uint8_t TVVPar_template1ByteWithOffsetParam::RawByte(double value) const {
    // With resolution 0.5 and offset -40, 10 gives raw 100, 10.25 gives 100.5 and also raw 100,
    // and -50 gives -20, which stops at 0.
    return LowByte(RawInRange(HalfEven((value - offset_) / GetResolution()), 0, 255));
}

void TVVPar_template1ByteWithOffsetParam::SetValueAt(unsigned index, double value) {
    value = ClampToLimits(value, GetMin(), GetMax());
    Values().at(index) = value;
    BeginWrite();
    Bytes()[0] = RawByte(Values()[0]);
    RequestTransfer();
}

std::string TVVPar_template1ByteWithOffsetParam::GetClassName() const {
    return "TVVPar_template1ByteWithOffsetParam";
}

void TVVPar_template1ByteWithOffsetParam::DecodeBytes() {
    if (IsBytesChanged()) {
        Values()[0] = Bytes()[0] * GetResolution() + offset_;
    }
    TVirtualVarkScalarParam::DecodeBytes();
}

void TVVPar_template1ByteWithOffsetParam::EncodeValues() {
    if (!IsReEncode()) {
        return;
    }
    SetReEncode(false);
    Values()[0] = ClampToLimits(Values()[0], GetMin(), GetMax());
    Bytes()[0] = RawByte(Values()[0]);
}

void TVVPar_template1ByteWithOffsetParam::SetOffset(double offset) {
    offset_ = offset;
}
