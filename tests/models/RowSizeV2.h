#pragma once

// The size of a table row's object: how many own bytes and bit entries a mapping or a
// request may address. Shared by the table tests.

#include "TableRowV2.h"

/// What a mapping or a request may address: the object's own bytes and bit entries.
struct TSize {
    int bytes = 0;
    int bits = 0;
};

inline TSize SizeOf(TParamClassV2 cls, const TConstructionV2& c) {
    switch (cls) {
    case TParamClassV2::TVVPar_template1ByteParam:
    case TParamClassV2::TVVPar_template1ByteZnakParam:
    case TParamClassV2::TVVPar_template1ByteCustomStringParam:
    case TParamClassV2::TVVPar_template1ByteWithOffsetParam:
    case TParamClassV2::TVVPar_ModelSterownika:
        return {1, 0};
    case TParamClassV2::TVVPar_template2ByteParam:
    case TParamClassV2::TVVPar_template2ByteBCDParam:
        return {2, 0};
    case TParamClassV2::TVVPar_template4ByteParam:
        return {4, 0};
    case TParamClassV2::TVVPar_templateMultiByteParam:
    case TParamClassV2::TVVPar_templateMultiByteWithOffsetParam:
        return {static_cast<int>(c.count.value_or(0)), 0};
    case TParamClassV2::TVVPar_templateListaBledowString:
    case TParamClassV2::TVVPar_ObszarCzas:
    case TParamClassV2::TVVPar_ObszarCzasDataZBlokadaZapisu:
    case TParamClassV2::TVVPar_NwKorekcjaWtryskiwaczaGazowego:
        return {static_cast<int>(c.byteCount.value_or(0)), 0};
    case TParamClassV2::TVVPar_templateMultiPointOffsetMapa:
        return {static_cast<int>(c.points.value_or(0)) + 1, 0};
    case TParamClassV2::TVVPar_template1BitParam:
    case TParamClassV2::TVVPar_template1BitStringParam:
    case TParamClassV2::TVVPar_template1BitParamWithRemoteSetValue:
    case TParamClassV2::TVVPar_AktywnoscWtrGazowego:
        return {0, 1};
    case TParamClassV2::TVVPar_templateMultiBitParam:
    case TParamClassV2::TVVPar_templateMultiBitStringParam:
    case TParamClassV2::TVVPar_CzujnikPoziomuGazu_Rodzaj:
    case TParamClassV2::TVVPar_templateMultiBitValueParam:
        return {0, static_cast<int>(c.bits.value_or(0))};
    case TParamClassV2::TVVParConv_SekNaHHMMSS:
    case TParamClassV2::TVVCmd_templateSimple:
        return {0, 0};
    }
    return {};
}
