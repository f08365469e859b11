// The generation-7 parameters: the UVO II adaptation, the two maps the controller learns with
// the adaptation lock map and its limits, reducer gas-pressure emptying, Wankel engines and
// camshaft pulses, the OBD adaptation options and limp-home start counting; and the requests
// that read and write them.

#include "ParamTableV7.h"

#include "ParamNumbers.h"
#include "ParamTableV2Notation.h"
#include "RequestItemsV2.h"

using namespace v2notation;
using namespace v2request;

namespace {

using K = TParamKindV7;

// A raw 1 reads as 1; row 813 uses its own inverted setting instead.
constexpr TConstructionV2 kBit{.inverted = false};
constexpr TConstructionV2 kByte{.min = 0, .max = 255, .resolution = 1, .offset = 0};
// Twelve raw bytes in one parameter, as in the runs 1405 to 1416 and 1417 to 1428.
constexpr TConstructionV2 kTwelveBytes{.min = 0, .max = 255, .resolution = 1, .offset = 0, .count = 12};

// The flag byte of the generation-7 settings.
constexpr int kFlagByte = 1393;

} // namespace

// Each entry wraps an ordinary row and adds, where needed, a kind for values that the usual
// converter classes do not cover; such rows leave the class empty. Settings sources start at 1350,
// right behind the generation-6 image. The lock map 1230 packs 338 one-bit cells into 43 bytes
// (338 / 8 rounded up), which is the run 1350 to 1392. For 1320, raw 10 is 1.6 and raw 100 is 2.5.
// For 1330, raw 100 is 1 and raw 10 is 10, so a larger raw value means a smaller result.
const std::vector<TParamRowV7>& ParamTableV7() {
    static const std::vector<TOptionV2> kNoYes = {Key(0, "ParCustom2_No"), Key(1, "ParCustom3_Yes")};
    // Raw 128 is 0 %. Row 806 uses it to read live byte 79, which held 803 in generation 4;
    // InheritedLiveRowsV7 moves 803 to 77, so the two rows do not share a byte.
    constexpr TConstructionV2 kTrim{.min = -100, .max = 100, .resolution = 0.7812, .offset = -99.9936};
    // Command 77 wrote 720 alone in generation 4. Here 813 and 1232 travel with it, in the byte
    // that AdaptationFlagsLayoutV7 builds.
    constexpr auto kAdaptationFlags = Req(77);
    // clang-format off
    static const std::vector<TParamRowV7> rows = {
        {{806, "Par_UVO2_STFT", C::TVVPar_template1ByteWithOffsetParam, kTrim, kNoRequest, {Live(79)}}},
        {{807, "Par_UVO2_Odchylka", C::TVVPar_template1ByteWithOffsetParam, {.min = -100, .max = 100, .resolution = 1, .offset = -128}, kNoRequest, {}}},
        {{808, "Par_UVO2_Odchylka_Poprawna", C::TVVPar_template1BitStringParam, kBit, kNoRequest, {}}},
        {{811, "Par_UVO2_WymuszonaPracaNaBenzynie", C::TVVPar_template1BitStringParam, kBit, kNoRequest, {LiveBit(3, 0x40)}, {}, kNoYes}},
        // The controller's bit is 0 while the assistant is on.
        {{813, "Par_UVO2_AsystentAdaptacji_Wlaczony", C::TVVPar_template1BitStringParam, {.inverted = true}, kAdaptationFlags, {SettingsBit(kFlagByte, 0x20)}, {}, kNoYes}},
        {{815, "Par_UVO2_LEDAsystentaAdaptacji_Off", C::TVVPar_template1BitStringParam, kBit, Req(109), {SettingsBit(kFlagByte, 0x40)}, {}, kNoYes}},
        {{Par_Mapa_Benz3D, "Par_Mapa_Benz3D"}, K::Map3D},
        {{Par_Mapa_Gaz3D, "Par_Mapa_Gaz3D"}, K::Map3D},
        {{1230, "Par_Mapa_BlokadyAutoAdaptacji", {}, {.min = 0, .max = 1, .resolution = 1, .offset = 0, .count = 338}, Req(95), {SettingsRun(1350, 1392)}}, K::MultiBitWithOffset},
        {{1232, "Par_Mapa_Adaptacja3dWlaczona", C::TVVPar_template1BitStringParam, kBit, kAdaptationFlags, {SettingsBit(kFlagByte, 0x01)}, {}, kNoYes}},
        // Raw 0 switches the emptying off.
        {{1320, "Par_Reduktor_CisnienieOprozniania", {}, {.min = 1.6, .max = 2.5, .resolution = 0.01, .offset = 1.5}, Req(97), {Settings(1395)}}, K::OffsetByteWithDisable, 0},
        {{1322, "Par_UnUsed00", C::TVVPar_template1ByteWithOffsetParam, kByte, kNoRequest, {Settings(1394)}}},
        {{1324, "Par_OBD_ProgRpmWlaczeniaAdaptacjiOBD", C::TVVPar_template1ByteWithOffsetParam, {.min = 0, .max = 2500, .resolution = 100, .offset = 0}, Req(98), {Settings(1396)}}},
        {{1326, "Par_Silnik_SilnikWankla", C::TVVPar_template1BitStringParam, kBit, Req(99), {SettingsBit(kFlagByte, 0x02)}, {}, kNoYes}},
        {{1328, "Par_Sterownik_MinOdchylkaDoWlaczeniaAdaptacji3d", C::TVVPar_template1ByteWithOffsetParam, {.min = 0, .max = 15, .resolution = 0.78125, .offset = 0}, Req(100), {Settings(1397)}}},
        // Value = 100 / raw.
        {{1330, "Par_Reduktor_IntensywnoscOprozniania", {}, {.min = 1, .max = 10, .resolution = 100, .offset = 0}, Req(101), {Settings(1398)}}, K::InverseFunction, std::nullopt, 0.01},
        {{1333, "Par_Silnik_ImpulsyZWalkaRozrzadu", C::TVVPar_template1BitStringParam, kBit, Req(102), {SettingsBit(kFlagByte, 0x04)}, {}, kNoYes}},
        {{1334, "Par_Silnik_IloscImpulsowZWalkaNaObrot", C::TVVPar_template1ByteWithOffsetParam, {.min = 1, .max = 16, .resolution = 1, .offset = 0}, Req(103), {Settings(1399)}}},
        {{1336, "Par_OBD_OdwrotnaKorekcjaOBD", C::TVVPar_template1BitStringParam, kBit, Req(104), {SettingsBit(kFlagByte, 0x08)}, {}, kNoYes}},
        {{1340, "Par_Reduktor_TrwaOproznianieCisnieniaGazu", C::TVVPar_template1BitStringParam, kBit, kNoRequest, {LiveBit(3, 0x10)}, {}, kNoYes}},
        {{1350, "Par_UnUsed01_0", C::TVVPar_template1ByteWithOffsetParam, kByte, kNoRequest, {Settings(1400)}}},
        {{1351, "Par_UnUsed01_1", C::TVVPar_template1ByteWithOffsetParam, kByte, kNoRequest, {Settings(1401)}}},
        {{1352, "Par_UnUsed01_2", C::TVVPar_template1ByteWithOffsetParam, kByte, kNoRequest, {Settings(1402)}}},
        {{1353, "Par_UnUsed01_3", C::TVVPar_template1ByteWithOffsetParam, kByte, kNoRequest, {Settings(1403)}}},
        // Raw 0 switches the limit off.
        {{1355, "Par_Sterownik_MaxNofStartsInAwaria", {}, {.min = 1, .max = 255, .resolution = 1, .offset = 0}, Req(106, 0), {Settings(1404)}}, K::OffsetByteWithDisable, 0},
        {{1356, "Par_Sterownik_NofStartsInAwaria", C::TVVPar_template1ByteWithOffsetParam, kByte, kNoRequest, {}}},
        {{1357, "Par_OBD_AdaptationOBDInOpenLoop", C::TVVPar_template1BitStringParam, kBit, Req(108), {SettingsBit(kFlagByte, 0x10)}, {}, kNoYes}},
        {{1360, "Par_Mapa_MinCisnienieDlaMapyAutoAdaptacji", C::TVVPar_templateMultiByteWithOffsetParam, kTwelveBytes, kNoRequest, {}}},
        {{1361, "Par_Mapa_MaxCisnienieDlaMapyAutoAdaptacji", C::TVVPar_templateMultiByteWithOffsetParam, kTwelveBytes, kNoRequest, {}}},
        {{1362, "Par_Mapa_NumerWieszaWMapieDoSpelnieniaWarunkuWypelnienia", C::TVVPar_template1ByteWithOffsetParam, kByte, kNoRequest, {}}},
        {{1380, "Par_Sterownik_MinCisKolMapa", C::TVVPar_templateMultiByteWithOffsetParam, kTwelveBytes, kNoRequest, {SettingsRun(1405, 1416)}}},
        {{1381, "Par_Sterownik_MaxCisKolMapa", C::TVVPar_templateMultiByteWithOffsetParam, kTwelveBytes, kNoRequest, {SettingsRun(1417, 1428)}}},
        {{1512, "Par_Bledy_SamochUruchomionyWTrybieAwaryjnym", C::TVVPar_template1BitStringParam, kBit, Req(0x10, 0x00), {LiveBit(2, 0x08)}, {}, {Key(1, "Par1512_V1")}}},
    };
    // clang-format on
    return rows;
}

