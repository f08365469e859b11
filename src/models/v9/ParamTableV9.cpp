// The generation-9 parameters (the injector characteristics 40 to 63 and the controller's
// highest injector-type index) and what generations 9 and 10 add to the injector and
// gas-level sensor types.

#include "ParamTableV9.h"

#include "ParamNumbers.h"
#include "ParamTableV2Notation.h"

using namespace v2notation;

namespace {
constexpr TConstructionV2 kEightBits{.bits = 8};
} // namespace

const std::vector<TParamRowV2>& ParamTableV9() {
    // clang-format off
    static const std::vector<TParamRowV2> rows = {
        {2106, "Par_Wtrysk_DostepneCharakterystykiWtr_40_47", C::TVVPar_templateMultiBitParam, kEightBits, kNoRequest, {}},
        {2107, "Par_Wtrysk_DostepneCharakterystykiWtr_48_55", C::TVVPar_templateMultiBitParam, kEightBits, kNoRequest, {}},
        {2108, "Par_Wtrysk_DostepneCharakterystykiWtr_56_63", C::TVVPar_templateMultiBitParam, kEightBits, kNoRequest, {}},
        {Par_Wtrysk_MaxIndeksWtr, "Par_Wtrysk_MaxIndeksWtr", C::TVVPar_template1ByteParam, {.min = 0, .max = 255, .resolution = 1}, kNoRequest, {}},
    };
    // clang-format on
    return rows;
}

// Injector and sensor names are product names: shown as they stand.

const TParamAdditionRow& InjectorAdditionV9() {
    static const TParamAdditionRow addition = {
        112,
        {{31, 31.0}, {32, 32.0}, {33, 33.0}, {34, 34.0}},
        {Text(31, "MED GREEN"), Text(32, "LOVATO KP"), Text(33, "DYMCO"), Text(34, "HANA 2000/2001 BLACK")},
    };
    return addition;
}

const TParamAdditionRow& LevelSensorAdditionV10() {
    static const TParamAdditionRow addition = {
        160,
        {{91, 14.0}, {97, 15.0}, {107, 16.0}, {115, 17.0}, {kRochesterCode, kRochesterValue}},
        {Text(14, "AXIS CNG"), Text(15, "ESIgas CNG"), Text(16, "ILX-DUX 5V CNG"),
         Text(17, "ILX-DUX 12V CNG"), Text(kRochesterValue, kRochesterText)},
    };
    return addition;
}

const TParamAdditionRow& InjectorAdditionV10() {
    static const TParamAdditionRow addition = {112, {{35, 35.0}}, {Text(35, "AEBINJ RP4SC")}};
    return addition;
}
