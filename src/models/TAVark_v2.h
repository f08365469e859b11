#pragma once

#include <memory>

class TAKontrolerVark_v2;
class TVVTransmissionCombinedPacket_v2;

/// What the generation-2 queue and instruction packet need of their model: its controller
/// logic, its link state and the live-data request of its main queue. The generation-2
/// model implements it; the link classes only borrow the model.
class TAVark_v2 {
public:
    TAVark_v2() = default;
    TAVark_v2(const TAVark_v2&) = delete;
    TAVark_v2& operator=(const TAVark_v2&) = delete;
    virtual ~TAVark_v2() = default;

    /// The model's controller logic; none before the model is initialised.
    [[nodiscard]] virtual TAKontrolerVark_v2* GetControllerLogic() const = 0;
    /// The link to the controller is up. The model's one `IsConnected` answers for this
    /// face and for its model interface alike.
    [[nodiscard]] virtual bool IsConnected() = 0;
    /// The live-data request (command 1) of the main queue, which only the instruction
    /// packet queues; none while the model has not built it.
    [[nodiscard]] virtual std::shared_ptr<TVVTransmissionCombinedPacket_v2>
    GetQueuedLiveDataPacket() const = 0;
};
