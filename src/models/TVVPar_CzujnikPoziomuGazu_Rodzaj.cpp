/*
 * Builds a multi-bit choice parameter and reads the direction of its level thresholds from a
 * single bit entry.
 */
#include "TVVPar_CzujnikPoziomuGazu_Rodzaj.h"

#include <stdexcept>
#include <utility>

TVVPar_CzujnikPoziomuGazu_Rodzaj::TVVPar_CzujnikPoziomuGazu_Rodzaj(
    std::shared_ptr<TVVTransmissionCombinedPacket> packet, unsigned bitCount,
    TVirtVarkLangTranslator* translator)
    : TVVPar_templateMultiBitStringParam(std::move(packet), bitCount, translator) {}

TVVPar_CzujnikPoziomuGazu_Rodzaj::~TVVPar_CzujnikPoziomuGazu_Rodzaj() = default;

bool TVVPar_CzujnikPoziomuGazu_Rodzaj::IsAscending() const {
    // Entry 1 is the second entry, so a count of 0 or 1 throws before GetBit is reached.
    if (GetBitCount() < 2) {
        throw std::out_of_range("TVVPar_CzujnikPoziomuGazu_Rodzaj::IsAscending: fewer than two bit entries");
    }
    return GetBit(1) == 0;
}
