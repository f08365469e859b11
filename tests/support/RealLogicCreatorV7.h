#pragma once

#include "TKontrolerVark_v7.h"
#include "TVark_v7.h"

// While alive, generation-7 models create the real generation-7 controller logic.
class RealLogicCreatorV7 {
public:
    RealLogicCreatorV7() { TKontrolerVark_v7::InstallCreator(); }
    ~RealLogicCreatorV7() { SetKontrolerVark_v7Creator({}); }
    RealLogicCreatorV7(const RealLogicCreatorV7&) = delete;
    RealLogicCreatorV7& operator=(const RealLogicCreatorV7&) = delete;
};
