#pragma once

#include "TVVPar_template1ByteCustomParam.h"
#include "TVirtualVarkParamWithString.h"

#include <memory>
#include <string>

class TVirtVarkLangTranslator;

/// A choice over a byte code: the code table and the texts of its choices in one object.
/// The model registers its hard face; lookups reach the value and text faces of the same
/// object. Its class name is that of the code table.
class TVVPar_template1ByteCustomStringParam : public TVirtualVarkParamWithString,
                                              public TVVPar_template1ByteCustomParam {
public:
    /// The translator is the model's and is borrowed.
    TVVPar_template1ByteCustomStringParam(std::shared_ptr<TVVTransmissionCombinedPacket> packet,
                                          TVirtVarkLangTranslator* translator);
    ~TVVPar_template1ByteCustomStringParam() override;

    /// A code the table does not know shows as its number and a question mark.
    [[nodiscard]] std::string GetValueText() const override;
};
