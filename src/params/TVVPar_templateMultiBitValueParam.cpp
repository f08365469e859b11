/*
 * Shows a row of bit entries as a scaled number with an offset. SpreadOverBits reverses what
 * DecodeBytes computes: one subtracts the offset and divides, the other multiplies and adds. A new
 * resolution or offset leaves the bits alone and only flags them, so value 0 follows at the next
 * decode.
 */
#include "TVVPar_templateMultiBitValueParam.h"

#include "TVVPar_Rounding.h"

#include <cmath>
#include <cstdint>
#include <utility>

using namespace TVVParRounding;

TVVPar_templateMultiBitValueParam::TVVPar_templateMultiBitValueParam(
    std::shared_ptr<TVVTransmissionCombinedPacket> packet, unsigned bitCount, double min, double max,
    double resolution, double offset)
    : TVirtualVarkScalarParam(std::move(packet)), bitCount_(bitCount), resolution_(resolution),
      offset_(offset) {
    CheckResolution(resolution, "TVVPar_templateMultiBitValueParam");
    SetRowSizes(0, bitCount);
    Values().assign(1, 0.0);
    SetMin(min);
    SetMax(max);
}

TVVPar_templateMultiBitValueParam::~TVVPar_templateMultiBitValueParam() = default;

void TVVPar_templateMultiBitValueParam::SpreadOverBits(double value) {
    // The number the bits can carry, at most a 32-bit one.
    const unsigned usable = bitCount_ < 32 ? bitCount_ : 32;
    // The shift is done in 64 bits because usable can be 32, which is too far for a 32-bit one.
    // Three entries give 7 as the largest number, and no entries give 0.
    const std::int64_t largest = (std::int64_t{1} << usable) - 1;
    // With offset 10 and resolution 0.5, a value of 11.25 gives 2.5, rounds to 2 and reads back as
    // 11; 11.75 gives 3.5, rounds to 4 and reads back as 12.
    const std::int64_t number = RawInRange(HalfEven((value - offset_) / resolution_), 0, largest);
    for (unsigned i = 0; i < bitCount_; ++i) {
        // Entries from 32 up are cleared without shifting, since a shift by 64 or more would be
        // undefined.
        Bits()[i] = i < usable ? static_cast<std::uint8_t>((number >> i) & 1) : std::uint8_t{0};
    }
}

void TVVPar_templateMultiBitValueParam::SetValueAt(unsigned index, double value) {
    value = ClampToLimits(value, GetMin(), GetMax());
    Values().at(index) = value;
    BeginWrite();
    SpreadOverBits(Values()[0]);
    RequestTransfer();
}

void TVVPar_templateMultiBitValueParam::StepUp() {
    StepBy(resolution_);
}

void TVVPar_templateMultiBitValueParam::StepDown() {
    StepBy(-resolution_);
}

std::string TVVPar_templateMultiBitValueParam::GetClassName() const {
    return "TVVPar_templateMultiBitValueParam";
}

void TVVPar_templateMultiBitValueParam::DecodeBytes() {
    if (IsBytesChanged()) {
        double number = 0.0;
        for (unsigned i = 0; i < bitCount_; ++i) {
            if (Bits()[i] == 1) {
                // Summing in double lets entries beyond the 32nd add their weight without integer
                // overflow. Entries 0 and 2 set give 1 + 4 = 5.
                number += std::ldexp(1.0, static_cast<int>(i));
            }
        }
        Values()[0] = offset_ + resolution_ * number;
    }
    TVirtualVarkScalarParam::DecodeBytes();
}

void TVVPar_templateMultiBitValueParam::EncodeValues() {
    if (!IsReEncode()) {
        return;
    }
    SetReEncode(false);
    // Only the range check inside SpreadOverBits bounds the number here: with a positive
    // resolution, a value below the offset is written as 0.
    SpreadOverBits(Values()[0]);
}

double TVVPar_templateMultiBitValueParam::GetResolution() const {
    return resolution_;
}

void TVVPar_templateMultiBitValueParam::SetLimits(double min, double max) {
    ReplaceLimits(min, max);
}

void TVVPar_templateMultiBitValueParam::SetResolution(double resolution) {
    CheckResolution(resolution, "TVVPar_templateMultiBitValueParam");
    resolution_ = resolution;
    SetBytesChanged(true);
}

void TVVPar_templateMultiBitValueParam::SetOffset(double offset) {
    // The offset is never a divisor, so it needs no check and may be 0.
    offset_ = offset;
    SetBytesChanged(true);
}
