/*
 * Joins the disable-code template to a signed-byte converter: the constructor only forwards limits
 * and resolution, and decoding, editing and enabling are left to the bases.
 */
#include "TVVPar_template1ByteZnakWithDisable.h"

#include <utility>

TVVPar_template1ByteZnakWithDisable::TVVPar_template1ByteZnakWithDisable(
    std::shared_ptr<TVVTransmissionCombinedPacket> packet, double min, double max, double resolution)
    : TVVParWithDisableCodes(std::move(packet), min, max, resolution) {}

TVVPar_template1ByteZnakWithDisable::~TVVPar_template1ByteZnakWithDisable() = default;

std::string TVVPar_template1ByteZnakWithDisable::GetClassName() const {
    return "TVVPar_template1ByteZnakWithDisable";
}
