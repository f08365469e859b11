// The information area (settings image bytes 42 to 184; 185 to 296 are not used): five
// working-time counters shown through seconds views, eleven time areas, two flags and the
// brand code. The whole area goes back with the one request 0x3B, so every object that owns
// bytes of it has that request; 631 has none of its own but travels in the flag byte.

#include "ParamTableV2.h"
#include "ParamTableV2Notation.h"

using namespace v2notation;

namespace {

// Four bytes, least significant first; the value is the 32-bit number x 0.5 seconds.
constexpr TConstructionV2 kCounter{.min = 0, .max = 4294967296.0, .resolution = 0.5};
constexpr TConstructionV2 kTimeArea{.byteCount = 11};

constexpr TConstructionV2 ShowsCounter(int counter) {
    return {.sourceCounter = counter, .sourceIndex = 0};
}

} // namespace

const std::vector<TCounterRowV2>& ParamCountersV2() {
    // clang-format off
    static const std::vector<TCounterRowV2> counters = {
        {"petrol working time", C::TVVPar_template4ByteParam, kCounter, Req(0x3B), {SettingsRun(42, 45)}, 600},
        {"gas working time", C::TVVPar_template4ByteParam, kCounter, Req(0x3B), {SettingsRun(46, 49)}, 601},
        {"petrol working time up to the last connection", C::TVVPar_template4ByteParam, kCounter, Req(0x3B), {SettingsRun(50, 53)}, 602},
        {"gas working time up to the last connection", C::TVVPar_template4ByteParam, kCounter, Req(0x3B), {SettingsRun(54, 57)}, 603},
        {"service interval time", C::TVVPar_template4ByteParam, kCounter, Req(0x3B), {SettingsRun(58, 61)}, 604},
    };
    // clang-format on
    return counters;
}

const std::vector<TParamRowV2>& ParamTableV2InfoArea() {
    // clang-format off
    static const std::vector<TParamRowV2> rows = {
        // The views own no bytes: setting one sets its counter, which queues request 0x3B.
        {600, "Par_Sterownik_CzasPracyBenzyna - format HHMMSS", C::TVVParConv_SekNaHHMMSS, ShowsCounter(0), kNoRequest, {}},
        {601, "Par_Sterownik_CzasPracyGaz - format HHMMSS", C::TVVParConv_SekNaHHMMSS, ShowsCounter(1), kNoRequest, {}},
        {602, "Par_Sterownik_CzasPracyBenzynaDoOstPol - format HHMMSS", C::TVVParConv_SekNaHHMMSS, ShowsCounter(2), kNoRequest, {}},
        {603, "Par_Sterownik_CzasPracyGazDoOstPol - format HHMMSS", C::TVVParConv_SekNaHHMMSS, ShowsCounter(3), kNoRequest, {}},
        {604, "Par_Sterownik_CzasPrzegladu - format HHMMSS", C::TVVParConv_SekNaHHMMSS, ShowsCounter(4), kNoRequest, {}},
        {610, "Par_Sterownik_DataPierwszegoTestu", C::TVVPar_ObszarCzas, kTimeArea, Req(0x3B), {SettingsRun(62, 72)}},
        {611, "Par_Sterownik_DataOstatniegoTestu", C::TVVPar_ObszarCzas, kTimeArea, Req(0x3B), {SettingsRun(73, 83)}},
        {612, "Par_Sterownik_DataPierwszegoPolZPC", C::TVVPar_ObszarCzas, kTimeArea, Req(0x3B), {SettingsRun(84, 94)}},
        // Takes received bytes only until it has taken eleven, through its own write-locked entry.
        {613, "Par_Sterownik_DataOstatniegoPolZPC", C::TVVPar_ObszarCzasDataZBlokadaZapisu, kTimeArea, Req(0x3B), {SettingsRun(95, 105)}},
        {614, "Par_Sterownik_DataPierwszejModUst", C::TVVPar_ObszarCzas, kTimeArea, Req(0x3B), {SettingsRun(106, 116)}},
        {615, "Par_Sterownik_NieznanaModUst", C::TVVPar_ObszarCzas, kTimeArea, Req(0x3B), {SettingsRun(117, 127)}},
        {620, "Par_Sterownik_ListModUstawien_Modyfikacja1", C::TVVPar_ObszarCzas, kTimeArea, Req(0x3B), {SettingsRun(128, 138)}},
        {621, "Par_Sterownik_ListModUstawien_Modyfikacja2", C::TVVPar_ObszarCzas, kTimeArea, Req(0x3B), {SettingsRun(139, 149)}},
        {622, "Par_Sterownik_ListModUstawien_Modyfikacja3", C::TVVPar_ObszarCzas, kTimeArea, Req(0x3B), {SettingsRun(150, 160)}},
        {623, "Par_Sterownik_ListModUstawien_Modyfikacja4", C::TVVPar_ObszarCzas, kTimeArea, Req(0x3B), {SettingsRun(161, 171)}},
        {624, "Par_Sterownik_ListModUstawien_Modyfikacja5", C::TVVPar_ObszarCzas, kTimeArea, Req(0x3B), {SettingsRun(172, 182)}},
        {630, "Par_Sterownik_CzasPrzegladu_Wlaczony", C::TVVPar_template1BitParam, {.inverted = false}, Req(0x3B), {SettingsBit(183, 0x01)}},
        {631, "Par_Sterownik_BylBladObszaruInfo", C::TVVPar_template1BitParam, {.inverted = false}, kNoRequest, {SettingsBit(183, 0x02)}},
        {640, "Par_Sterownik_KodMarki", C::TVVPar_template1ByteParam, {.min = 0, .max = 255, .resolution = 1}, Req(0x3B), {Settings(184)}},
    };
    // clang-format on
    return rows;
}
