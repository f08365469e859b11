#include "ParamTableV3.h"

const std::vector<TParamAdditionRow>& ParamAdditionsV3() {
    // The injector names are product names: shown as they stand, never translated.
    static const std::vector<TParamAdditionRow> additions = {
        {112,
         {{12, 12.0}, {13, 13.0}},
         {{.value = 12.0, .text = "RAIL HORIZON 2 Ohm", .isLiteral = true},
          {.value = 13.0, .text = "RAIL HORIZON 2.8 Ohm", .isLiteral = true}}},
    };
    return additions;
}
