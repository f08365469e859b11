/*
 * Converts between one unsigned byte and a value that is the byte times a resolution. A write
 * clamps and stores the value, derives the byte from it and requests a transfer. A decode goes the
 * other way, but only when the bytes are marked as changed, and then runs the shared decoding of
 * the base class.
 */
#include "TVVPar_template1ByteParam.h"

#include "TVVPar_Rounding.h"

#include <utility>

using namespace TVVParRounding;

TVVPar_template1ByteParam::TVVPar_template1ByteParam(std::shared_ptr<TVVTransmissionCombinedPacket> packet,
                                                     double min, double max, double resolution)
    : TVirtualVarkScalarParam(std::move(packet)), resolution_(resolution) {
    // `RawByte` divides by the resolution, so 0 must be refused before an object exists.
    CheckResolution(resolution, "TVVPar_template1ByteParam");
    Values().assign(1, 0.0);
    SetRowSizes(1, 0);
    SetMin(min);
    SetMax(max);
}

TVVPar_template1ByteParam::~TVVPar_template1ByteParam() = default;

// A negative raw number is capped like one above 255: the byte never wraps around.
std::uint8_t TVVPar_template1ByteParam::RawByte(double value) const {
    // With resolution 0.5, 10.2 gives 20.4 and raw 20, 10.25 gives 20.5 and raw 21, and 200 gives
    // 400, which ends as 255.
    const double raw = HalfUp(value / resolution_);
    // A NaN fails this test too, so the cast only sees numbers that fit the byte.
    if (raw >= 0.0 && raw <= 255.0) {
        return static_cast<std::uint8_t>(raw);
    }
    return 255;
}

void TVVPar_template1ByteParam::SetValueAt(unsigned index, double value) {
    value = ClampToLimits(value, GetMin(), GetMax());
    Values().at(index) = value;
    BeginWrite();
    Bytes()[0] = RawByte(Values()[0]);
    RequestTransfer();
}

void TVVPar_template1ByteParam::StepUp() {
    StepBy(resolution_);
}

void TVVPar_template1ByteParam::StepDown() {
    StepBy(-resolution_);
}

std::string TVVPar_template1ByteParam::GetClassName() const {
    return "TVVPar_template1ByteParam";
}

void TVVPar_template1ByteParam::DecodeBytes() {
    if (IsBytesChanged()) {
        Values()[0] = Bytes()[0] * resolution_;
    }
    TVirtualVarkScalarParam::DecodeBytes();
}

void TVVPar_template1ByteParam::EncodeValues() {
    if (!IsReEncode()) {
        return;
    }
    SetReEncode(false);
    Bytes()[0] = RawByte(Values()[0]);
}

double TVVPar_template1ByteParam::GetResolution() const {
    return resolution_;
}

void TVVPar_template1ByteParam::CopySettingsFrom(const TVVPar_template1ByteParam& source) {
    SetMin(source.GetMin());
    SetMax(source.GetMax());
    resolution_ = source.resolution_;
    SetBytesChanged(true);
}

void TVVPar_template1ByteParam::SetLimits(double min, double max) {
    ReplaceLimits(min, max);
}

void TVVPar_template1ByteParam::SetResolution(double resolution) {
    // Checked before storing, so a refused resolution leaves the old one in force.
    CheckResolution(resolution, GetClassName().c_str());
    resolution_ = resolution;
    SetBytesChanged(true);
}
