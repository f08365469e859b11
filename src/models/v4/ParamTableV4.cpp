// The generation-4 parameters: the OBD values that the controller forwards from the car, the
// controller's own fuel trims, the correction-map settings and address tables, the
// enleanment settings, the bank of each gas injector and the OBD adapter's identity.

#include "ParamTableV4.h"

#include "Exception.h"
#include "ParamNumbers.h"
#include "ParamTableV2Notation.h"
#include "RequestItemsV2.h"

#include <algorithm>

using namespace v2notation;
using namespace v2request;

namespace {

// A raw 1 reads as 1. The OBD flags, the switches in byte 630 and the bank bits all share this, so
// a change here turns every one of them over.
constexpr TConstructionV2 kBit{.inverted = false};
// Fuel trims: raw 128 is 0 %.
constexpr TConstructionV2 kTrim{.min = -100, .max = 100, .resolution = 0.7812, .offset = -99.9936};
// The scale runs downwards: value = 100 - 0.7812 * raw. Raw 0 is 100 % and raw 128 is 0.0064, in
// effect 0 %; a raw value above 128 falls below min. Row 702 repeats this scale with a maximum of
// 50, which is about raw 64.
constexpr TConstructionV2 kEnleanment100{.min = 0, .max = 100, .resolution = -0.7812, .offset = 100};
// One raw step is 100 rpm, so raw 60 is the upper limit of 6000.
constexpr TConstructionV2 kRpmAxis{.min = 0, .max = 6000, .resolution = 100};
constexpr TConstructionV2 kByte{.min = 0, .max = 255, .resolution = 1};
// The scale of kTrim over 240 one-byte cells held by a single parameter: raw 128 is 0 % in each
// cell.
constexpr TConstructionV2 kMapCells{
    .min = -100, .max = 100, .resolution = 0.7812, .offset = -99.9936, .count = 240};

// Gives the eight bank bits as one whole byte, bank 8 first. Bits of a layout fill a byte from
// 0x80 down, so bank 8 lands in 0x80 and bank 1 in 0x01, the same masks by which ParamTableV4
// reads byte 1343. Counting down works because the eight parameter numbers are consecutive.
std::vector<TRequestItemV2> BankFlags() {
    std::vector<TRequestItemV2> items;
    for (int number = Par_Wtrysk_WtryskiwaczeGazoweBank8; number >= Par_Wtrysk_WtryskiwaczeGazoweBank1;
         --number) {
        items.push_back(Bit(number));
    }
    return items;
}

} // namespace

// Each pair turns a raw code into a value, and the text is keyed by that value, not by the code:
// for parameter 160, raw 11 becomes 4 and shows "WPG1". A new sensor therefore needs both a pair
// and a text with the same value.
const std::vector<TParamAdditionRow>& ParamAdditionsV4() {
    // Sensor and injector names are product names: shown as they stand.
    static const std::vector<TParamAdditionRow> additions = {
        {160,
         {{11, 4.0}, {16, 5.0}, {27, 6.0}, {33, 7.0}, {43, 8.0}, {51, 9.0}},
         {Text(4, "WPG1"), Text(5, "WPG2"), Text(6, "WPG4"), Text(7, "WPGH 1"), Text(8, "WPGH 2"),
          Text(9, "WPG 20K")}},
        {112, {{14, 14.0}}, {Text(14, "Lovato JLP 4")}},
    };
    return additions;
}

