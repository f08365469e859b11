#pragma once

#include "TKontrolerVark_v3.h"
#include "TVark_v3.h"

// While alive, generation-3 models create the real generation-3 controller logic.
class RealLogicCreatorV3 {
public:
    RealLogicCreatorV3() { TKontrolerVark_v3::InstallCreator(); }
    ~RealLogicCreatorV3() { SetKontrolerVark_v3Creator({}); }
    RealLogicCreatorV3(const RealLogicCreatorV3&) = delete;
    RealLogicCreatorV3& operator=(const RealLogicCreatorV3&) = delete;
};