// Copies the inner rows in table order and drops the kind and the other extras. Code that has to
// tell a map, a lock map or an inverse scale apart must therefore go back to ParamTableV7.
std::vector<TParamRowV2> ParamRowsV7() {
    std::vector<TParamRowV2> rows;
    for (const TParamRowV7& row : ParamTableV7()) {
        rows.push_back(row.row);
    }
    return rows;
}

// As before, a raw code becomes a value and the value selects the text. Here both numbers are
// equal, for example raw 21, value 21.
const std::vector<TParamAdditionRow>& ParamAdditionsV7() {
    // Injector and sensor names are product names: shown as they stand.
    static const std::vector<TParamAdditionRow> additions = {
        {112, {{21, 21.0}, {22, 22.0}}, {Text(21, "REG-RAIL-SL (Fast REG)"), Text(22, "HANA 2000/2001 RED")}},
        {162, {{10, 10.0}}, {Text(10, "REG RAIL SL")}},
    };
    return additions;
}

// Numbers of parameters from outside this generation's own table: ParamTableV7 has no row for any
// of the four.
const std::vector<int>& ParamsDisabledV7() {
    static const std::vector<int> numbers = {1200, 1201, 1202, 1203};
    return numbers;
}

// Gives the new live-block places of parameters that generations 4 to 6 introduced. Every one
// moves two bytes down and keeps its mask: 719 from 68 to 66, the OBD flags from 69 to 67, and the
// four trims from 77 to 80 down to 75 to 78.
const std::vector<TParamRowV2>& InheritedLiveRowsV7() {
    // Sets only the number and a single source. Name, converter and scale keep their defaults, so
    // such a row can correct the source of an existing parameter but cannot serve as a full
    // definition.
    const auto row = [](int number, TReadFromV2 from) {
        TParamRowV2 r;
        r.number = number;
        r.readFrom = {from};
        return r;
    };
    static const std::vector<TParamRowV2> rows = {
        row(719, Live(66)),          row(680, LiveBit(67, 0x01)), row(681, LiveBit(67, 0x02)),
        row(682, LiveBit(67, 0x08)), row(683, LiveBit(67, 0x10)), row(684, LiveBit(67, 0x20)),
        row(686, LiveBit(67, 0x40)), row(687, LiveBit(67, 0x80)), row(800, Live(75)),
        row(801, Live(76)),          row(803, Live(77)),          row(804, Live(78)),
    };
    return rows;
}