// Built once, on the first call, and then shared by reference. The number in a row's Req is the
// command in WriteRequestsV4 that carries the parameter, so the two tables must change together. A
// row with kNoRequest is not sent by a command of its own, and one with an empty source list gets
// no value from a fixed byte.
const std::vector<TParamRowV2>& ParamTableV4() {
    static const std::vector<TOptionV2> kNoYes = {Key(0, "ParCustom2_No"), Key(1, "ParCustom3_Yes")};
    // clang-format off
    static const std::vector<TParamRowV2> rows = [&] {
        // The count of a table row must equal the length of its run and the size in its request:
        // 705 has 256 cells at 1023 to 1278, and 706 has 61 at 1281 to 1341. Scales differ too: in
        // 706 a raw 13 is 1 and a raw 156 is the maximum 12. In 721 one raw step is 10, and its
        // two bytes lie at 1344 and 1345.
        std::vector<TParamRowV2> r = {
            {650, "Par_OBD_NTC_MILStatus", C::TVVPar_template1BitParam, kBit, kNoRequest, {}},
            {651, "Par_OBD_NTC_IloscBledow", C::TVVPar_templateMultiBitValueParam,
                {.min = 0, .max = 128, .resolution = 1, .offset = 0, .bits = 7}, kNoRequest, {}},
            {653, "Par_OBD_SFTB1", C::TVVPar_template1ByteWithOffsetParam, kTrim, kNoRequest, {}},
            {654, "Par_OBD_LFTB1", C::TVVPar_template1ByteWithOffsetParam, kTrim, kNoRequest, {}},
            {655, "Par_OBD_Obroty", C::TVVPar_template2ByteParam, {.min = 0, .max = 20000, .resolution = 0.25}, kNoRequest, {}},
            {660, "Par_OBD_SFTB2", C::TVVPar_template1ByteWithOffsetParam, kTrim, kNoRequest, {}},
            {661, "Par_OBD_LFTB2", C::TVVPar_template1ByteWithOffsetParam, kTrim, kNoRequest, {}},
            {665, "Par_OBD_KorekcjaWypadkowaB1", C::TVVPar_template1ByteWithOffsetParam, kTrim, kNoRequest, {}},
            {666, "Par_OBD_KorekcjaWypadkowaB2", C::TVVPar_template1ByteWithOffsetParam, kTrim, kNoRequest, {}},
            {680, "Par_OBD_Aktywne", C::TVVPar_template1BitParam, kBit, kNoRequest, {LiveBit(69, 0x01)}},
            {681, "Par_OBD_NowaRamka", C::TVVPar_template1BitParam, kBit, kNoRequest, {LiveBit(69, 0x02)}},
            {682, "Par_OBD_BrakMozliwosciPolaczenia", C::TVVPar_template1BitParam, kBit, kNoRequest, {LiveBit(69, 0x08)}},
            {683, "Par_OBD_wTrakcieLaczenia", C::TVVPar_template1BitParam, kBit, kNoRequest, {LiveBit(69, 0x10)}},
            {684, "Par_OBD_WymaganaAktualizacjaFirmwareAdaptera", C::TVVPar_template1BitParam, kBit, kNoRequest, {LiveBit(69, 0x20)}},
            {700, "Par_ProgObcinaniaDotryskow", C::TVVPar_template1ByteParam, {.min = 0, .max = 5, .resolution = 0.1}, Req(70), {Settings(1021)}},
            {701, "Par_ZubozeniePoRozruchu", C::TVVPar_template1ByteWithOffsetParam, kEnleanment100, Req(71), {Settings(1022)}},
            {702, "Par_ZubozeniePrzyPolsekwencji", C::TVVPar_template1ByteWithOffsetParam,
                {.min = 0, .max = 50, .resolution = -0.7812, .offset = 100}, Req(74), {Settings(1280)}},
            {705, "Par_TabAdrMapyKorekcjiWtr", C::TVVPar_templateMultiByteWithOffsetParam,
                {.min = 0, .max = 25, .resolution = 1, .offset = 0, .count = 256}, Req(72), {SettingsRun(1023, 1278)}},
            {706, "Par_TabAdrMapyKorekcjiObr", C::TVVPar_templateMultiByteWithOffsetParam,
                {.min = 0, .max = 12, .resolution = 1.0 / 13.0, .offset = 0, .count = 61}, Req(75), {SettingsRun(1281, 1341)}},
            {710, "Par_MaxObciazenieNaGazie", C::TVVPar_template1ByteWithOffsetParam,
                {.min = 0, .max = 100, .resolution = 1, .offset = 0}, Req(73), {Settings(1279)}},
            {715, "Par_StanFiltruObrotow_Wlaczony", C::TVVPar_template1BitStringParam, kBit, Req(76), {SettingsBit(630, 0x10)}, {}, kNoYes},
            {719, "Par_Silnik_WskaznikObciazeniaSilnika", C::TVVPar_template1ByteParam, kByte, kNoRequest, {Live(68)}},
            {720, "Par_Sterownik_StanAdaptacji_Wlaczony", C::TVVPar_template1BitStringParam, kBit, Req(77), {SettingsBit(630, 0x20)}, {}, kNoYes},
            {721, "Par_CzasTrwaniaZubozeniaOdNaglegoSpadkuMocy", C::TVVPar_template2ByteParam,
                {.min = 0, .max = 650000, .resolution = 10}, Req(83), {Settings(1344, 0), Settings(1345, 1)}},
            {723, "Par_ZubozenieOdNaglegoSpadkuMocy", C::TVVPar_template1ByteWithOffsetParam, kEnleanment100, Req(78), {Settings(1342)}},
            {725, "Par_MapaKorekcjaOdTempRedWlaczona", C::TVVPar_template1BitStringParam, kBit, Req(80), {SettingsBit(630, 0x40)}, {}, kNoYes},
            {740, "Par_MapaKorekcjiOBD_MinObroty", C::TVVPar_template1ByteParam, kRpmAxis, kNoRequest, {}},
            {741, "Par_MapaKorekcjiOBD_MaxObroty", C::TVVPar_template1ByteParam, kRpmAxis, kNoRequest, {}},
            {742, "Par_MapaKorekcjiOBD_KrokObrotow", C::TVVPar_template1ByteParam, kRpmAxis, kNoRequest, {}},
            {745, "Par_MapaKorekcjiOBD_MinCisnienie", C::TVVPar_template1ByteParam, kByte, kNoRequest, {}},
            {746, "Par_MapaKorekcjiOBD_MaxCisnienie", C::TVVPar_template1ByteParam, kByte, kNoRequest, {}},
            {747, "Par_MapaKorekcjiOBD_KrokCisnienia", C::TVVPar_template1ByteParam, kByte, kNoRequest, {}},
            {750, "Par_MapaKorekcjiOBD_Bank1", C::TVVPar_templateMultiByteWithOffsetParam, kMapCells, kNoRequest, {}},
            {751, "Par_MapaKorekcjiOBD_Bank2", C::TVVPar_templateMultiByteWithOffsetParam, kMapCells, kNoRequest, {}},
            {800, "Par_Sterownik_SFTB1", C::TVVPar_template1ByteWithOffsetParam, kTrim, kNoRequest, {Live(77)}},
            {801, "Par_Sterownik_LFTB1", C::TVVPar_template1ByteWithOffsetParam, kTrim, kNoRequest, {Live(78)}},
            {803, "Par_Sterownik_SFTB2", C::TVVPar_template1ByteWithOffsetParam, kTrim, kNoRequest, {Live(79)}},
            {804, "Par_Sterownik_LFTB2", C::TVVPar_template1ByteWithOffsetParam, kTrim, kNoRequest, {Live(80)}},
        };
        // Indexed in step with the parameter numbers: entry 0 must name bank 1 and entry 7 bank 8.
        static const char* const kBankNames[] = {
            "Par_Wtrysk_WtryskiwaczeGazoweBank1", "Par_Wtrysk_WtryskiwaczeGazoweBank2",
            "Par_Wtrysk_WtryskiwaczeGazoweBank3", "Par_Wtrysk_WtryskiwaczeGazoweBank4",
            "Par_Wtrysk_WtryskiwaczeGazoweBank5", "Par_Wtrysk_WtryskiwaczeGazoweBank6",
            "Par_Wtrysk_WtryskiwaczeGazoweBank7", "Par_Wtrysk_WtryskiwaczeGazoweBank8"};
        // Bank i + 1 takes mask 1 << i of byte 1343, so bank 1 is 0x01, bank 4 is 0x08 and bank 8
        // is 0x80. All eight share command 81, whose layout is the whole byte, so changing one
        // bank sends the other seven along.
        for (int i = 0; i < 8; ++i) {
            r.push_back({Par_Wtrysk_WtryskiwaczeGazoweBank1 + i, kBankNames[i], C::TVVPar_template1BitParam, kBit, Req(81),
                         {SettingsBit(1343, static_cast<std::uint8_t>(1U << i))}});
        }
        // No byte of the image or live block feeds this row, so it carries its own starting value
        // 0.0, which the pair and the text turn into the adapter's name.
        r.push_back({2100, "Par_AdapterOBD_TypUrzadzenia", C::TVVPar_template1ByteCustomStringParam, {}, kNoRequest, {},
                     {{0, 0.0}}, {Text(0, "VARK-OBD Adapter")}, {.setAfterRegistration = 0.0}});
        // The three version bytes also have neither a source nor a request here; they are plain
        // raw numbers from 0 to 255.
        r.push_back({2110, "Par_AdapterOBD_WersjaMajor", C::TVVPar_template1ByteParam, kByte, kNoRequest, {}});
        r.push_back({2111, "Par_AdapterOBD_WersjaMinor", C::TVVPar_template1ByteParam, kByte, kNoRequest, {}});
        r.push_back({2112, "Par_AdapterOBD_WersjaPCB", C::TVVPar_template1ByteParam, kByte, kNoRequest, {}});
        return r;
    }();
    // clang-format on
    return rows;
}

