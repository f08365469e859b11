#pragma once

#include "TVVPar_DataCzas.h"

#include <memory>
#include <string>

/// A time area of the controller's information register: the date and time of
/// `TVVPar_DataCzas` in bytes 0 ... 6, then four bytes 7 ... 10 seen as values 6 ... 9,
/// one byte each. The controller logic keeps a 32-bit number there, lowest byte first;
/// this class gives those bytes no meaning and does not check them.
class TVVPar_ObszarCzas : public TVVPar_DataCzas {
public:
    explicit TVVPar_ObszarCzas(std::shared_ptr<TVVTransmissionCombinedPacket> packet);
    ~TVVPar_ObszarCzas() override;

    /// Values 6 ... 9 are stored as they come and written to bytes 7 ... 10; values 0 ... 5
    /// are date fields, checked as `TVVPar_DataCzas` does; higher indexes do nothing.
    void SetValueAt(unsigned index, double value) override;
    [[nodiscard]] std::string GetClassName() const override;
    void DecodeBytes() override;
    /// Rewrites bytes 7 ... 10 only: every accepted date write has already encoded its bytes.
    void EncodeValues() override;

    /// Every value and byte becomes 0, and the packet is asked to send.
    virtual void ClearAll();

    static constexpr unsigned kAreaValueCount = 10;
    static constexpr unsigned kAreaByteCount = 11;

private:
    void EncodeTailBytes();
};
