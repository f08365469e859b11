#pragma once

// A window refreshed with a connected model that the simulated controller answers, and the
// application's tick around it.

#include "../controllers/KontrolerVark_v2TestRig.h"
#include "RealLogicCreatorV4.h"
#include "RealLogicCreatorV7.h"
#include "RealLogicCreatorV8.h"

template <class TModel, int kGeneration>
class WindowOnSimulator : public ConnectedAndRecorded<TModel, kGeneration> {
protected:
    /// The refresh of the windows under test, as the application's tick does it.
    virtual void ProcessWindows() = 0;

    [[nodiscard]] std::shared_ptr<TAVirtualVark> Shared() const {
        return {std::shared_ptr<void>(), this->model.get()};
    }
    // Ticks until the model has nothing left to send, the windows refreshed before each and
    // once more at the end.
    void Refresh() {
        for (int i = 0; i < 500 && (this->model->GetMainQueue().HasPendingPackets() ||
                                    this->model->GetSecondQueue().HasPendingPackets());
             ++i) {
            ProcessWindows();
            this->Tick();
        }
        ProcessWindows();
        this->Tick();
        ProcessWindows();
    }
    // The controller's settings bytes changed and read again.
    void ControllerSettings(std::size_t offset, const TBytes& bytes) {
        this->sim.SetImageBytes(offset, bytes);
        (void)this->model->GetSettingsReadPacket()->Enqueue();
        Refresh();
    }

    RealLogicCreatorV4 creatorV4;
    RealLogicCreatorV7 creatorV7;
    RealLogicCreatorV8 creatorV8;
};
