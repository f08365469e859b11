#pragma once

#include "TableRowV2.h"

#include <vector>

/// The generation number that a generation-3 model shows in parameter 1.
inline constexpr double kModelVersionV3 = 3.0;

/// What generation 3 adds to the parameters of generation 2, in the order applied.
[[nodiscard]] const std::vector<TParamAdditionRow>& ParamAdditionsV3();
