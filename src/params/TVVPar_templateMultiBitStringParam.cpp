#include "TVVPar_templateMultiBitStringParam.h"

#include <utility>

TVVPar_templateMultiBitStringParam::TVVPar_templateMultiBitStringParam(
    std::shared_ptr<TVVTransmissionCombinedPacket> packet, unsigned bitCount,
    TVirtVarkLangTranslator* translator)
    : TVirtualVarkParamWithString(translator), TVVPar_templateMultiBitParam(std::move(packet), bitCount) {}

TVVPar_templateMultiBitStringParam::~TVVPar_templateMultiBitStringParam() = default;
