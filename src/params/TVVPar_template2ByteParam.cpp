/*
 * Converts between one physical value and a scaled 16-bit number in two bytes. A write clamps the
 * value, stores it as value 0 and splits the rounded quotient over the bytes before it requests a
 * transfer; a decode multiplies the bytes by the same resolution. The flags kept by the base
 * decide whether a decode recomputes the value and whether an encode rewrites the bytes.
 */
#include "TVVPar_template2ByteParam.h"

#include "TVVPar_Rounding.h"

#include <utility>

using namespace TVVParRounding;

TVVPar_template2ByteParam::TVVPar_template2ByteParam(std::shared_ptr<TVVTransmissionCombinedPacket> packet,
                                                     double min, double max, double resolution)
    : TVirtualVarkScalarParam(std::move(packet)), resolution_(resolution) {
    CheckResolution(resolution, "TVVPar_template2ByteParam");
    Values().assign(1, 0.0);
    SetRowSizes(2, 0);
    SetMin(min);
    SetMax(max);
}

TVVPar_template2ByteParam::~TVVPar_template2ByteParam() = default;

void TVVPar_template2ByteParam::WriteRaw(double value) {
    // With a resolution of 0.5, a value of 150 gives raw 300, so byte 1 becomes 1 and byte 0
    // becomes 44.
    const std::int64_t raw = RawInRange(HalfUp(value / resolution_), 0, 0xFFFF);
    Bytes()[1] = LowByte(raw >> 8);
    Bytes()[0] = LowByte(raw);
}

void TVVPar_template2ByteParam::SetValueAt(unsigned index, double value) {
    value = ClampToLimits(value, GetMin(), GetMax());
    // There is one value, so at() throws for an index other than 0 before a write is begun or a
    // byte is touched.
    Values().at(index) = value;
    BeginWrite();
    WriteRaw(Values()[0]);
    RequestTransfer();
}

void TVVPar_template2ByteParam::StepUp() {
    StepBy(resolution_);
}

void TVVPar_template2ByteParam::StepDown() {
    StepBy(-resolution_);
}

std::string TVVPar_template2ByteParam::GetClassName() const {
    return "TVVPar_template2ByteParam";
}

void TVVPar_template2ByteParam::DecodeBytes() {
    if (IsBytesChanged()) {
        Values()[0] = (Bytes()[1] * 256 + Bytes()[0]) * resolution_;
    }
    TVirtualVarkScalarParam::DecodeBytes();
}

void TVVPar_template2ByteParam::EncodeValues() {
    if (!IsReEncode()) {
        return;
    }
    SetReEncode(false);
    // A decode stores its product without clamping, so value 0 may lie outside the limits at this
    // point.
    Values()[0] = ClampToLimits(Values()[0], GetMin(), GetMax());
    WriteRaw(Values()[0]);
}

double TVVPar_template2ByteParam::GetResolution() const {
    return resolution_;
}

void TVVPar_template2ByteParam::CopySettingsFrom(const TVVPar_template2ByteParam& source) {
    SetMin(source.GetMin());
    SetMax(source.GetMax());
    resolution_ = source.resolution_;
    // The same bytes now mean another value: raw 300 is 150 at a resolution of 0.5 but 600 at 2.
    SetBytesChanged(true);
}

std::uint32_t TVVPar_template2ByteParam::GetFirstByte() const {
    return static_cast<std::uint32_t>(Bytes().at(1) * 256 + Bytes().at(0));
}

void TVVPar_template2ByteParam::SetLimits(double min, double max) {
    ReplaceLimits(min, max);
}

void TVVPar_template2ByteParam::SetResolution(double resolution) {
    CheckResolution(resolution, "TVVPar_template2ByteParam");
    resolution_ = resolution;
    SetBytesChanged(true);
}
