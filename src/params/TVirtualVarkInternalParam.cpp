/*
 * Keeps an object's number and reports its changes, first to the shared change count, then to the
 * registry if one is set.
 */
#include "TVirtualVarkInternalParam.h"

#include "TAVirtualVarkParamHandler.h"
#include "TVirtVarkParamBucket.h"

TVirtualVarkInternalParam::~TVirtualVarkInternalParam() = default;

void TVirtualVarkInternalParam::SetNumber(std::int32_t number, const std::string& /*name*/) {
    number_ = number;
}

void TVirtualVarkInternalParam::CountOwnChange() {
    CountParamChange();
    if (registry_ != nullptr) {
        registry_->NoteChanged(this);
    }
}
