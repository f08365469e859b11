#pragma once

#include "TVVPar_templateMultiBitStringParam.h"

#include <memory>

/// The gas-level sensor type: a choice over bit entries that also tells whether the
/// sensor's signal rises with the level. Its class name is that of the bit code table.
class TVVPar_CzujnikPoziomuGazu_Rodzaj : public TVVPar_templateMultiBitStringParam {
public:
    /// The translator is the model's and is borrowed.
    TVVPar_CzujnikPoziomuGazu_Rodzaj(std::shared_ptr<TVVTransmissionCombinedPacket> packet, unsigned bitCount,
                                     TVirtVarkLangTranslator* translator);
    ~TVVPar_CzujnikPoziomuGazu_Rodzaj() override;

    /// True when bit entry 1 is 0: the level thresholds then run in rising order. Raises
    /// std::out_of_range for a parameter of fewer than two bit entries.
    [[nodiscard]] bool IsAscending() const;
};
