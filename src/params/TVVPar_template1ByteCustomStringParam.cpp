#include "TVVPar_template1ByteCustomStringParam.h"

#include <utility>

TVVPar_template1ByteCustomStringParam::TVVPar_template1ByteCustomStringParam(
    std::shared_ptr<TVVTransmissionCombinedPacket> packet, TVirtVarkLangTranslator* translator)
    : TVirtualVarkParamWithString(translator), TVVPar_template1ByteCustomParam(std::move(packet)) {}

TVVPar_template1ByteCustomStringParam::~TVVPar_template1ByteCustomStringParam() = default;
