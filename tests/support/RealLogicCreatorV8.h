#pragma once

#include "TKontrolerVark_v8.h"
#include "TVark_v8.h"

// While alive, generation-8 models create the real generation-8 controller logic.
class RealLogicCreatorV8 {
public:
    RealLogicCreatorV8() { TKontrolerVark_v8::InstallCreator(); }
    ~RealLogicCreatorV8() { SetKontrolerVark_v8Creator({}); }
    RealLogicCreatorV8(const RealLogicCreatorV8&) = delete;
    RealLogicCreatorV8& operator=(const RealLogicCreatorV8&) = delete;
};
