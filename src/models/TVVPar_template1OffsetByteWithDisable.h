#pragma once

#include "TVVParWithDisableCodes.h"
#include "TVVPar_template1ByteWithOffsetParam.h"

#include <memory>
#include <string>

/// One unsigned controller byte times a resolution plus an offset, or a disable code.
class TVVPar_template1OffsetByteWithDisable
    : public TVVParWithDisableCodes<TVVPar_template1ByteWithOffsetParam> {
public:
    /// Recognises no code until one is registered.
    TVVPar_template1OffsetByteWithDisable(std::shared_ptr<TVVTransmissionCombinedPacket> packet, double min,
                                          double max, double resolution, double offset);
    ~TVVPar_template1OffsetByteWithDisable() override;

    [[nodiscard]] std::string GetClassName() const override;
};
