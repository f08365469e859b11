#pragma once

#include "Clock.h"
#include "TVirtualVarkEvent.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TVirtualVarkCommPort;
class TVirtualVarkCommPortSocket;
class TVirtualVarkTransmissionPacket;

/// The priority list of request packets of one model. On every processing tick `Process`
/// hands the most urgent waiting packet to each free channel and, once a channel has
/// finished, lets its packet judge the answer. Larger priorities go first, equal ones in
/// order of arrival.
///
/// The queue keeps a share of the packets that wait and of the one last dispatched on each
/// channel; channels are not owned.
class TVirtualVarkTransmissionQueue {
public:
    /// How an offer ended. `Enqueue` reports the first two as accepted and the last two as
    /// refused.
    enum class TOfferResult {
        Queued,       ///< waits in the list (or raised the priority of its last entry)
        Acknowledged, ///< blocked in acknowledge mode: the succeeded event has fired
        Refused,      ///< the list is full: no event has fired
        Rejected,     ///< blocked in reject mode: the failed event has fired
    };

    static constexpr std::size_t kMaxWaiting = 250;

    TVirtualVarkTransmissionQueue();
    TVirtualVarkTransmissionQueue(const TVirtualVarkTransmissionQueue&) = delete;
    TVirtualVarkTransmissionQueue& operator=(const TVirtualVarkTransmissionQueue&) = delete;
    /// Fires nothing.
    virtual ~TVirtualVarkTransmissionQueue();

    /// Decides whether a packet taken from the list may go out; true here.
    [[nodiscard]] virtual bool Accept(const std::shared_ptr<TVirtualVarkTransmissionPacket>& packet,
                                      std::uint32_t priority);
    /// Fails every waiting packet, cancels the channels and aborts the packets in flight,
    /// without passing these failures on through the queue's own events.
    virtual void ClearAll();
    /// Offers are refused with the packet's failed event until `Unblock`.
    virtual void BlockAndReject();
    /// Offers are confirmed with the packet's succeeded event, without traffic, until
    /// `Unblock`.
    virtual void BlockAndAcknowledge();
    virtual void Unblock();
    /// Hands the most urgent waiting packet to each free channel, then completes at most
    /// one packet whose channel has finished. A blocked queue sends nothing.
    virtual void Process();
    /// A packet waits or a channel has a packet in flight.
    [[nodiscard]] virtual bool HasPendingPackets() const;
    [[nodiscard]] virtual bool IsListEmpty() const;
    /// True while packets wait or every channel is occupied. Polls the channels, so asking
    /// also moves bytes on the port. While blocked, waiting packets do not count: they
    /// cannot go before `Unblock`, and a wait for them would never end.
    [[nodiscard]] virtual bool IsBusy();
    [[nodiscard]] bool IsBlocked() const { return blocked_; }
    /// The next `Process` would hand a waiting packet to a free channel: a blocking wait
    /// must run it rather than sleep.
    [[nodiscard]] bool CanDispatch() const;
    /// The longest the packets waiting and in flight now can take on this port, one after
    /// the other.
    [[nodiscard]] TMillis GetLongestWait(const TVirtualVarkCommPort& port) const;
    /// The packet last dispatched on the only channel; none unless there is exactly one.
    [[nodiscard]] virtual std::shared_ptr<TVirtualVarkTransmissionPacket> GetCurrentPacket() const;
    [[nodiscard]] virtual bool Contains(const TVirtualVarkTransmissionPacket* packet) const;
    /// The packet waits in the list, or a channel holds it and has not written it yet.
    [[nodiscard]] bool IsWaitingToGo(const TVirtualVarkTransmissionPacket* packet) const;

    /// The queue then serves exactly this channel (may be none). A packet in flight on the
    /// previous channel is neither aborted nor completed.
    void SetSocket(TVirtualVarkCommPortSocket* channel);
    /// The queue then serves these channels, in this order.
    void SetSockets(const std::vector<TVirtualVarkCommPortSocket*>& channels);
    /// Offers a packet; returns true when refused. Blocked in reject mode the packet's
    /// failed event fires here; blocked in acknowledge mode its succeeded event fires and
    /// the offer counts as accepted; with 250 waiting it is refused without an event. A
    /// packet that is already the last entry only has that entry's priority raised.
    [[nodiscard]] bool Enqueue(const std::shared_ptr<TVirtualVarkTransmissionPacket>& packet,
                               std::uint32_t priority);
    /// `Enqueue` with the reason of the outcome, so that a packet can tell whether its
    /// refusal has already been reported.
    [[nodiscard]] TOfferResult Offer(const std::shared_ptr<TVirtualVarkTransmissionPacket>& packet,
                                     std::uint32_t priority);

    /// Mirror the failed, succeeded and requeued events of every packet dispatched here.
    TVirtualVarkEvent OnPacketFailed;
    TVirtualVarkEvent OnPacketSucceeded;
    TVirtualVarkEvent OnPacketRequeued;

private:
    struct TEntry {
        std::shared_ptr<TVirtualVarkTransmissionPacket> packet;
        std::uint32_t priority = 0;
    };
    struct TChannelRow {
        TVirtualVarkCommPortSocket* channel = nullptr;
        bool busy = false;
        std::shared_ptr<TVirtualVarkTransmissionPacket> current;
    };

    /// Takes the most urgent waiting packet for the free channel of row i.
    void Dispatch(std::size_t i);
    /// Returns a packet that was taken but not sent to its place in the list.
    void PutBack(std::size_t index, TEntry entry);
    void AttachMirrors(const std::shared_ptr<TVirtualVarkTransmissionPacket>& packet);
    void MirrorFailed() { OnPacketFailed.Fire(); }
    void MirrorSucceeded() { OnPacketSucceeded.Fire(); }
    void MirrorRequeued() { OnPacketRequeued.Fire(); }

    bool blocked_ = false;
    bool acknowledge_ = false;
    std::vector<TEntry> waiting_;
    std::vector<TChannelRow> rows_;
    bool processing_ = false;
    // The packet whose Complete runs now: its offer is a retry of an earlier exchange.
    const TVirtualVarkTransmissionPacket* completing_ = nullptr;
    // Packets that carry our mirror closures, so that they can be taken off when we go.
    std::vector<std::weak_ptr<TVirtualVarkTransmissionPacket>> mirrored_;
};
