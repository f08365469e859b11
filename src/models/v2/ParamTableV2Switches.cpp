// Switches, calibration values and commands, injector heater.
//
// The switches are single bits of settings bytes 352 and 630. Each one-bit request sends one
// byte with the parameter in bit 0x01. Request 0x03 is the live switching request: it also
// carries the LPG valve flag and the gas-injector activity flags. Calibration values without a
// request of their own travel only inside the calibration and write-all-settings requests;
// 174 and 222 only inside write-all-settings.

#include "ParamTableV2.h"
#include "ParamTableV2Notation.h"

using namespace v2notation;

namespace {

constexpr TConstructionV2 kBit{.inverted = false};
constexpr TConstructionV2 kOneBitEntry{.bits = 1};

} // namespace

const std::vector<TParamRowV2>& ParamTableV2Switches() {
    static const std::vector<TOptionV2> kNoYes = {Key(0, "ParCustom2_No"), Key(1, "ParCustom3_Yes")};
    // clang-format off
    static const std::vector<TParamRowV2> rows = {
        {170, "Par_Wtrysk_WtrBenzTypuRenix", C::TVVPar_templateMultiBitStringParam, kOneBitEntry, Req(0x3D), {SettingsBit(630, 0x04)},
            {{0, 0}, {1, 1}}, {Key(0, "Par170_V1"), Key(1, "Par170_V2")}},
        {171, "Par_Silnik_SilnySygnalObrotow", C::TVVPar_templateMultiBitStringParam, kOneBitEntry, Req(0x17), {SettingsBit(352, 0x02)},
            {{0, 0}, {1, 1}}, {Text(0, "5"), Text(1, "12")}},
        {172, "Par_Wtrysk_PrzelaczanieSynchroniczne", C::TVVPar_template1BitParam, kBit, Req(0x03), {SettingsBit(352, 0x04)}},
        // Options in the order 1, then 0.
        {173, "Par_Silnik_SilnikTurbo", C::TVVPar_template1BitStringParam, kBit, Req(0x21), {SettingsBit(352, 0x08)},
            {}, {Key(1, "Par173_V1"), Key(0, "Par173_V2")}},
        {174, "Par_Kalibracja_SterownikSkalibrowany", C::TVVPar_template1BitParam, kBit, kNoRequest, {SettingsBit(352, 0x10)}},
        {175, "Par_Bledy_SygnalCiagly", C::TVVPar_template1BitParam, kBit, Req(0x28), {SettingsBit(352, 0x20)}},
        // Setting it to either value writes 0.
        {176, "Par_Mapa_BlokujMape", C::TVVPar_template1BitParam, kBit, Req(0x29), {SettingsBit(352, 0x40)},
            {}, {}, {.madeUnavailable = true, .forcedValue = 0}},
        {177, "Par_Wtrysk_WtrBenzSterPlusem", C::TVVPar_template1BitStringParam, kBit, Req(0x2D), {SettingsBit(352, 0x80)},
            {}, kNoYes},
        {180, "Par_Kalibracja_CzasWtrysku", C::TVVPar_template1ByteParam, {.min = 0, .max = 25.5, .resolution = 0.1}, kNoRequest, {Settings(355)}},
        {181, "Par_Kalibracja_Mnoznik", C::TVVPar_template1ByteParam, {.min = 0, .max = 2.55, .resolution = 0.01}, kNoRequest, {Settings(356)}},
        {182, "Par_Kalibracja_TemperaturaGazu", C::TVVPar_template1ByteZnakParam, {.min = -128, .max = 127, .resolution = 1}, kNoRequest, {Settings(357)}},
        {183, "Par_Kalibracja_HisterezaCzasuWtrysku", C::TVVPar_template1ByteParam, {.min = 0.1, .max = 25.5, .resolution = 0.1}, kNoRequest, {}},
        {185, "Par_Kalibracja_CmdStartKalibracji", C::TVVCmd_templateSimple, {}, Req(0x25), {}},
        {187, "Par_Kalibracja_CmdPrzerwanieKalibracji", C::TVVCmd_templateSimple, {}, Req(0x05, 0x00), {}},
        {189, "Par_Kalibracja_CmdKoniecKalibracji", C::TVVCmd_templateSimple, {}, Req(0x02), {}},
        {220, "Par_ZaworLPG_WylaczPrzyPierwszymBledCis", C::TVVPar_template1BitStringParam, kBit, Req(0x2E), {SettingsBit(630, 0x01)},
            {}, kNoYes},
        {221, "Par_Butla_PaliwoCNG", C::TVVPar_template1BitParam, kBit, Req(0x33), {SettingsBit(630, 0x02)}},
        {222, "Par_Wtrysk_OgrPraduWtryskiwacza", C::TVVPar_templateMultiBitStringParam, kOneBitEntry, kNoRequest, {SettingsBit(352, 0x01)},
            {{0, 0}, {1, 1}}},
        // The controller logic fills the codes for the connected variant; until then a received
        // byte finds no code and leaves the value unchanged.
        {223, "Par_Wtrysk_RodzajSterowania", C::TVVPar_template1ByteCustomStringParam, {}, Req(0x43), {Settings(1019)},
            {}, {Key(0, "Par223_V1"), Key(1, "Par223_V2"), Key(2, "Par223_V3")}},
        // Same as 223, although the multi-bit table would otherwise show its default for an
        // unknown code: the value is kept instead.
        {224, "Par_Wtrysk_PodgrzewaczWtrGazowych_Wlaczony", C::TVVPar_templateMultiBitStringParam, kOneBitEntry, Req(0x45), {SettingsBit(630, 0x08)},
            {}, kNoYes, {.keepValueOnUnknownCode = true}},
        {225, "Par_Wtrysk_PodgrzewaczWtrGazowych_Pracuje", C::TVVPar_templateMultiBitParam, kOneBitEntry, kNoRequest, {LiveBit(3, 0x01)},
            {{0, 0}, {1, 1}}},
        {226, "Par_Wtrysk_PodgrzewaczWtrGazowych_CzasPodgrzewania", C::TVVPar_template1ByteParam, {.min = 0, .max = 25.5, .resolution = 0.1}, Req(0x44), {Settings(1020)}},
    };
    // clang-format on
    return rows;
}
