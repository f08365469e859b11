#include "TVirtualVarkInternalParam.h"

TVirtualVarkInternalParam::~TVirtualVarkInternalParam() = default;

void TVirtualVarkInternalParam::SetNumber(std::int32_t number, const std::string& /*name*/) {
    number_ = number;
}
