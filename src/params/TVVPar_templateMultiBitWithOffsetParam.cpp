/*
 * Keeps a row of two-state flags in three forms: values, bit entries, and bytes that pack eight
 * flags each. A write goes from value to bit to byte, and encoded_ remembers the outcome so that a
 * change of one value need not encode the whole row again. A decode fills the values from the bits
 * alone, so SetByte passes the flags on to the bits, and GetByte packs its answer from them. The
 * loops over count_ rely on SetCount resizing the rows together.
 */
#include "TVVPar_templateMultiBitWithOffsetParam.h"

#include "TVVPar_Rounding.h"

#include <utility>

using namespace TVVParRounding;

namespace {
unsigned ByteCountFor(unsigned count) {
    // Rounds up: 8 flags need 1 byte and 9 need 2. Adding 7 before dividing could wrap for a very
    // large count.
    return count / 8 + (count % 8 != 0 ? 1 : 0);
}

// Wide enough that a byte index far outside the row cannot wrap onto the first flags.
std::uint64_t FirstBitOf(unsigned byteIndex) {
    return std::uint64_t{8} * byteIndex;
}
} // namespace

TVVPar_templateMultiBitWithOffsetParam::TVVPar_templateMultiBitWithOffsetParam(
    std::shared_ptr<TVVTransmissionCombinedPacket> packet, unsigned count, double offset, double resolution,
    double min, double max)
    : TVirtualVarkScalarParam(std::move(packet)), count_(count), offset_(offset), resolution_(resolution) {
    CheckResolution(resolution, "TVVPar_templateMultiBitWithOffsetParam");
    SetRowSizes(ByteCountFor(count), count);
    Values().assign(count, 0.0);
    SetMin(min);
    SetMax(max);
}

TVVPar_templateMultiBitWithOffsetParam::~TVVPar_templateMultiBitWithOffsetParam() = default;

std::uint8_t TVVPar_templateMultiBitWithOffsetParam::PackedByte(unsigned index) const {
    // Bits past the last flag are the controller's: they go back as they came.
    unsigned packed = Bytes()[index];
    for (unsigned j = 0; j < 8; ++j) {
        const std::uint64_t bit = FirstBitOf(index) + j;
        // The last byte may be partly used: with 10 flags, byte 1 stops at j = 2 and keeps its
        // upper six bits.
        if (bit >= Bits().size()) {
            break;
        }
        // Bit j is cleared before the flag is merged in, because an OR alone could never turn a
        // flag off.
        packed = (packed & ~(1u << j)) | (static_cast<unsigned>(Bits()[bit] & 1u) << j);
    }
    return static_cast<std::uint8_t>(packed);
}

std::uint8_t TVVPar_templateMultiBitWithOffsetParam::EncodedBit(unsigned index) const {
    // The rounded quotient is whole, so the flag is set from 1 upward. With offset 10 and
    // resolution 2, a value of 11 gives 0.5 and rounds up to a set flag, while 10.9 gives 0.45 and
    // a cleared one.
    return HalfUp((Values()[index] - offset_) / resolution_) > 0.5 ? 1 : 0;
}

void TVVPar_templateMultiBitWithOffsetParam::PackAllBytes() {
    for (unsigned k = 0; k < Bytes().size(); ++k) {
        Bytes()[k] = PackedByte(k);
    }
}

void TVVPar_templateMultiBitWithOffsetParam::SetValueAt(unsigned index, double value) {
    value = ClampToLimits(value, GetMin(), GetMax());
    // The throwing at() also guards the unchecked row accesses below against an index past the
    // last flag.
    Values().at(index) = value;
    BeginWrite();
    // The short way is right only if the rest of the rows still matches what was remembered. For
    // index 10 it renews bit 10 and byte 1; otherwise every flag is encoded again.
    if (encoded_.OnlyChangedAt(Values(), Bytes(), Bits(), index)) {
        const unsigned byte = index / 8;
        Bits()[index] = EncodedBit(index);
        Bytes()[byte] = PackedByte(byte);
        encoded_.RememberValue(index, value);
        encoded_.RememberBit(index, Bits()[index]);
        encoded_.RememberByte(byte, Bytes()[byte]);
    } else {
        for (unsigned i = 0; i < count_; ++i) {
            Bits()[i] = EncodedBit(i);
        }
        // Packing waits until all bits are encoded, because one byte draws on up to eight of them.
        PackAllBytes();
        encoded_.Remember(Values(), Bytes(), Bits());
    }
    RequestTransfer();
}

std::string TVVPar_templateMultiBitWithOffsetParam::GetClassName() const {
    return "TVVPar_templateMultiBitWithOffsetParam";
}

void TVVPar_templateMultiBitWithOffsetParam::DecodeBytes() {
    if (IsBytesChanged()) {
        for (std::size_t i = 0; i < count_; ++i) {
            // With offset 10 and resolution 2, a cleared flag shows as 10 and a set one as 12.
            Values()[i] = Bits()[i] * resolution_ + offset_;
        }
    }
    TVirtualVarkScalarParam::DecodeBytes();
}

void TVVPar_templateMultiBitWithOffsetParam::EncodeValues() {
    if (!IsReEncode()) {
        return;
    }
    SetReEncode(false);
    for (std::size_t i = 0; i < count_; ++i) {
        // This works on the bits, not the values: an entry above 1 is brought back to 1. The bytes
        // are not packed here.
        Bits()[i] = Bits()[i] > 0 ? 1 : 0;
    }
}

void TVVPar_templateMultiBitWithOffsetParam::SetLimits(double min, double max) {
    ReplaceLimits(min, max);
}

void TVVPar_templateMultiBitWithOffsetParam::SetCount(unsigned count) {
    // An equal count leaves early, so a roll-back copy that still fits is not dropped.
    if (count == count_) {
        return;
    }
    // A roll-back copy of the old size would no longer fit the rows.
    ClearPending();
    Values().resize(count, 0.0);
    SetRowSizes(ByteCountFor(count), count);
    count_ = count;
}

void TVVPar_templateMultiBitWithOffsetParam::SetByte(unsigned index, std::uint8_t value) {
    for (unsigned j = 0; j < 8; ++j) {
        const std::uint64_t bit = FirstBitOf(index) + j;
        if (bit >= GetBitCount()) {
            break;
        }
        // The mask picks the one flag of the byte that belongs to this entry: for index 1 and j =
        // 2, entry 10 is taken from mask 4.
        SetBitFromByte(static_cast<unsigned>(bit), value, static_cast<std::uint8_t>(1u << j));
    }
    TVirtualVarkScalarParam::SetByte(index, value);
}

std::uint8_t TVVPar_templateMultiBitWithOffsetParam::GetByte(unsigned index) const {
    // The base raises the range error for an index outside the bytes.
    (void)TVirtualVarkScalarParam::GetByte(index);
    // Packing from the bits on each call picks up changes that EncodeValues made to them without
    // touching the bytes.
    return PackedByte(index);
}
