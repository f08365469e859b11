// Identity rows: model generation, serial number, reset count, connection codes, firmware and
// bootloader information, and the list of errors recorded earlier.
//
// Build dates are stored day, month, year (high byte first), hour, minute, second. The
// bootloader's build minute and second start at 1, the firmware's at 0; the limits act only
// when a value is set, never on decoding.

#include "ParamTableV2.h"
#include "ParamTableV2Notation.h"

using namespace v2notation;

namespace {

// Covers the full range of one unsigned byte in steps of 1, for rows whose byte is shown as it is.
// Rows with a narrower range, such as the months with 1 to 12, spell out their own limits. The
// serial number in row 13 has the same limits but also needs a count, 41 - 26 + 1 = 16 bytes, so
// it cannot use this constant. A change here reaches firmware, bootloader and connection rows
// alike.
constexpr TConstructionV2 kByte255{.min = 0, .max = 255, .resolution = 1};

} // namespace

// Row numbers do not follow byte order: the year, row 35, sits in bytes 4 and 5, after the day in
// byte 2 and the month in byte 3. The second argument of Settings gives the byte's place in the
// value, so byte 4 with 1 is the high byte: 0x07 and 0xDA make 7 x 256 + 218 = 2010. Rows 30 and
// 45 link to 32 and 47, which have higher numbers and are registered later, so the linked object
// does not exist yet when the linking one is created.
const std::vector<TParamRowV2>& ParamTableV2Identity() {
    // Texts for row 80, kept apart from the table because the list is long. It has to stand before
    // the rows, whose initializer reads it. Each code appears again at the end of its key, as in
    // 105 and Par80_V105, so the two must be changed together. The codes are not continuous: 1 to
    // 12 and 100 to 108 have texts, 21 in all, and nothing is listed for 13 to 99. In row 80 the
    // list follows an empty pair of braces that holds the place of the code list, and the byte
    // count of 40 matches bytes 299 to 338.
    static const std::vector<TOptionV2> kErrorListOptions = {
        Key(1, "Par80_V1"),     Key(2, "Par80_V2"),     Key(3, "Par80_V3"),     Key(4, "Par80_V4"),
        Key(5, "Par80_V5"),     Key(6, "Par80_V6"),     Key(7, "Par80_V7"),     Key(8, "Par80_V8"),
        Key(9, "Par80_V9"),     Key(10, "Par80_V10"),   Key(11, "Par80_V11"),   Key(12, "Par80_V12"),
        Key(100, "Par80_V100"), Key(101, "Par80_V101"), Key(102, "Par80_V102"), Key(103, "Par80_V103"),
        Key(104, "Par80_V104"), Key(105, "Par80_V105"), Key(106, "Par80_V106"), Key(107, "Par80_V107"),
        Key(108, "Par80_V108"),
    };
    // clang-format off
    static const std::vector<TParamRowV2> rows = {
        // The model's generation; having no request, setting it sends nothing.
        {1, "Wersja TVirtualVark", C::TVVPar_template1ByteParam, kByte255, kNoRequest, {},
            {}, {}, {.setAfterRegistration = 2}},
        {13, "Par_Sterownik_NumerSeryjny", C::TVVPar_templateMultiByteParam,
            {.min = 0, .max = 255, .resolution = 1, .count = 16}, kNoRequest, {SettingsRun(26, 41)}},
        {15, "Par_Sterownik_IloscResetowOdOstatniegoPolaczenia", C::TVVPar_template1ByteParam, kByte255, kNoRequest, {Settings(298)}},
        {20, "Par_Sterownik_KodPolaczenia", C::TVVPar_template1ByteParam, kByte255, kNoRequest, {Live(0)}},
        {21, "Par_Sterownik_KodPolaczeniaStartowy", C::TVVPar_template1ByteParam, kByte255, kNoRequest, {Settings(297)}},
        // Every received model code is shown as its own number.
        {30, "Par_InfoOFirmware_ModelSterownika", C::TVVPar_ModelSterownika, {.linkedNumber = 32}, kNoRequest, {Settings(9)},
            SameNumberCodes(255)},
        {31, "Par_InfoOFirmware_TypSterownika", C::TVVPar_template1ByteParam, kByte255, kNoRequest, {Settings(10)}},
        {32, "Par_InfoOFirmware_WersjaPlytki", C::TVVPar_template1ByteParam, kByte255, kNoRequest, {Settings(11)}},
        {35, "Par_InfoOFirmware_CzasKompilacjiFirmware_Rok", C::TVVPar_template2ByteParam, {.min = 0, .max = 5000, .resolution = 1}, kNoRequest, {Settings(4, 1), Settings(5, 0)}},
        {36, "Par_InfoOFirmware_CzasKompilacjiFirmware_Miesiac", C::TVVPar_template1ByteParam, {.min = 1, .max = 12, .resolution = 1}, kNoRequest, {Settings(3)}},
        {37, "Par_InfoOFirmware_CzasKompilacjiFirmware_Dzien", C::TVVPar_template1ByteParam, {.min = 1, .max = 31, .resolution = 1}, kNoRequest, {Settings(2)}},
        {38, "Par_InfoOFirmware_CzasKompilacjiFirmware_Godzina", C::TVVPar_template1ByteParam, {.min = 1, .max = 24, .resolution = 1}, kNoRequest, {Settings(6)}},
        {39, "Par_InfoOFirmware_CzasKompilacjiFirmware_Minuta", C::TVVPar_template1ByteParam, {.min = 0, .max = 60, .resolution = 1}, kNoRequest, {Settings(7)}},
        {40, "Par_InfoOFirmware_CzasKompilacjiFirmware_Sekunda", C::TVVPar_template1ByteParam, {.min = 0, .max = 60, .resolution = 1}, kNoRequest, {Settings(8)}},
        {41, "Par_InfoOFirmware_MajorFirmwareVersion", C::TVVPar_template1ByteParam, kByte255, kNoRequest, {Settings(0)}},
        {42, "Par_InfoOFirmware_MinorFirmwareVersion", C::TVVPar_template1ByteParam, kByte255, kNoRequest, {Settings(1)}},
        {45, "Par_InfoOBootloader_ModelSterownika", C::TVVPar_ModelSterownika, {.linkedNumber = 47}, kNoRequest, {Settings(21)},
            SameNumberCodes(255)},
        {46, "Par_InfoOBootloader_TypSterownika", C::TVVPar_template1ByteParam, kByte255, kNoRequest, {Settings(22)}},
        {47, "Par_InfoOBootloader_WersjaPlytki", C::TVVPar_template1ByteParam, kByte255, kNoRequest, {Settings(23)}},
        {48, "Par_InfoOBootloader_WykonanieIloscCylindrow", C::TVVPar_template1ByteParam, kByte255, kNoRequest, {Settings(24)}},
        {50, "Par_InfoOBootloader_CzasKompilacjiFirmware_Rok", C::TVVPar_template2ByteParam, {.min = 0, .max = 5000, .resolution = 1}, kNoRequest, {Settings(16, 1), Settings(17, 0)}},
        {51, "Par_InfoOBootloader_CzasKompilacjiFirmware_Miesiac", C::TVVPar_template1ByteParam, {.min = 1, .max = 12, .resolution = 1}, kNoRequest, {Settings(15)}},
        {52, "Par_InfoOBootloader_CzasKompilacjiFirmware_Dzien", C::TVVPar_template1ByteParam, {.min = 1, .max = 31, .resolution = 1}, kNoRequest, {Settings(14)}},
        {53, "Par_InfoOBootloader_CzasKompilacjiFirmware_Godzina", C::TVVPar_template1ByteParam, {.min = 1, .max = 24, .resolution = 1}, kNoRequest, {Settings(18)}},
        {54, "Par_InfoOBootloader_CzasKompilacjiFirmware_Minuta", C::TVVPar_template1ByteParam, {.min = 1, .max = 60, .resolution = 1}, kNoRequest, {Settings(19)}},
        {55, "Par_InfoOBootloader_CzasKompilacjiFirmware_Sekunda", C::TVVPar_template1ByteParam, {.min = 1, .max = 60, .resolution = 1}, kNoRequest, {Settings(20)}},
        {56, "Par_InfoOBootloader_MajorFirmwareVersion", C::TVVPar_template1ByteParam, kByte255, kNoRequest, {Settings(12)}},
        {57, "Par_InfoOBootloader_MinorFirmwareVersion", C::TVVPar_template1ByteParam, kByte255, kNoRequest, {Settings(13)}},
        {58, "Par_InfoOBootloader_RequiredWinMajorVersion", C::TVVPar_template1ByteParam, kByte255, kNoRequest, {Settings(25)}},
        {80, "Par_Bledy_ListaBledowZarejestrowanychWczesniej", C::TVVPar_templateListaBledowString, {.byteCount = 40}, kNoRequest, {SettingsRun(299, 338)},
            {}, kErrorListOptions},
    };
    // clang-format on
    return rows;
}
