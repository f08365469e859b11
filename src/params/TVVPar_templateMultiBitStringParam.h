#pragma once

#include "TVVPar_templateMultiBitParam.h"
#include "TVirtualVarkParamWithString.h"

#include <memory>

class TVirtVarkLangTranslator;

/// A choice over a code in bit entries: the code table and the texts of its choices in one
/// object. The model registers its hard face; lookups reach the value and text faces of the
/// same object. Its class name is that of the code table.
class TVVPar_templateMultiBitStringParam : public TVirtualVarkParamWithString,
                                           public TVVPar_templateMultiBitParam {
public:
    /// The translator is the model's and is borrowed.
    TVVPar_templateMultiBitStringParam(std::shared_ptr<TVVTransmissionCombinedPacket> packet,
                                       unsigned bitCount, TVirtVarkLangTranslator* translator);
    ~TVVPar_templateMultiBitStringParam() override;
};
