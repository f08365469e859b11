// The generation-6 parameters: the lambda-probe emulation, the OBD target correction of each
// bank and the accepted range around it, and the flag that the OBD loop information is missing.

#include "ParamTableV6.h"

#include "Exception.h"
#include "ParamNumbers.h"
#include "ParamTableV2Notation.h"
#include "ParamTableV5.h"
#include "RequestItemsV2.h"

#include <algorithm>

using namespace v2notation;
using namespace v2request;

namespace {

// The trim scale cut down to 25 % either way: raw 96 is -24.9984, raw 128 is 0 and raw 160 is
// 24.9984.
constexpr TConstructionV2 kTarget{.min = -25, .max = 25, .resolution = 0.7812, .offset = -99.9936};
// Whole steps around raw 128: raw 98 is -30, raw 128 is 0 and raw 158 is 30.
constexpr TConstructionV2 kRange{.min = -30, .max = 30, .resolution = 1, .offset = -128};

} // namespace

const std::vector<TParamAdditionRow>& ParamAdditionsV6() {
    static const std::vector<TParamAdditionRow> additions = {
        {112,
         {{17, 17.0}, {18, 18.0}, {19, 19.0}, {20, 20.0}},
         {Text(17, "VALTEK TYPE 30 BFC (2 Ohm)"), Text(18, "VALTEK TYPE 30 BFC (3 Ohm)"),
          Text(19, "ILX-NELDA 3"), Text(20, "ILX-NELDA 3 BFC")}},
    };
    return additions;
}

// Rows that share a command are written together: 900 with the emulation threshold, and 910 with
// 911. The threshold's step is 1.25 / 256, so raw 128 is 0.625 and raw 255 is about 1.245, just
// under the maximum.
const std::vector<TParamRowV2>& ParamTableV6() {
    static const std::vector<TOptionV2> kNoYes = {Key(0, "ParCustom2_No"), Key(1, "ParCustom3_Yes")};
    // clang-format off
    static const std::vector<TParamRowV2> rows = {
        {687, "Par_OBD_BrakInfoOPetli", C::TVVPar_template1BitParam, {.inverted = false}, kNoRequest, {LiveBit(69, 0x80)}},
        {900, "Par_Sonda_EmulacjaLambdaWlaczona", C::TVVPar_template1BitStringParam, {.inverted = false},
            Req(kEmulationCommand), {SettingsBit(630, 0x80)}, {}, kNoYes},
        // The model builds this row's converter, `TVVPar_ProgEmulacjiSondyLambda`, itself.
        {Par_Sonda_ProgEmulacjiSondyLambda, "Par_Sonda_ProgEmulacjiSondyLambda", C::TVVPar_template1ByteParam,
            {.min = 0, .max = 1.25, .resolution = 1.25 / 256}, Req(kEmulationCommand), {Settings(1347)}},
        {910, "Par_OBD_ZadanaKorekcjaWypadkowa_Bank1", C::TVVPar_template1ByteWithOffsetParam, kTarget,
            Req(kTargetCommand), {Settings(1348)}},
        {911, "Par_OBD_ZadanaKorekcjaWypadkowa_Bank2", C::TVVPar_template1ByteWithOffsetParam, kTarget,
            Req(kTargetCommand), {Settings(1349)}},
        // The accepted range lives in the program and in settings files only.
        {914, "Par_OBD_AkceptowalnyZakres_Min_Bank1", C::TVVPar_template1ByteWithOffsetParam, kRange, kNoRequest, {}},
        {915, "Par_OBD_AkceptowalnyZakres_Max_Bank1", C::TVVPar_template1ByteWithOffsetParam, kRange, kNoRequest, {}},
        {916, "Par_OBD_AkceptowalnyZakres_Min_Bank2", C::TVVPar_template1ByteWithOffsetParam, kRange, kNoRequest, {}},
        {917, "Par_OBD_AkceptowalnyZakres_Max_Bank2", C::TVVPar_template1ByteWithOffsetParam, kRange, kNoRequest, {}},
    };
    // clang-format on
    return rows;
}

// Two bytes: the threshold, then the switch with padding.
std::vector<TRequestItemV2> EmulationLayoutV6() {
    std::vector<TRequestItemV2> layout = {All(Par_Sonda_ProgEmulacjiSondyLambda, 1), Bit(900)};
    // Seven zero bits complete the byte. As bits fill from 0x80 down, they must follow 900, or the
    // switch would land in a lower bit.
    layout.insert(layout.end(), 7, {TRequestItemKindV2::ConstBit, 0, 0, 1, 0});
    return layout;
}

// Both banks go out even if only one has changed, in the order of image offsets 1348 and 1349.
std::vector<TRequestItemV2> TargetLayoutV6() {
    return {All(910, 1), All(911, 1)};
}

// The generation-5 data ends with offset 1346, so the three bytes appended here take 1347 to 1349
// and fill the image of 1350 bytes. The switch 900 adds no length, since it takes over an existing
// bit of byte 630.
std::vector<TRequestItemV2> AllSettingsLayoutV6() {
    std::vector<TRequestItemV2> layout = AllSettingsLayoutV5();
    // Byte 630: the held bit that generation 4 sends before the bit of 725 now carries 900.
    const auto reducer = std::find(layout.begin(), layout.end(), Bit(725));
    // The test for begin comes first because reducer - 1 is read in the last condition and does
    // not exist there.
    if (reducer == layout.begin() || reducer == layout.end() ||
        (reducer - 1)->kind != TRequestItemKindV2::HeldBit) {
        throw Exception("Error! AllSettingsLayoutV6: the inherited layout has no free bit before 725");
    }
    *(reducer - 1) = Bit(900);
    // Appended only after the bit is replaced, since push_back may move the storage and leave
    // reducer invalid.
    for (const int number : {Par_Sonda_ProgEmulacjiSondyLambda, 910, 911}) {
        layout.push_back(All(number, 1));
    }
    return layout;
}
