/*
 * Joins the disable-code template to an unsigned-byte converter with an offset: the constructor
 * forwards the offset last, after the resolution, and decoding, editing and enabling are left to
 * the bases.
 */
#include "TVVPar_template1OffsetByteWithDisable.h"

#include <utility>

TVVPar_template1OffsetByteWithDisable::TVVPar_template1OffsetByteWithDisable(
    std::shared_ptr<TVVTransmissionCombinedPacket> packet, double min, double max, double resolution,
    double offset)
    : TVVParWithDisableCodes(std::move(packet), min, max, resolution, offset) {}

TVVPar_template1OffsetByteWithDisable::~TVVPar_template1OffsetByteWithDisable() = default;

std::string TVVPar_template1OffsetByteWithDisable::GetClassName() const {
    return "TVVPar_template1OffsetByteWithDisable";
}
