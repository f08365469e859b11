#pragma once

#include "TVVPar_template1ByteParam.h"

#include <cstdint>
#include <memory>

/// The voltage threshold of the lambda-probe emulation (901): one controller byte times
/// 1.25 / 256 V. Its range ends where the byte runs out, so the top of the range, 256 steps,
/// is kept at byte 255 whether the value is set or re-encoded: the byte never wraps to 0.
class TVVPar_ProgEmulacjiSondyLambda : public TVVPar_template1ByteParam {
public:
    TVVPar_ProgEmulacjiSondyLambda(std::shared_ptr<TVVTransmissionCombinedPacket> packet, double min,
                                   double max, double resolution);
    ~TVVPar_ProgEmulacjiSondyLambda() override;

    /// Clamps to the limits, stores, and writes byte 0 from value 0, at most 255.
    void SetValueAt(unsigned index, double value) override;
    /// Writes the stored value back into byte 0, at most 255, when re-encoding is due.
    void EncodeValues() override;

private:
    [[nodiscard]] std::uint8_t RawByte(double value) const;
};
