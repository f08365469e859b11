#pragma once

#include "Clock.h"
#include "TVirtualVarkEvent.h"

#include <cstdint>
#include <memory>

class TVirtualVarkCommPort;
class TVirtualVarkCommPortSocket;
class TVirtualVarkTransmissionQueue;

/// The abstract request/answer exchange of a controller model. A packet puts itself into
/// its queue, loads a channel and starts the exchange when the queue dispatches it, and
/// judges the answer once the channel is idle. Outcomes are told only through the four
/// events, never through return values.
///
/// Packets are shared (`std::shared_ptr`): the queue keeps a share of every packet that
/// waits or was dispatched last.
class TVirtualVarkTransmissionPacket : public std::enable_shared_from_this<TVirtualVarkTransmissionPacket> {
public:
    TVirtualVarkTransmissionPacket() = default;
    TVirtualVarkTransmissionPacket(const TVirtualVarkTransmissionPacket&) = delete;
    TVirtualVarkTransmissionPacket& operator=(const TVirtualVarkTransmissionPacket&) = delete;
    /// Fires nothing.
    virtual ~TVirtualVarkTransmissionPacket() = default;

    /// Offers the packet to its queue with its priority; a refusal ends in the failed event.
    virtual void Enqueue() = 0;
    /// Loads the channel (may be none) with the request and the expected answer, starts the
    /// exchange and fires the sent event.
    virtual void Send(TVirtualVarkCommPortSocket* channel) = 0;
    /// Abandons the exchange in flight; fires the failed event.
    virtual void Abort() = 0;
    /// Called once the channel is no longer busy: takes the answer and ends in the
    /// succeeded event, the failed event, or a requeue.
    virtual void Complete(TVirtualVarkCommPortSocket* channel) = 0;
    [[nodiscard]] virtual bool HasSucceeded() const = 0;
    /// The longest the packet can take on this port, every try included, from its first
    /// send to its last outcome: what a blocking wait for it allows. 0 here.
    [[nodiscard]] virtual TMillis GetLongestDuration(const TVirtualVarkCommPort& port) const;

    /// When set, the queue appends the packet even when it is already the last entry.
    [[nodiscard]] bool GetKeepSeparate() const { return keepSeparate_; }
    void SetKeepSeparate(bool value) { keepSeparate_ = value; }
    /// When set, the write gate of a generation-2 queue lets the packet pass once without
    /// testing its parameters (and clears the flag); it also keeps the packet from merging.
    [[nodiscard]] bool GetSkipCheckOnce() const { return skipCheckOnce_; }
    void SetSkipCheckOnce(bool value) { skipCheckOnce_ = value; }

    /// The exchange failed for good, was aborted, refused by the queue or thrown out by
    /// its `ClearAll`.
    TVirtualVarkEvent OnFailed;
    /// An answer passed the check, or the queue reported the packet done without sending.
    TVirtualVarkEvent OnSucceeded;
    /// The request was handed to the channel.
    TVirtualVarkEvent OnSent;
    /// The packet put itself back into the queue for another try.
    TVirtualVarkEvent OnRequeued;

protected:
    /// Offers this packet to the queue and returns true when refused. A refusal is told by
    /// exactly one failed event: fired here unless the queue already fired it (a queue
    /// blocked in reject mode does). Derived packets implement `Enqueue` with it.
    [[nodiscard]] bool OfferTo(TVirtualVarkTransmissionQueue& queue, std::uint32_t priority);

private:
    bool keepSeparate_ = false;
    bool skipCheckOnce_ = false;
};
