// The generation-8 parameters: the UVO II open-loop map and lambda threshold, the pressure
// correction map, the calibration's manifold pressure, hot start, the gas injection-time limit,
// the option flags and the injector characteristics the controller holds; and the requests
// that read and write them.

#include "ParamTableV8.h"

#include "ParamTableV2Notation.h"
#include "ParamTableV7.h"
#include "RequestItemsV2.h"

using namespace v2notation;
using namespace v2request;

namespace {

using K = TParamKindV8;

// Holds the generation-8 data in tables that are built on first use and only read afterwards, and
// derives row lists for the decoders from them. Except for 1513, the command in a parameter's own
// write request is also the key of an entry in RequestsV8: 823 names command 112, whose layout
// sends 823. The settings bytes named in the rows decide where SettingsImageRowsV8 lets generation
// 8 replace generation 7. AllSettingsAdditionV8 sends values back in that same byte order, so
// moving a parameter to another byte means changing both the table and the write layout.
constexpr TConstructionV2 kBit{.inverted = false};
// Each set covers eight characteristics, so 2101 to 2105 together cover 0 to 39, which matches the
// five answer bytes of request 118.
constexpr TConstructionV2 kEightBits{.bits = 8};

// The flag bytes of the generation-8 settings.
constexpr int kAdaptationFlagByte = 1393;
// The last byte of the 1567-byte image. Parameters own the masks 0x01 to 0x10, and the three bits
// above them must survive a write unchanged.
constexpr int kOptionFlagByte = 1566;

} // namespace