// Where a request has a sub-command, the same number is also the first data byte, so Req(90, 2)
// goes with Const(2); the two must stay equal. Reads name the answer's length and its handler,
// while writes have no handler. Sizes must agree across the tables: each 3-D map is 257 bytes both
// read and written, and the lock map is 43 bytes in commands 94 and 95 as in row 1230. Command 77
// is not listed here, since its data comes from AdaptationFlagsLayoutV7.
const std::vector<TRequestV7>& RequestsV7() {
    using H = TAnswerHandlerV7;
    // clang-format off
    static const std::vector<TRequestV7> requests = {
        {Req(90, 1), "petrol 3-D map read", {Const(1)}, 257, false, H::OnPetrolMap3DAnswer},
        {Req(90, 2), "gas 3-D map read", {Const(2)}, 257, false, H::OnGasMap3DAnswer},
        {Req(91), "petrol 3-D map write", {All(Par_Mapa_Benz3D, 257)}},
        {Req(92), "gas 3-D map write", {All(Par_Mapa_Gaz3D, 257)}},
        {Req(93), "rpm correction map read", {}, 338, false, H::OnRpmCorrectionMapAnswer},
        {Req(94), "adaptation lock map read", {}, 43, false, H::OnAdaptationLockMapAnswer},
        {Req(95), "adaptation lock map write", {All(1230, 43)}},
        {Req(97), "emptying pressure write", {P(1320)}},
        {Req(98), "OBD adaptation threshold write", {P(1324)}},
        {Req(99), "Wankel engine write", Switch(1326)},
        {Req(100), "3-D adaptation deviation write", {P(1328)}},
        {Req(101), "emptying intensity write", {P(1330)}},
        {Req(102), "camshaft pulses write", Switch(1333)},
        {Req(103), "camshaft pulse count write", {P(1334)}},
        {Req(104), "reverse OBD correction write", Switch(1336)},
        {Req(105, 0), "adaptation map limits read", {Const(0)}, 25, false, H::OnAdaptationMapLimitsAnswer},
        {Req(106, 0), "limp-home start limit write", {Const(0), P(1355)}},
        // Carries the limit too; the sub-command tells the reset apart.
        {Req(106, 1), "limp-home start count reset", {Const(1), P(1355)}},
        {Req(107, 0), "limp-home start count read", {Const(0)}, 1, false, H::OnEmergencyStartCountAnswer},
        {Req(108), "open-loop OBD adaptation write", Switch(1357)},
        {Req(109), "assistant LED write", Switch(815), 0, false},
        {Req(110, 0), "LED thresholds read", {Const(0)}, 5, false, H::OnLedThresholdsAnswer},
    };
    // clang-format on
    return requests;
}

