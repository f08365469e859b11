/*
 * Combines the code table over bit entries with texts for its values, and lets an unknown code
 * replace the text.
 */
#include "TVVPar_templateMultiBitStringParam.h"

#include <optional>
#include <utility>

TVVPar_templateMultiBitStringParam::TVVPar_templateMultiBitStringParam(
    std::shared_ptr<TVVTransmissionCombinedPacket> packet, unsigned bitCount,
    TVirtVarkLangTranslator* translator)
    : TVirtualVarkParamWithString(translator), TVVPar_templateMultiBitParam(std::move(packet), bitCount) {}

TVVPar_templateMultiBitStringParam::~TVVPar_templateMultiBitStringParam() = default;

std::string TVVPar_templateMultiBitStringParam::GetValueText() const {
    // While a code is remembered here, value 0 holds only the mark for unknown, so the text comes
    // from the code.
    if (const std::optional<std::uint8_t> code = GetUnknownCode()) {
        return TVVParCodeTable::UnknownCodeText(*code);
    }
    return TVirtualVarkParamWithString::GetValueText();
}
