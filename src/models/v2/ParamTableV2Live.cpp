// Live values and status, filled by the live block.
//
// Injection times come low byte first, pressures high byte first. 1010 is filled by no answer:
// the controller logic derives it from the per-cylinder petrol times. 1091 is only written.
// 1300, 1310 and 1061 to 1068 keep the controller's copy of their bit apart from the local
// value; the LPG valve and the injector activity flags are written with the switching request.

#include "ParamTableV2.h"
#include "ParamTableV2Notation.h"

using namespace v2notation;

namespace {

// Used by the sixteen per-cylinder rows and 1010. Two raw bytes form one number counted in tenths:
// for 1001, answer byte 6 = 0x2C goes to own byte 0 and byte 7 = 0x01 to own byte 1, so raw 0x012C
// = 300 gives 30.0. The limit 99 matches raw 990, far below the 65535 that two bytes can hold.
constexpr TConstructionV2 kInjectionTime{.min = 0, .max = 99, .resolution = 0.1};
// Counts in hundredths, with the limit 99.99 at raw 9999. The high byte arrives first, so 1050 and
// 1051 put their first answer byte into own byte 1. With byte 40 = 0x01 and byte 41 = 0x2C, 1050
// gets raw 300, or 3.00; swapping the two entries would make it 0x2C01 = 11265, or 112.65.
constexpr TConstructionV2 kPressure{.min = 0, .max = 99.99, .resolution = 0.01};
// Shared by 1040 and 1041, which take one answer byte each. A single byte ends at 255, so this
// step gives at most 255 x 0.0196 = 4.998; raw 128 gives 2.5088.
constexpr TConstructionV2 kLambda{.min = 0, .max = 10, .resolution = 0.0196};
// From -128 to 127 in steps of 1 there are 256 values, as many as one byte can encode, so the
// range leaves no received byte without a value.
constexpr TConstructionV2 kTemperature{.min = -128, .max = 127, .resolution = 1};
// A set bit reads as 1, since nothing is inverted; the mask in the row picks the bit. Live byte 2
// = 0x21 therefore sets 1310 (0x01) and 1311 (0x20) and clears 1312 (0x02), so one answer byte
// feeds several rows.
constexpr TConstructionV2 kBit{.inverted = false};

} // namespace

