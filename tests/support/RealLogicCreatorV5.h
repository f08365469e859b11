#pragma once

#include "TKontrolerVark_v5.h"
#include "TVark_v5.h"

// While alive, generation-5 models create the real generation-5 controller logic.
class RealLogicCreatorV5 {
public:
    RealLogicCreatorV5() { TKontrolerVark_v5::InstallCreator(); }
    ~RealLogicCreatorV5() { SetKontrolerVark_v5Creator({}); }
    RealLogicCreatorV5(const RealLogicCreatorV5&) = delete;
    RealLogicCreatorV5& operator=(const RealLogicCreatorV5&) = delete;
};
