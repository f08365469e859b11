/*
 * Gives a byte code choice its text, with the raw code taking the place of the option text while
 * it is unknown.
 */
#include "TVVPar_template1ByteCustomStringParam.h"

#include <optional>
#include <utility>

TVVPar_template1ByteCustomStringParam::TVVPar_template1ByteCustomStringParam(
    std::shared_ptr<TVVTransmissionCombinedPacket> packet, TVirtVarkLangTranslator* translator)
    : TVirtualVarkParamWithString(translator), TVVPar_template1ByteCustomParam(std::move(packet)) {}

TVVPar_template1ByteCustomStringParam::~TVVPar_template1ByteCustomStringParam() = default;

std::string TVVPar_template1ByteCustomStringParam::GetValueText() const {
    // Value 0 holds only the unknown marker then, so the number has to come from the kept code.
    if (const std::optional<std::uint8_t> code = GetUnknownCode()) {
        return TVVParCodeTable::UnknownCodeText(*code);
    }
    return TVirtualVarkParamWithString::GetValueText();
}
