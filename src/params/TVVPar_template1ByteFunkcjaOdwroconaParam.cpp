#include "TVVPar_template1ByteFunkcjaOdwroconaParam.h"

#include "TVVPar_Rounding.h"

#include <cmath>
#include <utility>

using namespace TVVParRounding;

namespace {
// Raw 0 never divides; it stands for a value farther out than any real one.
constexpr double kRawZeroFactor = 9999999999999.0;
// Farther from any value than any candidate of a step.
constexpr double kFarAway = 1.864712049423024E18;
constexpr double kTolerance = 1E-8;
} // namespace

TVVPar_template1ByteFunkcjaOdwroconaParam::TVVPar_template1ByteFunkcjaOdwroconaParam(
    std::shared_ptr<TVVTransmissionCombinedPacket> packet, double min, double max, double resolution,
    double offset)
    : TVVPar_template1ByteParam(std::move(packet), min, max, resolution), offset_(offset) {}

TVVPar_template1ByteFunkcjaOdwroconaParam::~TVVPar_template1ByteFunkcjaOdwroconaParam() = default;

double TVVPar_template1ByteFunkcjaOdwroconaParam::ValueOfRaw(std::int64_t raw) const {
    if (raw == 0) {
        return GetResolution() * kRawZeroFactor + offset_;
    }
    return GetResolution() / static_cast<double>(raw) + offset_;
}

double TVVPar_template1ByteFunkcjaOdwroconaParam::RoundToPrecision(double value) const {
    if (!(precision_ > 0.0) || !std::isfinite(precision_)) {
        return value;
    }
    // The decimal exponent of the precision, as a signed byte: 0.01 gives -2.
    const double exponent = static_cast<double>(RawInRange(HalfEven(std::log10(precision_)), -128, 127));
    const double unit = std::pow(10.0, exponent);
    return HalfUpTruncated(value / unit) * unit;
}

std::optional<std::int64_t> TVVPar_template1ByteFunkcjaOdwroconaParam::InverseRaw(double value) const {
    const double taken = value == 0.0 ? GetMin() : value;
    const double divisor = GetResolution() / (taken - offset_);
    if (taken == offset_ || std::isnan(divisor)) {
        return std::nullopt;
    }
    // A divisor beyond the byte, or below 0 (a value on the far side of the offset), stands
    // for a value smaller than any the byte reaches: the nearest is raw 255, as in the
    // plain 1-byte converter.
    const double raw = HalfUpTruncated(divisor);
    if (divisor < 0.0 || raw > 255.0) {
        return 255;
    }
    return static_cast<std::int64_t>(raw);
}

void TVVPar_template1ByteFunkcjaOdwroconaParam::SetValueAt(unsigned index, double value) {
    (void)Values().at(index);
    value = RoundToPrecision(ClampToLimits(value, GetMin(), GetMax()));
    const std::optional<std::int64_t> raw = InverseRaw(value);
    if (!raw) {
        return;
    }
    Values()[index] = value;
    BeginWrite();
    Bytes()[0] = LowByte(*raw);
    RequestTransfer();
}

void TVVPar_template1ByteFunkcjaOdwroconaParam::StepUp() {
    StepRaw(-1);
}

void TVVPar_template1ByteFunkcjaOdwroconaParam::StepDown() {
    StepRaw(+1);
}

void TVVPar_template1ByteFunkcjaOdwroconaParam::StepRaw(std::int32_t direction) {
    if (direction == 0) {
        return;
    }
    const std::int64_t dir = direction < 0 ? -1 : 1;
    const double start = GetValue();
    const std::optional<std::int64_t> startRaw = InverseRaw(start);
    if (!startRaw) {
        return;
    }
    std::int64_t raw = *startRaw;
    if (dir < 0 && raw > 0) {
        --raw;
    } else if (dir > 0 && raw < 255) {
        ++raw;
    }
    // Walk on until the value has moved by at least one precision unit (or the byte ends).
    double current = kFarAway;
    double previous = kFarAway;
    do {
        previous = current;
        current = ValueOfRaw(raw);
        if ((dir < 0 && raw <= 0) || (dir > 0 && raw >= 255)) {
            break;
        }
        raw += dir;
    } while (std::fabs(current - start) < precision_ + kTolerance);

    if (std::fabs(current - start) < std::fabs(previous - start)) {
        SetValue(current);
    } else if (std::fabs(previous - start) <= precision_ - kTolerance) {
        SetValue(current);
    } else {
        SetValue(previous);
    }
}

std::string TVVPar_template1ByteFunkcjaOdwroconaParam::GetClassName() const {
    return "TVVPar_template1ByteFunkcjaOdwroconaParam";
}

void TVVPar_template1ByteFunkcjaOdwroconaParam::DecodeBytes() {
    if (IsBytesChanged()) {
        Values()[0] = RoundToPrecision(ValueOfRaw(Bytes()[0]));
    }
    TVirtualVarkScalarParam::DecodeBytes();
}

void TVVPar_template1ByteFunkcjaOdwroconaParam::EncodeValues() {
    if (!IsReEncode()) {
        return;
    }
    SetReEncode(false);
    Values()[0] = ClampToLimits(Values()[0], GetMin(), GetMax());
    if (const std::optional<std::int64_t> raw = InverseRaw(Values()[0])) {
        Bytes()[0] = LowByte(*raw);
    }
}

void TVVPar_template1ByteFunkcjaOdwroconaParam::SetOffset(double offset) {
    offset_ = offset;
}

void TVVPar_template1ByteFunkcjaOdwroconaParam::SetPrecision(double precision) {
    precision_ = precision;
}

double TVVPar_template1ByteFunkcjaOdwroconaParam::GetPrecision() const {
    return precision_;
}
