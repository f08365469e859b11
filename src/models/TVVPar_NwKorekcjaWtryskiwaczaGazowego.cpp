/*
 * Converts between a correction in percent and one byte centred on 128. Reading scales the
 * distance from the centre and applies the adjustable decode limits; writing clamps to the fixed
 * bounds, stores the value and derives the byte from it. Single steps take the same path as an
 * ordinary write, so they share its bounds and its transfer request.
 */
#include "TVVPar_NwKorekcjaWtryskiwaczaGazowego.h"

#include "TVVPar_Rounding.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {
// 1 / 0.787, spelled out so that the raw steps land exactly where the controller expects them.
constexpr double kRawPerPercent = 1.2706480304955527;
constexpr double kCentre = 128.0;
} // namespace

TVVPar_NwKorekcjaWtryskiwaczaGazowego::TVVPar_NwKorekcjaWtryskiwaczaGazowego(
    std::shared_ptr<TVVTransmissionCombinedPacket> packet)
    : TVirtualVarkScalarParam(std::move(packet)) {
    SetRowSizes(1, 0);
    Values().assign(1, 0.0);
}

TVVPar_NwKorekcjaWtryskiwaczaGazowego::~TVVPar_NwKorekcjaWtryskiwaczaGazowego() = default;

// For example, 25 gives 25 * 1.27065 + 128 = 159.77, which rounds to byte 160; that byte decodes
// as 32 * 0.787 = 25.184.
std::uint8_t TVVPar_NwKorekcjaWtryskiwaczaGazowego::RawByte(double value) {
    // The integer part toward zero, of which the low 8 bits are kept; the range guard only
    // keeps values no write can produce away from an undefined conversion.
    const double raw = TVVParRounding::HalfUpTruncated(value * kRawPerPercent + kCentre);
    return TVVParRounding::LowByte(TVVParRounding::RawInRange(raw, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

void TVVPar_NwKorekcjaWtryskiwaczaGazowego::SetValueAt(unsigned index, double value) {
    if (GetPacket() == nullptr || index != 0) {
        return;
    }
    // The clamped request is stored, not the rounded step: 10 is stored as 10, while its byte 141
    // stands for 10.231.
    Values()[0] = TVVParRounding::ClampToLimits(value, -kWriteLimit, kWriteLimit);
    BeginWrite();
    Bytes()[0] = RawByte(Values()[0]);
    RequestTransfer();
}

void TVVPar_NwKorekcjaWtryskiwaczaGazowego::SetValue(double value) {
    SetValueAt(0, value);
}

// The write bound cuts the last step short: from 24.5 the result is 25, not 25.287.
void TVVPar_NwKorekcjaWtryskiwaczaGazowego::StepUp() {
    SetValue(Values()[0] + kStep);
}

void TVVPar_NwKorekcjaWtryskiwaczaGazowego::StepDown() {
    SetValue(Values()[0] - kStep);
}

std::string TVVPar_NwKorekcjaWtryskiwaczaGazowego::GetClassName() const {
    return "TVVPar_NwKorekcjaWtryskiwaczaGazowego";
}

void TVVPar_NwKorekcjaWtryskiwaczaGazowego::DecodeBytes() {
    if (IsBytesChanged()) {
        const double value = (static_cast<double>(Bytes()[0]) - kCentre) * kStep;
        // With the default limits byte 0 gives -128 * 0.787 = -100.736 and is held at -100, while
        // byte 255 gives 99.949 and passes.
        Values()[0] = TVVParRounding::ClampToLimits(value, decodeLow_, decodeHigh_);
    }
    TVirtualVarkScalarParam::DecodeBytes();
}

void TVVPar_NwKorekcjaWtryskiwaczaGazowego::EncodeValues() {
    if (!IsReEncode()) {
        return;
    }
    SetReEncode(false);
    // A decoded value beyond ±25 is encoded as it stands, because the write bounds apply in
    // SetValueAt only.
    Bytes()[0] = RawByte(Values()[0]);
}

void TVVPar_NwKorekcjaWtryskiwaczaGazowego::SetDecodeLimits(double low, double high) {
    decodeLow_ = low;
    decodeHigh_ = high;
}
