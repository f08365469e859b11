// Engine, LPG valve, injection, lambda probe, LED thresholds and sensor types: all read from the
// settings section of the settings image, each with its own write request.
//
// Two-byte decimal speeds (103, 104, 117) keep the hundreds in byte 1 at the front of the
// settings and the units in byte 0 at the end of the image; 109 is split the same way.
// Request 0x0D carries 150 to 153 and the eight bits of 160, so changing any of them sends all.

#include "ParamTableV2.h"
#include "ParamTableV2Notation.h"

using namespace v2notation;

namespace {

// The sensor types write the default back to the controller, yet no default of theirs is ever
// meant: a code the controller reports that the table lacks must neither change the shown type
// nor overwrite the controller's setting.
constexpr TSetupV2 kSensorTypeSetup{.writeDefault = true, .keepValueOnUnknownCode = true};
constexpr TSetupV2 kPressureSensorTypeSetup{
    .writeDefault = true, .madeUnavailable = true, .keepValueOnUnknownCode = true};

constexpr TConstructionV2 kLedThreshold{.min = 0, .max = 5.1, .resolution = 0.02};

} // namespace

const std::vector<TParamRowV2>& ParamTableV2Settings() {
    static const std::vector<TOptionV2> kTemperatureSensorOptions = {
        // "???" stands until a language file is set; the model then replaces it.
        Text(0, "KUV-A"), Text(1, "???"),   Text(2, "KUV-B"),       Text(3, "KUV-C"),
        Text(4, "KUV-D"), Text(5, "KUV-E"), Text(6, "ZAVOLI ZETA"), Text(7, "KOLTEC"),
    };
    static const std::vector<TOptionV2> kInjectorTypeOptions = {
        Text(0, "> 15 [Ohm]"),
        Text(1, "MATRIX"),
        Text(2, "KOLTEC"),
        Text(3, "VALTEK TYPE 30/ RAIL IG 1/ ILX KOVEN 7 (3 Ohm)"),
        Text(4, "REG"),
        Text(5, "ZAVOLI"),
        Text(6, "BRC"),
        Text(7, "KEIHIN"),
        Text(8, "VALTEK TYPE 30/ RAIL IG 1/ ILX KOVEN 7 (1 Ohm)"),
        Text(9, "VALTEK TYPE 30/ RAIL IG 1/ ILX KOVEN 7 (2 Ohm)"),
        Text(10, "PlaniJet"),
        Text(11, "MagicJet"),
    };
    // clang-format off
    static const std::vector<TParamRowV2> rows = {
        {101, "Par_Silnik_IloscCylindrowNaCewke", C::TVVPar_template1ByteCustomStringParam, {}, Req(0x0A), {Settings(339)},
            {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 8}},
            {Key(1, "Par101_V1"), Key(2, "Par101_V2"), Key(3, "Par101_V3"), Key(4, "Par101_V4"), Key(5, "Par101_V5"), Key(6, "Par101_V6"), Key(8, "Par101_V8")}},
        // A code outside the table is kept as it is, like every code table's (the default 4
        // is only written when a rule switches keeping off).
        {102, "Par_Silnik_IloscCylindrow", C::TVVPar_template1ByteCustomStringParam, {}, Req(0x1B), {Settings(340)},
            {{0, 1}, {1, 2}, {2, 3}, {3, 4}},
            {Key(1, "Par102_V1"), Key(2, "Par102_V2"), Key(3, "Par102_V3"), Key(4, "Par102_V4")},
            {.defaultValue = 4, .writeDefault = true}},
        {103, "Par_ZaworLPG_ProgObrotowPrzelaczeniaNaGaz", C::TVVPar_template2ByteBCDParam, {.min = 0, .max = 7000, .lowWeight = 1, .highWeight = 100}, Req(0x40), {Settings(341, 1), Settings(1016, 0)}},
        {104, "Par_ZaworLPG_MaxObrotyLPG", C::TVVPar_template2ByteBCDParam, {.min = 0, .max = 20000, .lowWeight = 1, .highWeight = 100}, Req(0x41), {Settings(342, 1), Settings(1017, 0)}},
        {105, "Par_ZaworLPG_ProgTemperaturyReduktora", C::TVVPar_template1ByteZnakParam, {.min = 15, .max = 100, .resolution = 1}, Req(0x0F), {Settings(353)}},
        {106, "Par_Kalibracja_CisnienieRobocze", C::TVVPar_template1ByteParam, {.min = 0, .max = 2.55, .resolution = 0.01}, Req(0x2B), {Settings(354)}},
        {107, "Par_ZaworLPG_MinimalneCisnienie", C::TVVPar_template1ByteParam, {.min = 0.3, .max = 2.55, .resolution = 0.01}, Req(0x1E), {Settings(358)}},
        {108, "Par_ZaworLPG_CzasWylPrzyBledzieCisnienia", C::TVVPar_template1ByteParam, {.min = 0, .max = 1500, .resolution = 10}, Req(0x1F), {Settings(359)}},
        {109, "Par_ZaworLPG_CzasPrzelaczeniaNaGazPoUruchom", C::TVVPar_template2ByteParam, {.min = 2, .max = 1000, .resolution = 0.5}, Req(0x22), {Settings(360, 0), Settings(633, 1)}},
        {110, "Par_Wtrysk_CzasPomiedzyPrzelaczeniemKolejnegoWtr", C::TVVPar_template1ByteParam, {.min = 0, .max = 2550, .resolution = 10}, Req(0x23), {Settings(361)}},
        {111, "Par_Wtrysk_CzasOtwarciaOrazZamknieciaWtr", C::TVVPar_template1ByteParam, {.min = 0, .max = 25.5, .resolution = 0.1}, Req(0x24), {Settings(362)}},
        {112, "Par_Wtrysk_RodzajWtr", C::TVVPar_template1ByteCustomStringParam, {}, Req(0x0E), {Settings(363)},
            SameNumberCodes(11), kInjectorTypeOptions},
        {115, "Par_Wtrysk_CzasDoWylaczeniaKolejWtrGazPrzyBledzieCisnienia", C::TVVPar_template1ByteParam, {.min = 0, .max = 2550, .resolution = 10}, Req(0x2F), {Settings(631)}},
        {116, "Par_Wtrysk_CzasRozpoczeciaOgraniczenia", C::TVVPar_template1ByteParam, {.min = 0, .max = 25.5, .resolution = 0.1}, Req(0x30), {Settings(632)}},
        {117, "Par_ZaworLPG_MinObrotyLPG", C::TVVPar_template2ByteBCDParam, {.min = 0, .max = 20000, .lowWeight = 1, .highWeight = 100}, Req(0x42), {Settings(642, 1), Settings(1018, 0)}},
        {118, "Par_ZaworLPG_MinTemperaturaGazu", C::TVVPar_template1ByteZnakParam, {.min = -30, .max = 100, .resolution = 1}, Req(0x37), {Settings(643)}},
        {119, "Par_Wtrysk_WypelnienieOgraniczeniaWtr", C::TVVPar_template1ByteParam, {.min = 0, .max = 100, .resolution = 0.392}, Req(0x38), {Settings(644)}},
        {120, "Par_Sonda_LambdaRodzaj", C::TVVPar_template1ByteCustomStringParam, {}, Req(0x39), {Settings(645)},
            {{0, 0}, {1, 1}, {2, 2}},
            {Key(0, "Par120_V1"), Key(1, "Par120_V2"), Key(2, "Par120_V3")}},
        {121, "Par_Silnik_ProgDetekcjiObrotow", C::TVVPar_template1ByteParam, {.min = 0, .max = 15, .resolution = 0.058823}, Req(0x3A), {Settings(646)}},
        {150, "Par_Centralka_ProgLED1", C::TVVPar_template1ByteParam, kLedThreshold, Req(0x0D), {Settings(343)}},
        {151, "Par_Centralka_ProgLED2", C::TVVPar_template1ByteParam, kLedThreshold, Req(0x0D), {Settings(344)}},
        {152, "Par_Centralka_ProgLED3", C::TVVPar_template1ByteParam, kLedThreshold, Req(0x0D), {Settings(345)}},
        {153, "Par_Centralka_ProgLED4", C::TVVPar_template1ByteParam, kLedThreshold, Req(0x0D), {Settings(346)}},
        // Entries 2 to 7 are cleared on every settings image, so the code is always 0 to 3.
        {160, "Par_CzujnikPoziomuGazu_Rodzaj", C::TVVPar_CzujnikPoziomuGazu_Rodzaj, {.bits = 8}, Req(0x0D),
            {SettingsBit(347, 0x02, 1), SettingsBit(347, 0x01, 0), SettingsZeroBits(347, 2, 7)},
            {{0, 0}, {1, 1}, {2, 2}, {3, 3}},
            {Key(0, "Par160_V1"), Key(1, "Par160_V2"), Key(2, "Par160_V3"), Key(3, "Par160_V4")}},
        {161, "Par_CzujnikTempReduktora_Rodzaj", C::TVVPar_template1ByteCustomStringParam, {}, Req(0x13), {Settings(348)},
            SameNumberCodes(7), kTemperatureSensorOptions, kSensorTypeSetup},
        {162, "Par_CzujnikTempGazu_Rodzaj", C::TVVPar_template1ByteCustomStringParam, {}, Req(0x18), {Settings(349)},
            SameNumberCodes(7), kTemperatureSensorOptions, kSensorTypeSetup},
        {163, "Par_CzujnikCisnienia_RodzajCzujnikaGazu", C::TVVPar_template1ByteCustomStringParam, {}, Req(0x12), {Settings(350)},
            {{4, 4}}, {Text(4, "OKV-1 / OKV-2")}, kPressureSensorTypeSetup},
        {164, "Par_CzujnikCisnienia_RodzajCzujnikaKolektora", C::TVVPar_template1ByteCustomStringParam, {}, Req(0x27), {Settings(351)},
            {{4, 4}}, {Text(4, "OKV-1 / OKV-2")}, kPressureSensorTypeSetup},
    };
    // clang-format on
    return rows;
}
