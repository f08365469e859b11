#include "TVVPar_ObszarCzasDataZBlokadaZapisu.h"

#include <utility>

TVVPar_ObszarCzasDataZBlokadaZapisu::TVVPar_ObszarCzasDataZBlokadaZapisu(
    std::shared_ptr<TVVTransmissionCombinedPacket> packet)
    : TVVPar_ObszarCzas(std::move(packet)) {}

TVVPar_ObszarCzasDataZBlokadaZapisu::~TVVPar_ObszarCzasDataZBlokadaZapisu() = default;

void TVVPar_ObszarCzasDataZBlokadaZapisu::SetByte(unsigned index, std::uint8_t value) {
    if (receivedBytes_ >= static_cast<int>(GetByteCount())) {
        return;
    }
    ++receivedBytes_;
    TVVPar_ObszarCzas::SetByte(index, value);
}

void TVVPar_ObszarCzasDataZBlokadaZapisu::SetBitFromByte(unsigned /*index*/, std::uint8_t /*source*/,
                                                         std::uint8_t /*mask*/) {}

void TVVPar_ObszarCzasDataZBlokadaZapisu::SetBit(unsigned /*index*/, std::uint8_t /*value*/) {}
