// The generation-5 parameters: the adaptation switch-on threshold with its display twin, and
// the OBD open-loop flag of the live block.

#include "ParamTableV5.h"

#include "ParamTableV2Notation.h"
#include "ParamTableV4.h"

using namespace v2notation;

const std::vector<TParamAdditionRow>& ParamAdditionsV5() {
    // Sensor and injector names are product names: shown as they stand.
    static const std::vector<TParamAdditionRow> additions = {
        {112, {{15, 15.0}, {16, 16.0}}, {Text(15, "VALTEK TYPE 34"), Text(16, "AEB INJR4 I-PLUS")}},
        {161, {{8, 8.0}}, {Text(8, "ILX TEVRO 5")}},
        {160, {{59, 10.0}, {67, 11.0}}, {Text(10, "TAA MSG352370 CNG"), Text(11, "AEB 806 CNG")}},
    };
    return additions;
}

const std::vector<TParamRowV2>& ParamTableV5() {
    // clang-format off
    static const std::vector<TParamRowV2> rows = {
        {730, "Par_Sterownik_ProgWlaczeniaAdaptacji", C::TVVPar_template1ByteWithOffsetParam,
            {.min = 0, .max = 15, .resolution = 0.7812, .offset = 0}, Req(kThresholdCommand), {Settings(1346)}},
        // Shown greyed in place of 730 where the firmware no longer lets the threshold change:
        // it always reads 0 and is never sent.
        {731, "Par_Sterownik_ProgWlaczeniaAdaptacji_Disabled", C::TVVPar_template1ByteWithOffsetParam,
            {.min = 0, .max = 0, .resolution = 0.7812, .offset = 0}, kNoRequest, {}},
        {686, "Par_OBD_PetlaOtwarta", C::TVVPar_template1BitParam, {.inverted = false}, kNoRequest, {LiveBit(69, 0x40)}},
    };
    // clang-format on
    return rows;
}

std::vector<TRequestItemV2> ThresholdLayoutV5() {
    return {{TRequestItemKindV2::ParamAllBytes, 730, 0, 1, 0}};
}

std::vector<TRequestItemV2> AllSettingsLayoutV5() {
    std::vector<TRequestItemV2> layout = AllSettingsLayoutV4();
    const std::vector<TRequestItemV2> threshold = ThresholdLayoutV5();
    layout.insert(layout.end(), threshold.begin(), threshold.end());
    return layout;
}