// The order of the items in a layout is the order of the bytes sent. Command 79 stands apart: it
// belongs to no parameter, sends the constant 255, and is the one entry that turns paramCheck off
// and lengthInHeader on.
const std::vector<TWriteRequestV4>& WriteRequestsV4() {
    static const std::vector<TWriteRequestV4> requests = {
        {70, "threshold for cutting extra injections", {All(700, 1)}},
        {71, "enleanment after start", {All(701, 1)}},
        {72, "injection-time address table of the correction map", {All(705, 256)}},
        {73, "maximum load on gas", {All(710, 1)}},
        {74, "enleanment at half-sequential injection", {All(702, 1)}},
        {75, "rpm address table of the correction map", {All(706, 61)}},
        {76, "rpm filter", Switch(715)},
        {77, "adaptation", Switch(720)},
        {78, "enleanment after a sudden power drop", {All(723, 1)}},
        {79, "clear adaptation", {{TRequestItemKindV2::ConstByte, 0, 0, 1, 255}}, false, true},
        {80, "reducer-temperature correction map", Switch(725)},
        {81, "bank of each gas injector", BankFlags()},
        {83, "duration of the enleanment after a sudden power drop", {P(721, 0), P(721, 1)}},
    };
    return requests;
}

// Starts from the generation-2 request, puts three switches into bits that were held there, then
// appends the bytes from offset 1021 on. The additions are 322 whole bytes (1021 to 1342), one
// byte of bank bits (1343) and two bytes of 721 (1344 and 1345), which ends exactly at
// kSettingsImageLengthV4, 1346. Throws if the inherited layout does not have the expected form, so
// that no shifted settings image is built.
std::vector<TRequestItemV2> AllSettingsLayoutV4() {
    const TRequestV2* inherited = FindRequestV2({0x1A, std::nullopt});
    if (inherited == nullptr) {
        throw Exception("Error! AllSettingsLayoutV4: no inherited write-all-settings request");
    }
    // A copy: the edits below must not reach the generation-2 table, which the pointer refers to.
    std::vector<TRequestItemV2> layout = inherited->layout;
    // Byte 630 of the image: generation 2 sends the held bits where 725, 720 and 715 now live,
    // right before the bit of 224.
    const auto heater = std::find(layout.begin(), layout.end(), Bit(224));
    // Four bits must precede 224 because it sits at 0x08, with 0x80, 0x40, 0x20 and 0x10 before
    // it. The loop replaces the last three; the one at 0x80 stays held. The test also keeps heater
    // - 3 inside the vector.
    if (heater == layout.end() || heater - layout.begin() < 4) {
        throw Exception("Error! AllSettingsLayoutV4: the inherited layout has no byte 630");
    }
    // Highest bit first: 725 goes to heater - 3 (0x40), 720 to heater - 2 (0x20) and 715 to heater
    // - 1 (0x10), matching the masks by which their rows read byte 630.
    const int switches[] = {725, 720, 715};
    for (int i = 0; i < 3; ++i) {
        TRequestItemV2& slot = *(heater - 3 + i);
        // Each slot is checked before it is overwritten, so a real parameter's bit cannot be
        // replaced unnoticed if the inherited layout changes.
        if (slot.kind != TRequestItemKindV2::HeldBit || slot.number != 630) {
            throw Exception("Error! AllSettingsLayoutV4: byte 630 is not as generation 2 sends it");
        }
        // Replaced in place, so the size and every later offset stay the same and heater stays
        // valid. The insertions below may move the storage, so they have to come after this loop.
        slot = Bit(switches[i]);
    }
    // Ordered by image offset, not by parameter number: 700 at 1021, 701 at 1022, 705 from 1023,
    // 710 at 1279, 702 at 1280, 706 from 1281, 723 at 1342. Swapping two entries would write
    // values to the wrong offsets.
    const std::vector<TRequestItemV2> added = {
        All(700, 1), All(701, 1), All(705, 256), All(710, 1), All(702, 1), All(706, 61), All(723, 1),
    };
    layout.insert(layout.end(), added.begin(), added.end());
    // The bits start on a byte boundary because only whole bytes precede them in the additions.
    const std::vector<TRequestItemV2> banks = BankFlags();
    layout.insert(layout.end(), banks.begin(), banks.end());
    // Byte 0 goes to offset 1344 and byte 1 to 1345, as row 721 reads them.
    layout.push_back(P(721, 0));
    layout.push_back(P(721, 1));
    return layout;
}
