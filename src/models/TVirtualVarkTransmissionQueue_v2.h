#pragma once

#include "TVirtualVarkEvent.h"
#include "TVirtualVarkTransmissionQueue.h"

#include <cstdint>
#include <memory>
#include <utility>

class TAVark_v2;

/// The transmission queue of the generation-2 model and of every later one: the queue of
/// the link with a write gate in `Accept`. Packets that write settings must pass the gate;
/// every such attempt is announced on `OnRefused`, and until the controller logic allows
/// writing (`SetRefuseResult`) those packets fail at dispatch, so their parameters return
/// to the bytes they had. While a firmware transfer runs, live-data requests (command 1)
/// are kept off the link.
class TVirtualVarkTransmissionQueue_v2 : public TVirtualVarkTransmissionQueue {
public:
    /// The owner (may be none) is borrowed; it gives the controller logic.
    explicit TVirtualVarkTransmissionQueue_v2(TAVark_v2* owner);
    ~TVirtualVarkTransmissionQueue_v2() override;

    /// The write gate. `OnRefused` fires whenever the gate applies, and the answer is the
    /// refuse result as it stands after the event, so a handler that allows writing lets
    /// this very packet through.
    [[nodiscard]] bool Accept(const std::shared_ptr<TVirtualVarkTransmissionPacket>& packet,
                              std::uint32_t priority) override;
    /// Opens the gate for the life of the queue.
    virtual void SetRefuseResult();
    /// The next packet dispatched, of any kind, passes through the gate.
    virtual void RefuseNext();

    [[nodiscard]] bool GetRefuseResult() const { return refuseResult_; }
    /// Whether the last packet failed because it had to carry parameters and held none
    /// (it never reached the line); the answer clears the mark.
    [[nodiscard]] bool TakeRefusedEmpty() { return std::exchange(refusedEmpty_, false); }

    /// Fired each time the gate applies, whatever it answers.
    TVirtualVarkEvent OnRefused;

private:
    [[nodiscard]] bool Gate();

    TAVark_v2* owner_;
    bool refuseResult_ = false;
    bool refuseNext_ = false;
    bool refusedEmpty_ = false;
};