// Follows the image from offset 1350 without a gap: 43 bytes of lock map, the flag byte at 1393,
// eleven single bytes at 1394 to 1404 and two runs of twelve up to 1428. That is 79 bytes, so an
// image extended by them is 1429 long. The items must stay in this order, because a position in
// the layout is what decides the offset.
std::vector<TRequestItemV2> AllSettingsAdditionV7() {
    // Bit 0x80 of the flag byte is no parameter's: it goes back as the controller sent it.
    std::vector<TRequestItemV2> items = {All(1230, 43), HeldBit(kFlagByte, 7)};
    // From 0x40 down to 0x01, behind the held bit at 0x80: 815 is 0x40, 813 is 0x20, 1357 is 0x10,
    // 1336 is 0x08, 1333 is 0x04, 1326 is 0x02 and 1232 is 0x01. Leaving one out would shift all
    // the bits after it.
    for (const int number : {815, 813, 1357, 1336, 1333, 1326, 1232}) {
        items.push_back(Bit(number));
    }
    // By offset, not by number: 1322 is at 1394, ahead of 1320 at 1395. The Par_UnUsed rows, 1322
    // and 1350 to 1353, are included so that their bytes keep the following offsets in place and
    // go back with the values the parameters hold.
    for (const int number : {1322, 1320, 1324, 1328, 1330, 1334, 1350, 1351, 1352, 1353, 1355}) {
        items.push_back(P(number));
    }
    items.push_back(All(1380, 12));
    items.push_back(All(1381, 12));
    return items;
}

// Builds the single data byte of command 77. The bit positions are those of the command and differ
// from the settings image: 813 is 0x04 here but 0x20 in the flag byte, 1232 is 0x02 here but 0x01
// there, and 720 is 0x01 here but 0x20 of byte 630.
std::vector<TRequestItemV2> AdaptationFlagsLayoutV7() {
    // Five zero bits take 0x80 to 0x08, so that the three switches end up in the lowest bits and
    // the byte is complete.
    std::vector<TRequestItemV2> items(5, ConstBit(0));
    for (const int number : {813, 1232, 720}) {
        items.push_back(Bit(number));
    }
    return items;
}
