#pragma once

// A generation-4 model with the real generation-4 logic, connected to the simulated
// controller and its OBD adapter, and short ways to see what the adapter heard.

#include "KontrolerVark_v2TestRig.h"
#include "RealLogicCreatorV4.h"
#include "TKontrolerVark_v4.h"
#include "TVark_v4.h"

#include <gtest/gtest.h>

#include <vector>

class AdapterV4Rig : public ConnectedAndRecorded<TVark_v4, 4> {
protected:
    void SetUp() override {
        ConnectedAndRecorded::SetUp();
        // Blocking waits on the port move the fake clock.
        port->SetWaitClock(&clock);
        sim.Adapter().ClearHeard();
    }
    [[nodiscard]] TVark_v4& V4() const { return dynamic_cast<TVark_v4&>(*model); }
    [[nodiscard]] TKontrolerVark_v4& LogicV4() const {
        return dynamic_cast<TKontrolerVark_v4&>(*model->GetControllerLogic());
    }
    // The adapter commands heard, the session's 0x40 as 0x40 (open) or 0xC0 (close).
    [[nodiscard]] std::vector<int> Heard() const {
        std::vector<int> commands;
        for (const auto& heard : sim.Adapter().Heard()) {
            commands.push_back(heard.command == 0x40 && !heard.flag ? 0xC0 : heard.command);
        }
        return commands;
    }
    // The ignition as the live block reports it.
    void SetIgnition(bool on) {
        const std::uint8_t byte = sim.LiveByte(1);
        sim.SetLiveByte(1,
                        on ? static_cast<std::uint8_t>(byte | 0x01) : static_cast<std::uint8_t>(byte & 0xFE));
        ASSERT_TRUE(model->RequestLiveData());
        RunUntilIdle();
    }
    // Ticks until the condition holds, at most this many ticks; true when it held. The live
    // data is asked for every 100 ms, as the application does, unless `pollLive` is off.
    template <class TCondition> bool TickUntil(TCondition done, int ticks = 5000, TMillis ms = 20) {
        TMillis sinceLive = 0;
        for (int i = 0; i < ticks; ++i) {
            if (done()) {
                return true;
            }
            Tick(ms);
            sinceLive += ms;
            if (pollLive && sinceLive >= 100) {
                sinceLive = 0;
                (void)model->RequestLiveData();
            }
        }
        return done();
    }

    bool pollLive = true;

    RealLogicCreatorV4 creatorV4;
};
