#pragma once

#include "TAVirtualVark.h"

class TAVirtualVarkScalarParam;

/// The scalar parameter of the number; null without a model or without the parameter.
[[nodiscard]] inline TAVirtualVarkScalarParam* ScalarParamOf(TAVirtualVark* model, int number) {
    TAVirtualVarkScalarParam* param = nullptr;
    if (model == nullptr || !model->GetScalarParam(number, param)) {
        return nullptr;
    }
    return param;
}
