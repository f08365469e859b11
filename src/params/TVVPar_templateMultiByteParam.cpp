/*
 * Converts between a row of controller bytes and a row of values with one shared resolution.
 * DecodeBytes refills the values only when the bytes are flagged as changed. SetValueAt goes the
 * other way at once and requests a transfer, while EncodeValues rewrites the whole row only when a
 * re-encode is flagged.
 */
#include "TVVPar_templateMultiByteParam.h"

#include "TVVPar_Rounding.h"

#include <utility>

using namespace TVVParRounding;

TVVPar_templateMultiByteParam::TVVPar_templateMultiByteParam(
    std::shared_ptr<TVVTransmissionCombinedPacket> packet, unsigned count, double resolution, double min,
    double max)
    : TVirtualVarkScalarParam(std::move(packet)), resolution_(resolution), count_(count) {
    CheckResolution(resolution, "TVVPar_templateMultiByteParam");
    Values().assign(count, 0.0);
    SetRowSizes(count, 0);
    SetMin(min);
    SetMax(max);
}

TVVPar_templateMultiByteParam::~TVVPar_templateMultiByteParam() = default;

std::uint8_t TVVPar_templateMultiByteParam::EncodedByte(unsigned i) const {
    // With resolution 0.5 a value of 10.3 gives 20.6, rounds to byte 21 and decodes as 10.5; a
    // value of 200 gives 400 and stops at 255.
    return LowByte(RawInRange(HalfUp(Values()[i] / resolution_), 0, 255));
}

void TVVPar_templateMultiByteParam::WriteAllBytes() {
    for (unsigned i = 0; i < count_; ++i) {
        Bytes()[i] = EncodedByte(i);
    }
    encoded_.Remember(Values(), Bytes(), Bits());
}

void TVVPar_templateMultiByteParam::SetValueAt(unsigned index, double value) {
    value = ClampToLimits(value, GetMin(), GetMax());
    // A bad index raises here, before a write is begun or a transfer requested.
    Values().at(index) = value;
    BeginWrite();
    encoded_.EncodeByteAt(Values(), Bytes(), Bits(), index, [this](unsigned i) { return EncodedByte(i); },
                          [this] { WriteAllBytes(); });
    RequestTransfer();
}

std::string TVVPar_templateMultiByteParam::GetClassName() const {
    return "TVVPar_templateMultiByteParam";
}

void TVVPar_templateMultiByteParam::DecodeBytes() {
    if (IsBytesChanged()) {
        for (unsigned i = 0; i < count_; ++i) {
            Values()[i] = Bytes()[i] * resolution_;
        }
    }
    TVirtualVarkScalarParam::DecodeBytes();
}

void TVVPar_templateMultiByteParam::EncodeValues() {
    if (!IsReEncode()) {
        return;
    }
    SetReEncode(false);
    WriteAllBytes();
}

void TVVPar_templateMultiByteParam::SetLimits(double min, double max) {
    ReplaceLimits(min, max);
}
