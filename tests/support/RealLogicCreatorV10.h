#pragma once

#include "TKontrolerVark_v10.h"
#include "TVark_v10.h"

// While alive, generation-10 models create the real generation-10 controller logic.
class RealLogicCreatorV10 {
public:
    RealLogicCreatorV10() { TKontrolerVark_v10::InstallCreator(); }
    ~RealLogicCreatorV10() { SetKontrolerVark_v10Creator({}); }
    RealLogicCreatorV10(const RealLogicCreatorV10&) = delete;
    RealLogicCreatorV10& operator=(const RealLogicCreatorV10&) = delete;
};
