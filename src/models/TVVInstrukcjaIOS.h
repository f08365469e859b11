#pragma once

#include "Clock.h"
#include "TVVTransmissionCombinedPacket_v2.h"

#include <memory>

class TAVark_v2;

/// The instruction packet of the generation-2 model (command 0x3B): a frame packet that
/// must reach the controller shortly after a fresh live-data answer. Each time it is due it
/// first has the model's live-data request of the main queue answered, then goes out itself
/// with its priority plus 10 (25), ahead of ordinary traffic and of retries. Dispatched
/// 200 ms or more after that answer it is not sent: the try counts as failed and the cycle
/// starts over with the live-data request while tries remain.
///
/// The model is borrowed; the packet takes its closures off the live-data request when it
/// is destroyed.
class TVVInstrukcjaIOS : public TVVTransmissionCombinedPacket_v2 {
public:
    static constexpr std::uint32_t kPriority = 15;
    /// A dispatch this long after the live-data answer or later is too late.
    static constexpr TMillis kWindowMs = 200;

    explicit TVVInstrukcjaIOS(TVirtualVarkTransmissionQueue* queue);
    ~TVVInstrukcjaIOS() override;

    /// Active: starts the cycle with the live-data request. Passive: a plain frame packet.
    void Enqueue() override;
    /// Sends within the window (or when passive); otherwise sends nothing and leaves the
    /// completion of this dispatch to count the failed try.
    void Send(TVirtualVarkCommPortSocket* channel) override;
    /// A late dispatch ends as a failed try without looking at the channel, whose answer
    /// belongs to an earlier exchange.
    void Complete(TVirtualVarkCommPortSocket* channel) override;
    /// Queues the model's live-data request and listens to its outcome; the packet itself
    /// is queued when the answer comes. Without a model or live-data request: false.
    [[nodiscard]] bool Retry() override;

    /// A good live-data answer: stamps it, checks the connection code and, still
    /// connected, queues this packet with its priority plus 10.
    virtual void OnLiveDataSucceeded();
    /// The live-data request failed (or the link dropped): this packet fails.
    virtual void OnLiveDataFailed();
    /// From now on the packet behaves as a plain frame packet.
    virtual void SetPassive();

    /// Set by the model before it builds the request.
    void SetModel(TAVark_v2* model) { model_ = model; }
    [[nodiscard]] bool IsActive() const { return active_; }

private:
    [[nodiscard]] bool IsWithinWindow() const;
    void Unsubscribe();

    // Monotonic time of the last good live-data answer; none before the first one.
    TMillis stamp_ = 0;
    bool stamped_ = false;
    bool active_ = true;
    TAVark_v2* model_ = nullptr;
    // The live-data request that carries our closures.
    std::weak_ptr<TVVTransmissionCombinedPacket_v2> liveData_;
    // The dispatch in progress came too late and sent nothing.
    bool late_ = false;
};
