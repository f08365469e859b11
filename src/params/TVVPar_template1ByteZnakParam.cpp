/*
 * Converts between one signed byte and a value that is the byte times a resolution. Writing and
 * re-encoding share `RawByte`, and both clamp the value to the limits before deriving the byte.
 */
#include "TVVPar_template1ByteZnakParam.h"

#include "TVVPar_Rounding.h"

#include <utility>

using namespace TVVParRounding;

TVVPar_template1ByteZnakParam::TVVPar_template1ByteZnakParam(
    std::shared_ptr<TVVTransmissionCombinedPacket> packet, double min, double max, double resolution)
    : TVirtualVarkScalarParam(std::move(packet)), resolution_(resolution) {
    CheckResolution(resolution, "TVVPar_template1ByteZnakParam");
    Values().assign(1, 0.0);
    SetRowSizes(1, 0);
    SetMin(min);
    SetMax(max);
}

TVVPar_template1ByteZnakParam::~TVVPar_template1ByteZnakParam() = default;

std::uint8_t TVVPar_template1ByteZnakParam::RawByte(double value) const {
    // With resolution 0.5, -10 gives -20, stored as byte 236; 0.25 gives 0.5, which rounds to the
    // even 0; 100 gives 200, which stops at 127.
    return LowByte(RawInRange(HalfEven(value / resolution_), -128, 127));
}

void TVVPar_template1ByteZnakParam::SetValueAt(unsigned index, double value) {
    value = ClampToLimits(value, GetMin(), GetMax());
    Values().at(index) = value;
    BeginWrite();
    Bytes()[0] = RawByte(Values()[0]);
    RequestTransfer();
}

void TVVPar_template1ByteZnakParam::StepUp() {
    StepBy(resolution_);
}

void TVVPar_template1ByteZnakParam::StepDown() {
    StepBy(-resolution_);
}

std::string TVVPar_template1ByteZnakParam::GetClassName() const {
    return "TVVPar_template1ByteZnakParam";
}

void TVVPar_template1ByteZnakParam::DecodeBytes() {
    if (IsBytesChanged()) {
        // The cast restores the sign: byte 236 reads as -20 and shows -10 at resolution 0.5, where
        // the unsigned byte would show 118.
        Values()[0] = static_cast<std::int8_t>(Bytes()[0]) * resolution_;
    }
    TVirtualVarkScalarParam::DecodeBytes();
}

void TVVPar_template1ByteZnakParam::EncodeValues() {
    if (!IsReEncode()) {
        return;
    }
    SetReEncode(false);
    Values()[0] = ClampToLimits(Values()[0], GetMin(), GetMax());
    Bytes()[0] = RawByte(Values()[0]);
}

void TVVPar_template1ByteZnakParam::SetLimits(double min, double max) {
    ReplaceLimits(min, max);
}
