#include "TVVPar_DataCzas.h"

#include "TVVPar_Rounding.h"

#include <array>
#include <cmath>
#include <utility>

using namespace TVVParRounding;

namespace {
struct TFieldRange {
    double low;
    double high;
};

// Year, month, day, hour, minute, second.
constexpr std::array<TFieldRange, TVVPar_DataCzas::kDateValueCount> kFieldRanges{{
    {0.0, 10000.0},
    {1.0, 12.0},
    {1.0, 31.0},
    {0.0, 23.0},
    {0.0, 59.0},
    {0.0, 59.0},
}};

// Far beyond any field, yet exact in a double and in a 64-bit integer.
constexpr std::int64_t kWholeLimit = std::int64_t{1} << 52;
} // namespace

TVVPar_DataCzas::TVVPar_DataCzas(std::shared_ptr<TVVTransmissionCombinedPacket> packet)
    : TVirtualVarkScalarParam(std::move(packet)) {
    Values().assign(kDateValueCount, 0.0);
    SetRowSizes(kDateByteCount, 0);
}

TVVPar_DataCzas::~TVVPar_DataCzas() = default;

double TVVPar_DataCzas::RoundField(double value) {
    return HalfUpTruncated(value);
}

std::uint8_t TVVPar_DataCzas::FieldByte(double rounded) {
    return LowByte(RawInRange(rounded, -kWholeLimit, kWholeLimit));
}

bool TVVPar_DataCzas::IsFieldAccepted(unsigned index, double value) {
    const double rounded = RoundField(value);
    if (std::isnan(rounded)) {
        return false;
    }
    if (rounded == 0.0) {
        return true;
    }
    const TFieldRange& range = kFieldRanges.at(index);
    return rounded >= range.low && rounded <= range.high;
}

void TVVPar_DataCzas::SetValueAt(unsigned index, double value) {
    if (index >= kDateValueCount) {
        return;
    }
    // Checked before anything is stored: a refused field must leave no trace, not even a
    // roll-back copy or a queued packet.
    if (!IsFieldAccepted(index, value)) {
        return;
    }
    Values()[index] = value;
    BeginWrite();
    EncodeDateBytes();
    RequestTransfer();
}

void TVVPar_DataCzas::EncodeDateBytes() {
    const std::int64_t year = RawInRange(RoundField(Values()[0]), -kWholeLimit, kWholeLimit);
    Bytes()[0] = LowByte(year);
    Bytes()[1] = LowByte(year >> 8);
    for (unsigned i = 1; i < kDateValueCount; ++i) {
        Bytes()[i + 1] = FieldByte(RoundField(Values()[i]));
    }
}

void TVVPar_DataCzas::DecodeDateBytes() {
    Values()[0] = Bytes()[1] * 256.0 + Bytes()[0];
    for (unsigned i = 1; i < kDateValueCount; ++i) {
        Values()[i] = Bytes()[i + 1];
    }
}

std::string TVVPar_DataCzas::GetClassName() const {
    return "TVVPar_DataCzas";
}

void TVVPar_DataCzas::DecodeBytes() {
    if (!IsBytesChanged()) {
        return;
    }
    DecodeDateBytes();
    TVirtualVarkScalarParam::DecodeBytes();
}

void TVVPar_DataCzas::EncodeValues() {
    if (!IsReEncode()) {
        return;
    }
    SetReEncode(false);
    EncodeDateBytes();
}

int TVVPar_DataCzas::FieldAsInt(unsigned index) const {
    return static_cast<int>(RawInRange(Truncate(GetValueAt(index)), INT32_MIN, INT32_MAX));
}

int TVVPar_DataCzas::GetYear() const {
    return FieldAsInt(0);
}

int TVVPar_DataCzas::GetMonth() const {
    return FieldAsInt(1);
}

int TVVPar_DataCzas::GetDay() const {
    return FieldAsInt(2);
}

int TVVPar_DataCzas::GetHour() const {
    return FieldAsInt(3);
}

int TVVPar_DataCzas::GetMinute() const {
    return FieldAsInt(4);
}

int TVVPar_DataCzas::GetSecond() const {
    return FieldAsInt(5);
}

void TVVPar_DataCzas::SetYear(std::uint32_t value) {
    SetValueAt(0, value);
}

void TVVPar_DataCzas::SetMonth(std::uint32_t value) {
    SetValueAt(1, value);
}

void TVVPar_DataCzas::SetDay(std::uint32_t value) {
    SetValueAt(2, value);
}

void TVVPar_DataCzas::SetHour(std::uint32_t value) {
    SetValueAt(3, value);
}

void TVVPar_DataCzas::SetMinute(std::uint32_t value) {
    SetValueAt(4, value);
}

void TVVPar_DataCzas::SetSecond(std::uint32_t value) {
    SetValueAt(5, value);
}
