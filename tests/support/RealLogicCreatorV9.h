#pragma once

#include "TKontrolerVark_v9.h"
#include "TVark_v9.h"

// While alive, generation-9 models create the real generation-9 controller logic.
class RealLogicCreatorV9 {
public:
    RealLogicCreatorV9() { TKontrolerVark_v9::InstallCreator(); }
    ~RealLogicCreatorV9() { SetKontrolerVark_v9Creator({}); }
    RealLogicCreatorV9(const RealLogicCreatorV9&) = delete;
    RealLogicCreatorV9& operator=(const RealLogicCreatorV9&) = delete;
};