// The rows are built on the first call and the same vector is returned each time, so references to
// them stay valid. Fields are given by position; codes, options and setup are left at their
// defaults. Petrol cylinder n reads bytes 4 + 2n and 5 + 2n, gas cylinder n bytes 20 + 2n and 21 +
// 2n: cylinder 3 uses 10 and 11, then 26 and 27. Gas injector n has mask 1 << (n - 1) in byte 4,
// so 1064 uses 0x08. Speed 1030 weighs byte 38 by 100 and byte 39 by 1: 8 and 50 give 850.
const std::vector<TParamRowV2>& ParamTableV2Live() {
    // clang-format off
    static const std::vector<TParamRowV2> rows = {
        {1001, "Par_Wtrysk_CzasWtrBenz1", C::TVVPar_template2ByteParam, kInjectionTime, kNoRequest, {Live(6, 0), Live(7, 1)}},
        {1002, "Par_Wtrysk_CzasWtrBenz2", C::TVVPar_template2ByteParam, kInjectionTime, kNoRequest, {Live(8, 0), Live(9, 1)}},
        {1003, "Par_Wtrysk_CzasWtrBenz3", C::TVVPar_template2ByteParam, kInjectionTime, kNoRequest, {Live(10, 0), Live(11, 1)}},
        {1004, "Par_Wtrysk_CzasWtrBenz4", C::TVVPar_template2ByteParam, kInjectionTime, kNoRequest, {Live(12, 0), Live(13, 1)}},
        {1005, "Par_Wtrysk_CzasWtrBenz5", C::TVVPar_template2ByteParam, kInjectionTime, kNoRequest, {Live(14, 0), Live(15, 1)}},
        {1006, "Par_Wtrysk_CzasWtrBenz6", C::TVVPar_template2ByteParam, kInjectionTime, kNoRequest, {Live(16, 0), Live(17, 1)}},
        {1007, "Par_Wtrysk_CzasWtrBenz7", C::TVVPar_template2ByteParam, kInjectionTime, kNoRequest, {Live(18, 0), Live(19, 1)}},
        {1008, "Par_Wtrysk_CzasWtrBenz8", C::TVVPar_template2ByteParam, kInjectionTime, kNoRequest, {Live(20, 0), Live(21, 1)}},
        {1010, "Par_Wtrysk_CzasWtrBenzOgolny", C::TVVPar_template2ByteParam, kInjectionTime, kNoRequest, {}},
        {1021, "Par_Wtrysk_CzasWtrGazu1", C::TVVPar_template2ByteParam, kInjectionTime, kNoRequest, {Live(22, 0), Live(23, 1)}},
        {1022, "Par_Wtrysk_CzasWtrGazu2", C::TVVPar_template2ByteParam, kInjectionTime, kNoRequest, {Live(24, 0), Live(25, 1)}},
        {1023, "Par_Wtrysk_CzasWtrGazu3", C::TVVPar_template2ByteParam, kInjectionTime, kNoRequest, {Live(26, 0), Live(27, 1)}},
        {1024, "Par_Wtrysk_CzasWtrGazu4", C::TVVPar_template2ByteParam, kInjectionTime, kNoRequest, {Live(28, 0), Live(29, 1)}},
        {1025, "Par_Wtrysk_CzasWtrGazu5", C::TVVPar_template2ByteParam, kInjectionTime, kNoRequest, {Live(30, 0), Live(31, 1)}},
        {1026, "Par_Wtrysk_CzasWtrGazu6", C::TVVPar_template2ByteParam, kInjectionTime, kNoRequest, {Live(32, 0), Live(33, 1)}},
        {1027, "Par_Wtrysk_CzasWtrGazu7", C::TVVPar_template2ByteParam, kInjectionTime, kNoRequest, {Live(34, 0), Live(35, 1)}},
        {1028, "Par_Wtrysk_CzasWtrGazu8", C::TVVPar_template2ByteParam, kInjectionTime, kNoRequest, {Live(36, 0), Live(37, 1)}},
        {1030, "Par_Silnik_Obroty", C::TVVPar_template2ByteBCDParam, {.min = 0, .max = 25500, .lowWeight = 1, .highWeight = 100}, kNoRequest, {Live(38, 1), Live(39, 0)}},
        {1040, "Par_Sonda_Lambda1Napiecie", C::TVVPar_template1ByteParam, kLambda, kNoRequest, {Live(53)}},
        {1041, "Par_Sonda_Lambda2Napiecie", C::TVVPar_template1ByteParam, kLambda, kNoRequest, {Live(54)}},
        {1050, "Par_CzujnikCisnienia_CisnienieGazu", C::TVVPar_template2ByteParam, kPressure, kNoRequest, {Live(40, 1), Live(41, 0)}},
        {1051, "Par_CzujnikCisnienia_CisnienieWKolektorze", C::TVVPar_template2ByteParam, kPressure, kNoRequest, {Live(42, 1), Live(43, 0)}},
        {1061, "Par_Wtrysk_AktywnoscWtrGazowego1", C::TVVPar_AktywnoscWtrGazowego, kBit, Req(0x03), {LiveBit(4, 0x01)}},
        {1062, "Par_Wtrysk_AktywnoscWtrGazowego2", C::TVVPar_AktywnoscWtrGazowego, kBit, Req(0x03), {LiveBit(4, 0x02)}},
        {1063, "Par_Wtrysk_AktywnoscWtrGazowego3", C::TVVPar_AktywnoscWtrGazowego, kBit, Req(0x03), {LiveBit(4, 0x04)}},
        {1064, "Par_Wtrysk_AktywnoscWtrGazowego4", C::TVVPar_AktywnoscWtrGazowego, kBit, Req(0x03), {LiveBit(4, 0x08)}},
        {1065, "Par_Wtrysk_AktywnoscWtrGazowego5", C::TVVPar_AktywnoscWtrGazowego, kBit, Req(0x03), {LiveBit(4, 0x10)}},
        {1066, "Par_Wtrysk_AktywnoscWtrGazowego6", C::TVVPar_AktywnoscWtrGazowego, kBit, Req(0x03), {LiveBit(4, 0x20)}},
        {1067, "Par_Wtrysk_AktywnoscWtrGazowego7", C::TVVPar_AktywnoscWtrGazowego, kBit, Req(0x03), {LiveBit(4, 0x40)}},
        {1068, "Par_Wtrysk_AktywnoscWtrGazowego8", C::TVVPar_AktywnoscWtrGazowego, kBit, Req(0x03), {LiveBit(4, 0x80)}},
        {1070, "Par_Kalibracja_MnoznikAktualny", C::TVVPar_template1ByteParam, {.min = 0, .max = 25.5, .resolution = 0.01}, kNoRequest, {Live(55)}},
        {1080, "Par_Sterownik_NapiecieZasilania", C::TVVPar_template1ByteParam, {.min = 0, .max = 16, .resolution = 0.065}, kNoRequest, {Live(50)}},
        {1090, "Par_CzujnikPoziomuGazu_Napiecie", C::TVVPar_template1ByteParam, {.min = 0, .max = 5.1, .resolution = 0.02}, kNoRequest, {Live(51)}},
        {1091, "Par_CzujnikPoziomuGazu_SzybkiOdczyt", C::TVVPar_template1BitParam, kBit, Req(0x31), {}},
        {1100, "Par_Centralka_PrzedzialLEDPoziomuPaliwa", C::TVVPar_template1ByteParam, {.min = 0, .max = 4, .resolution = 1}, kNoRequest, {Live(52)}},
        {1110, "Par_CzujnikTempReduktora_Wartosc", C::TVVPar_template1ByteZnakParam, kTemperature, kNoRequest, {Live(44)}},
        {1111, "Par_CzujnikTempGazu_Wartosc", C::TVVPar_template1ByteZnakParam, kTemperature, kNoRequest, {Live(45)}},
        {1300, "Par_Stacyjka_Przekrecona", C::TVVPar_template1BitParamWithRemoteSetValue, kBit, kNoRequest, {LiveBit(1, 0x01)}},
        {1301, "Par_Silnik_Pracuje", C::TVVPar_template1BitParam, kBit, kNoRequest, {LiveBit(1, 0x04)}},
        {1310, "Par_ZaworLPG_Otwarty", C::TVVPar_template1BitParamWithRemoteSetValue, kBit, Req(0x03), {LiveBit(2, 0x01)}},
        {1311, "Par_Bledy_BladSterownika", C::TVVPar_template1BitParam, kBit, kNoRequest, {LiveBit(2, 0x20)}},
        {1312, "Par_ZaworLPG_PracaAutomatyczna", C::TVVPar_template1BitParam, kBit, kNoRequest, {LiveBit(2, 0x02)}},
    };
    // clang-format on
    return rows;
}
