#pragma once

#include "TVVPar_templateMultiBitParam.h"
#include "TVirtualVarkParamWithString.h"

#include <memory>
#include <string>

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

    /// A code the table does not know shows as its number and a question mark.
    [[nodiscard]] std::string GetValueText() const override;
};
