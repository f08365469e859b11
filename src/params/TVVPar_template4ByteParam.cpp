/*
 * Converts between one physical value and a scaled 32-bit number in four bytes. Writing clamps,
 * divides and cuts off the fraction; decoding joins the bytes and multiplies. No method changes
 * the resolution after construction, so both directions keep to one scale.
 */
#include "TVVPar_template4ByteParam.h"

#include "TVVPar_Rounding.h"

#include <utility>

using namespace TVVParRounding;

TVVPar_template4ByteParam::TVVPar_template4ByteParam(std::shared_ptr<TVVTransmissionCombinedPacket> packet,
                                                     double min, double max, double resolution)
    : TVirtualVarkScalarParam(std::move(packet)), resolution_(resolution) {
    CheckResolution(resolution, "TVVPar_template4ByteParam");
    Values().assign(1, 0.0);
    SetRowSizes(4, 0);
    SetMin(min);
    SetMax(max);
}

TVVPar_template4ByteParam::~TVVPar_template4ByteParam() = default;

// The models' limits reach 2^32 (one past the largest counter): the raw number is held to
// what four bytes can carry before it is split.
void TVVPar_template4ByteParam::WriteRaw(double value) {
    // With a resolution of 0.5, a value of 10.9 gives 21.8, is cut to 21 and reads back as 10.5.
    const std::int64_t raw = RawInRange(Truncate(value / resolution_), 0, 0xFFFFFFFFLL);
    for (unsigned k = 0; k < 4; ++k) {
        // Raw 65538 is 0x00010002 and is stored as the bytes 2, 0, 1, 0.
        Bytes()[k] = LowByte(raw >> (8 * k));
    }
}

void TVVPar_template4ByteParam::SetValueAt(unsigned index, double value) {
    value = ClampToLimits(value, GetMin(), GetMax());
    Values().at(index) = value;
    BeginWrite();
    WriteRaw(Values()[0]);
    RequestTransfer();
}

void TVVPar_template4ByteParam::StepUp() {
    StepBy(resolution_);
}

void TVVPar_template4ByteParam::StepDown() {
    StepBy(-resolution_);
}

std::string TVVPar_template4ByteParam::GetClassName() const {
    return "TVVPar_template4ByteParam";
}

void TVVPar_template4ByteParam::DecodeBytes() {
    if (IsBytesChanged()) {
        std::uint32_t raw = 0;
        // The body sees k as 3, 2, 1, 0, so the highest byte enters first and is shifted furthest
        // up. A test of k >= 0 would hold for every unsigned k.
        for (unsigned k = 4; k-- > 0;) {
            raw = (raw << 8) | Bytes()[k];
        }
        // A double represents every 32-bit integer exactly, so precision can be lost only in the
        // multiplication.
        Values()[0] = static_cast<double>(raw) * resolution_;
    }
    TVirtualVarkScalarParam::DecodeBytes();
}

void TVVPar_template4ByteParam::EncodeValues() {
    if (!IsReEncode()) {
        return;
    }
    SetReEncode(false);
    Values()[0] = ClampToLimits(Values()[0], GetMin(), GetMax());
    WriteRaw(Values()[0]);
}

void TVVPar_template4ByteParam::SetLimits(double min, double max) {
    ReplaceLimits(min, max);
}
