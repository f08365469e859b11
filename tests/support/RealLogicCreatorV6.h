#pragma once

#include "TKontrolerVark_v6.h"
#include "TVark_v6.h"

// While alive, generation-6 models create the real generation-6 controller logic.
class RealLogicCreatorV6 {
public:
    RealLogicCreatorV6() { TKontrolerVark_v6::InstallCreator(); }
    ~RealLogicCreatorV6() { SetKontrolerVark_v6Creator({}); }
    RealLogicCreatorV6(const RealLogicCreatorV6&) = delete;
    RealLogicCreatorV6& operator=(const RealLogicCreatorV6&) = delete;
};
