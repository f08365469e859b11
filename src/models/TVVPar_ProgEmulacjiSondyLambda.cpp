/*
 * Turns the stored value into one byte by dividing by the resolution and rounding half up, held to
 * 0 to 255. Setting and re-encoding share this conversion, so equal values give equal bytes.
 */
#include "TVVPar_ProgEmulacjiSondyLambda.h"

#include "TVVPar_Rounding.h"

#include <cmath>
#include <utility>

TVVPar_ProgEmulacjiSondyLambda::TVVPar_ProgEmulacjiSondyLambda(
    std::shared_ptr<TVVTransmissionCombinedPacket> packet, double min, double max, double resolution)
    : TVVPar_template1ByteParam(std::move(packet), min, max, resolution) {}

TVVPar_ProgEmulacjiSondyLambda::~TVVPar_ProgEmulacjiSondyLambda() = default;

std::uint8_t TVVPar_ProgEmulacjiSondyLambda::RawByte(double value) const {
    const double raw = std::floor(value / GetResolution() + 0.5);
    // The negated test also catches a value that is not a number, which must not reach the cast
    // below.
    if (!(raw > 0.0)) {
        return 0;
    }
    return raw >= 255.0 ? 255 : static_cast<std::uint8_t>(raw);
}

void TVVPar_ProgEmulacjiSondyLambda::SetValueAt(unsigned index, double value) {
    value = TVVParRounding::ClampToLimits(value, GetMin(), GetMax());
    // An index out of range throws here, before any write has begun.
    Values().at(index) = value;
    BeginWrite();
    Bytes()[0] = RawByte(Values()[0]);
    RequestTransfer();
}

void TVVPar_ProgEmulacjiSondyLambda::EncodeValues() {
    if (!IsReEncode()) {
        return;
    }
    SetReEncode(false);
    Bytes()[0] = RawByte(Values()[0]);
}
