#pragma once

#include "TKontrolerVark_v4.h"
#include "TVark_v4.h"

// While alive, generation-4 models create the real generation-4 controller logic.
class RealLogicCreatorV4 {
public:
    RealLogicCreatorV4() { TKontrolerVark_v4::InstallCreator(); }
    ~RealLogicCreatorV4() { SetKontrolerVark_v4Creator({}); }
    RealLogicCreatorV4(const RealLogicCreatorV4&) = delete;
    RealLogicCreatorV4& operator=(const RealLogicCreatorV4&) = delete;
};