// Rows 2200 and 2201 leave the class empty because their kind selects it. Their disable codes lie
// outside the value range: 5 to 50 in steps of 0.2 is raw 25 to 250, which leaves 0 free, and 0x7D
// is 125, above the maximum of 80. For 828 the offset is -128 × 0.7812 = -99.9936, so raw 128
// means no correction.
const std::vector<TParamRowV8>& ParamTableV8() {
    // Must be built before the rows, whose initialiser uses it. The flags 831, 1385 and 1405 go
    // without these texts.
    static const std::vector<TOptionV2> kNoYes = {Key(0, "ParCustom2_No"), Key(1, "ParCustom3_Yes")};
    // clang-format off
    static const std::vector<TParamRowV8> rows = {
        {{821, "Par_UVO2_PracujeWTrybieOpenLoop", C::TVVPar_template1BitStringParam, kBit, kNoRequest, {LiveBit(2, 0x10)}, {}, kNoYes}},
        {{823, "Par_UVO2_ProgNapieciowySondyLambda", C::TVVPar_template1ByteWithOffsetParam, {.min = 0, .max = 5, .resolution = 0.019607, .offset = 0}, Req(112), {Settings(1394)}}},
        {{827, "Par_UVO2_OczekiwanieNaRozgrzanieSilnika", C::TVVPar_template1BitStringParam, kBit, kNoRequest, {LiveBit(3, 0x08)}, {}, kNoYes}},
        {{831, "Par_UVO2_MapaBenzynowaInvalid", C::TVVPar_template1BitStringParam, kBit, kNoRequest, {SettingsBit(kOptionFlagByte, 0x08)}}},
        {{1385, "Par_Sterownik_PamiecEEandSramInSync", C::TVVPar_template1BitStringParam, kBit, kNoRequest, {LiveBit(3, 0x80)}}},
        {{1216, "Par_MapaKorekcjiOdCisnienia", C::TVVPar_templateMultiByteWithOffsetParam, {.min = -100, .max = 100, .resolution = 0.78125, .offset = -100, .count = 126}, Req(115), {SettingsRun(1429, 1554)}}},
        {{1217, "Par_MapaKorekcjiOdCisnienia_PunktyZaczepienia", C::TVVPar_templateMultiByteWithOffsetParam, {.min = 0, .max = 3, .resolution = 0.02, .offset = 0, .count = 10}, Req(115), {SettingsRun(1555, 1564)}}},
        {{194, "Par_Kalibracja_CisnienieWKolektorze", C::TVVPar_template1ByteParam, {.min = 0, .max = 2.55, .resolution = 0.01}, kNoRequest, {Settings(1565)}}},
        {{825, "Par_UVO2_AutoStop", C::TVVPar_template1BitStringParam, kBit, Req(116), {SettingsBit(kOptionFlagByte, 0x01)}, {}, kNoYes}},
        {{828, "Par_UVO2_MapeKorekcji_OL", C::TVVPar_templateMultiByteWithOffsetParam, {.min = -100, .max = 100, .resolution = 0.7812, .offset = -99.9936, .count = 96}, Req(120), {}}},
        {{1400, "Par_Sterownik_HotStart", C::TVVPar_template1BitStringParam, kBit, Req(117), {SettingsBit(kOptionFlagByte, 0x02)}, {}, kNoYes}},
        {{2120, "Par_OBD_RedukcjaKorekcji", C::TVVPar_template1BitStringParam, kBit, Req(119), {SettingsBit(kOptionFlagByte, 0x04)}, {}, kNoYes}},
        {{1402, "Par_Sterownik_MinTempRed4HotStart", C::TVVPar_template1ByteZnakParam, {.min = 50, .max = 127, .resolution = 1}, kNoRequest, {Settings(1400)}}},
        {{1405, "Par_Sterownik_MapaOBDInSharedMem", C::TVVPar_template1BitParam, kBit, kNoRequest, {SettingsBit(kAdaptationFlagByte, 0x80)}}},
        {{1513, "Par_Bledy_BladCzujnikaCisnieniaGazu", C::TVVPar_template1BitStringParam, {.inverted = true}, Req(0x10, 0x00), {LiveBit(47, 0x10)}, {}, {Key(1, "Par1513_V1")}}},
        {{2101, "Par_Wtrysk_DostepneCharakterystykiWtr_0_7", C::TVVPar_templateMultiBitParam, kEightBits, kNoRequest, {}}},
        {{2102, "Par_Wtrysk_DostepneCharakterystykiWtr_8_15", C::TVVPar_templateMultiBitParam, kEightBits, kNoRequest, {}}},
        {{2103, "Par_Wtrysk_DostepneCharakterystykiWtr_16_23", C::TVVPar_templateMultiBitParam, kEightBits, kNoRequest, {}}},
        {{2104, "Par_Wtrysk_DostepneCharakterystykiWtr_24_31", C::TVVPar_templateMultiBitParam, kEightBits, kNoRequest, {}}},
        {{2105, "Par_Wtrysk_DostepneCharakterystykiWtr_32_39", C::TVVPar_templateMultiBitParam, kEightBits, kNoRequest, {}}},
        // Raw 0 switches the limit off.
        {{2200, "Par_Sterownik_GasInjTimeLimit", {}, {.min = 5, .max = 50, .resolution = 0.2, .offset = 0}, Req(kGasInjectionTimeLimitCommand), {Settings(1401)}}, K::OffsetByteWithDisable, 0},
        {{2201, "Par_Sterownik_TempRedForGasInjTimeLimit", {}, {.min = 15, .max = 80, .resolution = 1}, Req(kGasInjectionTimeLimitCommand), {Settings(1402)}}, K::SignedByteWithDisable, 0x7D},
        {{2202, "Par_Sterownik_RpmForGasInjTimeLimit", C::TVVPar_template1ByteWithOffsetParam, {.min = 0, .max = 20000, .resolution = 100, .offset = 0}, Req(kGasInjectionTimeLimitCommand), {Settings(1403)}}},
        {{2205, "Par_ZaworLPG_WylZaworGdyBenzCicha", C::TVVPar_template1BitStringParam, kBit, Req(124), {SettingsBit(kOptionFlagByte, 0x10)}, {}, kNoYes}},
    };
    // clang-format on
    return rows;
}

