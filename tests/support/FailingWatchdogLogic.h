#pragma once

#include "Exception.h"
#include "TKontrolerVark_v2.h"

/// A controller logic whose link watchdog fails while armed and a transfer runs: a failure
/// inside a step of the firmware upload.
class FailingWatchdogLogic : public TKontrolerVark_v2 {
public:
    static inline bool armed = false;
    void ResetLinkWatchdog() override {
        if (armed && IsFirmwareUpdateRunning()) {
            throw Exception("watchdog broken");
        }
        TKontrolerVark_v2::ResetLinkWatchdog();
    }
};
