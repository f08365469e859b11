#pragma once

#include "TVVParWithDisableCodes.h"
#include "TVVPar_template1ByteZnakParam.h"

#include <memory>
#include <string>

/// One signed controller byte times a resolution, or a disable code (a code is compared as
/// the raw byte, whatever it would mean as a signed number).
class TVVPar_template1ByteZnakWithDisable : public TVVParWithDisableCodes<TVVPar_template1ByteZnakParam> {
public:
    /// Recognises no code until one is registered.
    TVVPar_template1ByteZnakWithDisable(std::shared_ptr<TVVTransmissionCombinedPacket> packet, double min,
                                        double max, double resolution);
    ~TVVPar_template1ByteZnakWithDisable() override;

    [[nodiscard]] std::string GetClassName() const override;
};