// Returns fresh copies, so a caller may edit them without touching the table. The kind and the
// disable code are lost here; code that builds parameters needs ParamTableV8 itself.
std::vector<TParamRowV2> ParamRowsV8() {
    std::vector<TParamRowV2> rows;
    for (const TParamRowV8& row : ParamTableV8()) {
        rows.push_back(row.row);
    }
    return rows;
}

// Generation-7 rows are copied, stripped of the settings bytes that generation 8 claims, and
// followed by generation 8's rows. Without the stripping, one image byte would feed a parameter of
// each generation.
std::vector<TParamRowV2> SettingsImageRowsV8() {
    const std::vector<TParamRowV2> own = ParamRowsV8();
    // A whole byte of generation 8 takes its byte from every parameter of generation 7; a bit
    // takes only that bit.
    const auto takenByV8 = [&own](const TReadFromV2& from) {
        // Ranges are half-open, so neighbours do not collide: the run 1555 to 1564 has start 1555
        // and count 10, and an entry at 1565 fails the test 1565 < 1565. Live-block entries of
        // generation 8 are skipped, because their byte numbers count in another answer.
        for (const TParamRowV2& row : own) {
            for (const TReadFromV2& mine : row.readFrom) {
                const bool overlap = mine.answer == TAnswerV2::Settings &&
                                     mine.answerByte < from.answerByte + from.count &&
                                     from.answerByte < mine.answerByte + mine.count;
                // A generation-8 bit displaces only a generation-7 bit with the same mask. With
                // 1405 on mask 0x80 of byte 1393, a generation-7 entry for 0x40 of that byte
                // stays, and so does one that reads the byte whole.
                if (overlap && (mine.store == TStoreV2::Bytes || (from.store == TStoreV2::Bit && mine.mask == from.mask))) {
                    return true;
                }
            }
        }
        return false;
    };
    std::vector<TParamRowV2> rows;
    // The row is taken by value because its read entries are edited next.
    for (TParamRowV2 row : ParamRowsV7()) {
        // An entry is removed whole even if only part of its run overlaps. Entries for other
        // answers, such as the live block, are kept.
        std::erase_if(row.readFrom, [&](const TReadFromV2& from) {
            return from.answer == TAnswerV2::Settings && takenByV8(from);
        });
        // A row that has lost all its read entries is still returned, so no generation-7 parameter
        // disappears from the list.
        rows.push_back(std::move(row));
    }
    rows.insert(rows.end(), own.begin(), own.end());
    return rows;
}

// These are parameter values, not raw codes, and they are deliberately left unsorted because the
// order counts.
const std::vector<double>& WithdrawnInjectorTypesV8() {
    static const std::vector<double> types = {2.0, 10.0, 14.0, 4.0, 5.0};
    return types;
}

// Extends parameter 112. Each pair is a raw code and its value, and the texts are keyed by the
// value, so a new type needs an entry in both lists. Here code and value are equal, which is not a
// general rule: for the level sensors of generation 10, code 91 has value 14.
const TParamAdditionRow& InjectorAdditionV8() {
    // Injector names are product names: shown as they stand. 0 and 27 get translated texts
    // when the language is set.
    static const TParamAdditionRow addition = {
        112,
        {{23, 23.0}, {24, 24.0}, {25, 25.0}, {26, 26.0}, {27, 27.0}, {28, 28.0}, {29, 29.0}, {30, 30.0}},
        {Text(23, "HANA 2000/2001 GREEN"), Text(24, "IG5 RAIL (3 Ohm)"), Text(25, "VALTEK TYPE 30 (3 Ohm)"),
         Text(26, "IG1 RAIL (3 Ohm)"), Text(27, "???"), Text(28, "Matrix HD344 (3ohm)"),
         Text(29, "Matrix HD544 (2ohm)"), Text(30, "HANA 2000/2001 BLUE")},
    };
    return addition;
}

