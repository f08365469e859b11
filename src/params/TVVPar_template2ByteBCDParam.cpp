/*
 * Splits a value over two bytes with separate weights and adds them up again on decode. Writing
 * and re-encoding both clamp first and then go through `WriteGroups`, so they produce the same
 * bytes for the same value.
 */
#include "TVVPar_template2ByteBCDParam.h"

#include "TVVPar_Rounding.h"

#include <utility>

using namespace TVVParRounding;

TVVPar_template2ByteBCDParam::TVVPar_template2ByteBCDParam(
    std::shared_ptr<TVVTransmissionCombinedPacket> packet, double min, double max, double lowWeight,
    double highWeight)
    : TVirtualVarkScalarParam(std::move(packet)), lowWeight_(lowWeight), highWeight_(highWeight) {
    // Both weights are divisors in `WriteGroups`, so neither may be 0.
    CheckResolution(lowWeight, "TVVPar_template2ByteBCDParam");
    CheckResolution(highWeight, "TVVPar_template2ByteBCDParam");
    SetRowSizes(2, 0);
    Values().assign(1, 0.0);
    SetMin(min);
    SetMax(max);
}

TVVPar_template2ByteBCDParam::~TVVPar_template2ByteBCDParam() = default;

// The low group is what the stored high byte leaves over, so the two bytes always add up
// to at most the value.
void TVVPar_template2ByteBCDParam::WriteGroups(double value) {
    // With weights 1 and 100, 2599 gives 25 and 99, and 2600 gives 26 and 0. This byte must be set
    // first, because the next line reads it back.
    Bytes()[1] = LowByte(RawInRange(Truncate(value / highWeight_), 0, 255));
    // Using the stored byte matters once it is capped: 25600 gives 255 here, not 256, and the
    // remaining 100 goes into the low byte.
    Bytes()[0] = LowByte(RawInRange(Truncate((value - Bytes()[1] * highWeight_) / lowWeight_), 0, 255));
}

void TVVPar_template2ByteBCDParam::SetValueAt(unsigned index, double value) {
    value = ClampToLimits(value, GetMin(), GetMax());
    Values().at(index) = value;
    BeginWrite();
    WriteGroups(Values()[0]);
    RequestTransfer();
}

void TVVPar_template2ByteBCDParam::StepUp() {
    StepBy(lowWeight_);
}

void TVVPar_template2ByteBCDParam::StepDown() {
    StepBy(-lowWeight_);
}

std::string TVVPar_template2ByteBCDParam::GetClassName() const {
    return "TVVPar_template2ByteBCDParam";
}

void TVVPar_template2ByteBCDParam::DecodeBytes() {
    if (IsBytesChanged()) {
        // The low byte may exceed one high unit: 2 and 150 show 350 with weights 100 and 1, which
        // a write would store as 3 and 50.
        Values()[0] = Bytes()[1] * highWeight_ + Bytes()[0] * lowWeight_;
    }
    TVirtualVarkScalarParam::DecodeBytes();
}

void TVVPar_template2ByteBCDParam::EncodeValues() {
    if (!IsReEncode()) {
        return;
    }
    SetReEncode(false);
    Values()[0] = ClampToLimits(Values()[0], GetMin(), GetMax());
    WriteGroups(Values()[0]);
}

void TVVPar_template2ByteBCDParam::SetLimits(double min, double max) {
    ReplaceLimits(min, max);
}
