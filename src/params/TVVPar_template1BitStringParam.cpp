/*
 * Builds a one-bit flag with option texts by handing the packet to one base and the translator to
 * the other.
 */
#include "TVVPar_template1BitStringParam.h"

#include <utility>

TVVPar_template1BitStringParam::TVVPar_template1BitStringParam(
    std::shared_ptr<TVVTransmissionCombinedPacket> packet, bool inverted, TVirtVarkLangTranslator* translator)
    : TVVPar_template1BitParam(std::move(packet), inverted), TVirtualVarkParamWithString(translator) {}

TVVPar_template1BitStringParam::~TVVPar_template1BitStringParam() = default;