// Reads send one constant byte, state their answer length and turn the parameter check off; writes
// keep the check and expect no payload. Lengths must agree with the parameters: command 111
// answers 96 bytes, the count of 828 that command 120 writes. Command 115 carries 136 bytes and
// sets its own answer time of 500 ms.
const std::vector<TRequestV8>& RequestsV8() {
    using H = TAnswerHandlerV8;
    // clang-format off
    static const std::vector<TRequestV8> requests = {
        {Req(111), "open-loop correction map read", {Const(0)}, 96, false, H::OnOpenLoopCorrectionMapAnswer},
        {Req(112), "lambda voltage threshold write", {P(823)}},
        {Req(113), "lambda voltage threshold read", {Const(0)}, 1, false, H::OnLambdaThresholdAnswer},
        {Req(115), "pressure correction map write", {All(1216, 126), All(1217, 10)}, 0, true, H::None, 500},
        {Req(116), "auto-stop write", Switch(825)},
        {Req(117), "hot start write", Switch(1400)},
        {Req(118), "injector characteristics read", {Const(0)}, 5, false, H::OnInjectorCharacteristicsAnswer},
        {Req(119), "OBD correction reduction write", Switch(2120)},
        {Req(120), "open-loop correction map write", {All(828, 96)}},
        // The controller answers one byte that nothing reads.
        {Req(121), "adaptation data read", {Const(1)}, 1, false},
        {Req(122), "option flags read", {Const(0)}, 1, false, H::OnOptionFlagsAnswer},
        {Req(kGasInjectionTimeLimitCommand), "gas injection-time limit write", {}},
        {Req(124), "LPG valve option write", Switch(2205)},
    };
    // clang-format on
    return requests;
}

// The order is the byte order of the image from 1350 on: 43 bytes of 1230 reach up to 1392, then
// 1405 opens flag byte 1393. An item added, dropped or moved shifts everything behind it.
std::vector<TRequestItemV2> AllSettingsAdditionV8() {
    // Generation 7's part with the bytes generation 8 gives a meaning.
    std::vector<TRequestItemV2> items = {All(1230, 43), Bit(1405)};
    // Fills masks 0x40 down to 0x01 of byte 1393, behind 1405 on 0x80. Exactly eight bits are
    // needed for the next item to start on a byte boundary.
    for (const int number : {815, 813, 1357, 1336, 1333, 1326, 1232}) {
        items.push_back(Bit(number));
    }
    // One byte each for 1394 to 1404; 823 lands on 1394, 1402 on 1400 and 2200 to 2202 on 1401 to
    // 1403, as their rows say.
    for (const int number : {823, 1320, 1324, 1328, 1330, 1334, 1402, 2200, 2201, 2202, 1355}) {
        items.push_back(P(number));
    }
    // Bytes 1405 to 1416, then 1417 to 1428 with 1381, which ends the 79 bytes of the generation-7
    // part.
    items.push_back(All(1380, 12));
    items.push_back(All(1381, 12));
    // Starts at byte 1429, the first one beyond the generation-7 image.
    items.push_back(All(1216, 126));
    items.push_back(All(1217, 10));
    // 194 has no write request of its own, so it travels with the whole image.
    items.push_back(P(194));
    // Bits 0x80 to 0x20 of the option flags are no parameter's: they go back as the
    // controller sent them.
    for (const int bit : {7, 6, 5}) {
        // Takes a bit number, not a mask: 7 stands for 0x80.
        items.push_back(HeldBit(kOptionFlagByte, bit));
    }
    // Highest mask first, 0x10 for 2205 down to 0x01 for 825. With the three held bits this
    // completes byte 1566 and the 217 bytes.
    for (const int number : {2205, 831, 2120, 1400, 825}) {
        items.push_back(Bit(number));
    }
    return items;
}
