// Gas-injector corrections, the multiplier map and its ten points, the map update points and
// their clear commands, and the correction maps by rpm and by temperature.
//
// Shared requests: 0x35 carries 300 to 307, 0x20 carries 450 to 459, 0x3F carries 1211 and then
// 1215. The two clear commands have request objects of their own with the same command byte,
// told apart by the data byte (0x01 petrol, 0x02 gas). The two map updates share live byte 56,
// their x offset.

#include "ParamTableV2.h"
#include "ParamTableV2Notation.h"

using namespace v2notation;

namespace {

// Shared by the eight injector corrections 300 to 307, so a change here reaches all of them. The
// count has to agree with the byte list of each row, which names a single settings byte, 634 for
// row 300 up to 641 for row 307. No limits or resolution are given here, unlike in the constants
// below.
constexpr TConstructionV2 kOneByte{.byteCount = 1};
constexpr TConstructionV2 kMapPoint{.min = 0, .max = 25.5, .resolution = 0.1};
// The number of points must match the run of live bytes in each row that uses it: 57 to 61 for row
// 1200 and 62 to 66 for row 1202, five bytes each. The x offset in byte 56 is listed separately
// and is not one of the five. The y step of 0.1 means that 45 steps come to 4.5.
constexpr TConstructionV2 kMapUpdate{.points = 5, .xResolution = 1, .yResolution = 0.1};

} // namespace

// Runs include both ends, and a row's count must equal the length of its run: 629 - 374 + 1 = 256
// for row 405, 984 - 647 + 1 = 338 for 1210, 26 for 1211 and 5 for 1215. The last two lie back to
// back in bytes 985 to 1015 and share one request. Rows 1204 and 1205 list no bytes, as they only
// send, while 1200 to 1203 have no request and only receive. New rows belong in ascending number
// order.
const std::vector<TParamRowV2>& ParamTableV2Corrections() {
    // clang-format off
    static const std::vector<TParamRowV2> rows = {
        {300, "Par_Wtrysk_KorekcjaWtrGazowego1", C::TVVPar_NwKorekcjaWtryskiwaczaGazowego, kOneByte, Req(0x35), {Settings(634)}},
        {301, "Par_Wtrysk_KorekcjaWtrGazowego2", C::TVVPar_NwKorekcjaWtryskiwaczaGazowego, kOneByte, Req(0x35), {Settings(635)}},
        {302, "Par_Wtrysk_KorekcjaWtrGazowego3", C::TVVPar_NwKorekcjaWtryskiwaczaGazowego, kOneByte, Req(0x35), {Settings(636)}},
        {303, "Par_Wtrysk_KorekcjaWtrGazowego4", C::TVVPar_NwKorekcjaWtryskiwaczaGazowego, kOneByte, Req(0x35), {Settings(637)}},
        {304, "Par_Wtrysk_KorekcjaWtrGazowego5", C::TVVPar_NwKorekcjaWtryskiwaczaGazowego, kOneByte, Req(0x35), {Settings(638)}},
        {305, "Par_Wtrysk_KorekcjaWtrGazowego6", C::TVVPar_NwKorekcjaWtryskiwaczaGazowego, kOneByte, Req(0x35), {Settings(639)}},
        {306, "Par_Wtrysk_KorekcjaWtrGazowego7", C::TVVPar_NwKorekcjaWtryskiwaczaGazowego, kOneByte, Req(0x35), {Settings(640)}},
        {307, "Par_Wtrysk_KorekcjaWtrGazowego8", C::TVVPar_NwKorekcjaWtryskiwaczaGazowego, kOneByte, Req(0x35), {Settings(641)}},
        {405, "Par_MapaMnoznika", C::TVVPar_templateMultiByteParam, {.min = 0, .max = 2.55, .resolution = 0.01, .count = 256}, Req(0x0B), {SettingsRun(374, 629)}},
        {450, "Par_MapaMnoznikaPunkt1", C::TVVPar_template1ByteParam, kMapPoint, Req(0x20), {Settings(364)}},
        {451, "Par_MapaMnoznikaPunkt2", C::TVVPar_template1ByteParam, kMapPoint, Req(0x20), {Settings(365)}},
        {452, "Par_MapaMnoznikaPunkt3", C::TVVPar_template1ByteParam, kMapPoint, Req(0x20), {Settings(366)}},
        {453, "Par_MapaMnoznikaPunkt4", C::TVVPar_template1ByteParam, kMapPoint, Req(0x20), {Settings(367)}},
        {454, "Par_MapaMnoznikaPunkt5", C::TVVPar_template1ByteParam, kMapPoint, Req(0x20), {Settings(368)}},
        {455, "Par_MapaMnoznikaPunkt6", C::TVVPar_template1ByteParam, kMapPoint, Req(0x20), {Settings(369)}},
        {456, "Par_MapaMnoznikaPunkt7", C::TVVPar_template1ByteParam, kMapPoint, Req(0x20), {Settings(370)}},
        {457, "Par_MapaMnoznikaPunkt8", C::TVVPar_template1ByteParam, kMapPoint, Req(0x20), {Settings(371)}},
        {458, "Par_MapaMnoznikaPunkt9", C::TVVPar_template1ByteParam, kMapPoint, Req(0x20), {Settings(372)}},
        {459, "Par_MapaMnoznikaPunkt10", C::TVVPar_template1ByteParam, kMapPoint, Req(0x20), {Settings(373)}},
        {1200, "Par_Mapa_MapaBenzyny_Aktualizacja", C::TVVPar_templateMultiPointOffsetMapa, kMapUpdate, kNoRequest, {Live(56, 0), LiveRun(57, 61, 1)}},
        {1201, "Par_Mapa_MapaBenzyny_MoznaAproksymowac", C::TVVPar_template1BitParam, {.inverted = false}, kNoRequest, {LiveBit(67, 0x01)}},
        {1202, "Par_Mapa_MapaGazu_Aktualizacja", C::TVVPar_templateMultiPointOffsetMapa, kMapUpdate, kNoRequest, {Live(56, 0), LiveRun(62, 66, 1)}},
        {1203, "Par_Mapa_MapaGazu_MoznaAproksymowac", C::TVVPar_template1BitParam, {.inverted = false}, kNoRequest, {LiveBit(67, 0x02)}},
        {1204, "Par_Mapa_MapaBenzyny_CmdKasuj", C::TVVCmd_templateSimple, {}, Req(0x2A, 0x01), {}},
        {1205, "Par_Mapa_MapaGazu_CmdKasuj", C::TVVCmd_templateSimple, {}, Req(0x2A, 0x02), {}},
        {1210, "Par_MapaKorekcjiOdObrotow", C::TVVPar_templateMultiByteWithOffsetParam, {.min = -100, .max = 100, .resolution = 0.78125, .offset = -99.955, .count = 338}, Req(0x3E), {SettingsRun(647, 984)}},
        {1211, "Par_MapaKorekcjiOdTemperatury", C::TVVPar_templateMultiByteWithOffsetParam, {.min = -100, .max = 100, .resolution = 1, .offset = -128, .count = 26}, Req(0x3F), {SettingsRun(985, 1010)}},
        {1215, "Par_MapaKorekcjiOdTemperatury_PunktyZaczepienia", C::TVVPar_templateMultiByteWithOffsetParam, {.min = -128, .max = 100, .resolution = 1, .offset = -128, .count = 5}, Req(0x3F), {SettingsRun(1011, 1015)}},
    };
    // clang-format on
    return rows;
}
