#pragma once

#include "TVVPar_ObszarCzas.h"

#include <cstdint>
#include <memory>

/// A time area that takes the controller's bytes only once: the first 11 bytes handed in
/// after it was built (one full answer) pass to `SetByte` of the hard part, every later
/// one is dropped. From then on only local writes change the area, for the life of the
/// model that owns it. Its class name stays that of the time area.
class TVVPar_ObszarCzasDataZBlokadaZapisu : public TVVPar_ObszarCzas {
public:
    explicit TVVPar_ObszarCzasDataZBlokadaZapisu(std::shared_ptr<TVVTransmissionCombinedPacket> packet);
    ~TVVPar_ObszarCzasDataZBlokadaZapisu() override;

    /// Counts every byte handed in, also one that the hard part ignores because a write
    /// holds the lock.
    void SetByte(unsigned index, std::uint8_t value) override;
    /// The area has no bits: ignored.
    void SetBitFromByte(unsigned index, std::uint8_t source, std::uint8_t mask) override;
    void SetBit(unsigned index, std::uint8_t value) override;

private:
    int receivedBytes_ = 0;
};
