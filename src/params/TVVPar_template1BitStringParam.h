#pragma once

#include "TVVPar_template1BitParam.h"
#include "TVirtualVarkParamWithString.h"

#include <memory>

class TVirtVarkLangTranslator;

/// A flag whose two values carry texts (a no/yes choice, two named states). The model
/// registers its hard face; lookups reach the value and text faces of the same object.
class TVVPar_template1BitStringParam : public TVVPar_template1BitParam, public TVirtualVarkParamWithString {
public:
    /// The translator is the model's and is borrowed; the option table starts empty.
    TVVPar_template1BitStringParam(std::shared_ptr<TVVTransmissionCombinedPacket> packet, bool inverted,
                                   TVirtVarkLangTranslator* translator);
    ~TVVPar_template1BitStringParam() override;
};
