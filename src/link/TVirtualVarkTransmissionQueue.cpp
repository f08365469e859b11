#include "TVirtualVarkTransmissionQueue.h"

#include "ProgramActivity.h"
#include "TScopeGuard.h"
#include "TVirtualVarkCommPortSocket.h"
#include "TVirtualVarkTransmissionPacket.h"

#include <algorithm>
#include <utility>

TVirtualVarkTransmissionQueue::TVirtualVarkTransmissionQueue() {
    waiting_.reserve(kMaxWaiting);
}

TVirtualVarkTransmissionQueue::~TVirtualVarkTransmissionQueue() {
    // Packets may outlive the queue; they must not call into it afterwards.
    for (const auto& weak : mirrored_) {
        if (const auto packet = weak.lock()) {
            packet->OnFailed.Remove(this, &TVirtualVarkTransmissionQueue::MirrorFailed);
            packet->OnSucceeded.Remove(this, &TVirtualVarkTransmissionQueue::MirrorSucceeded);
            packet->OnRequeued.Remove(this, &TVirtualVarkTransmissionQueue::MirrorRequeued);
        }
    }
}

bool TVirtualVarkTransmissionQueue::Accept(const std::shared_ptr<TVirtualVarkTransmissionPacket>& /*packet*/,
                                           std::uint32_t /*priority*/) {
    return true;
}

void TVirtualVarkTransmissionQueue::SetSocket(TVirtualVarkCommPortSocket* channel) {
    rows_.assign(1, TChannelRow{channel, false, nullptr});
}

void TVirtualVarkTransmissionQueue::SetSockets(const std::vector<TVirtualVarkCommPortSocket*>& channels) {
    rows_.clear();
    for (TVirtualVarkCommPortSocket* channel : channels) {
        rows_.push_back(TChannelRow{channel, false, nullptr});
    }
}

bool TVirtualVarkTransmissionQueue::Enqueue(const std::shared_ptr<TVirtualVarkTransmissionPacket>& packet,
                                            std::uint32_t priority) {
    const TOfferResult result = Offer(packet, priority);
    return result == TOfferResult::Refused || result == TOfferResult::Rejected;
}

TVirtualVarkTransmissionQueue::TOfferResult
TVirtualVarkTransmissionQueue::Offer(const std::shared_ptr<TVirtualVarkTransmissionPacket>& packet,
                                     std::uint32_t priority) {
    if (!packet) {
        return TOfferResult::Refused;
    }
    // A retry continues an exchange that began before the block: confirming it would
    // report a failed exchange as done, so it waits like the packets already waiting.
    const bool retry = packet.get() == completing_;
    if (blocked_ && !(acknowledge_ && retry)) {
        if (acknowledge_) {
            NoteLinkNews();
            packet->OnSucceeded.Fire();
            return TOfferResult::Acknowledged;
        }
        NoteLinkNews();
        packet->OnFailed.Fire();
        return TOfferResult::Rejected;
    }
    if (waiting_.size() >= kMaxWaiting) {
        return TOfferResult::Refused;
    }
    if (!packet->GetKeepSeparate() && !packet->GetSkipCheckOnce() && !waiting_.empty() &&
        waiting_.back().packet == packet) {
        waiting_.back().priority = std::max(waiting_.back().priority, priority);
        return TOfferResult::Queued;
    }
    waiting_.push_back(TEntry{packet, priority});
    return TOfferResult::Queued;
}

bool TVirtualVarkTransmissionQueue::Contains(const TVirtualVarkTransmissionPacket* packet) const {
    return std::any_of(waiting_.begin(), waiting_.end(),
                       [packet](const TEntry& entry) { return entry.packet.get() == packet; });
}

bool TVirtualVarkTransmissionQueue::IsWaitingToGo(const TVirtualVarkTransmissionPacket* packet) const {
    return Contains(packet) || std::any_of(rows_.begin(), rows_.end(), [packet](const TChannelRow& row) {
               return row.busy && row.current.get() == packet && row.channel != nullptr &&
                      row.channel->IsSendPending();
           });
}

void TVirtualVarkTransmissionQueue::BlockAndReject() {
    blocked_ = true;
    acknowledge_ = false;
}

void TVirtualVarkTransmissionQueue::BlockAndAcknowledge() {
    blocked_ = true;
    acknowledge_ = true;
}

void TVirtualVarkTransmissionQueue::Unblock() {
    blocked_ = false;
}

bool TVirtualVarkTransmissionQueue::HasPendingPackets() const {
    return !waiting_.empty() ||
           std::any_of(rows_.begin(), rows_.end(), [](const TChannelRow& row) { return row.busy; });
}

bool TVirtualVarkTransmissionQueue::IsListEmpty() const {
    return waiting_.empty();
}

bool TVirtualVarkTransmissionQueue::IsBusy() {
    if (!waiting_.empty() && !blocked_) {
        return true;
    }
    if (rows_.empty()) {
        // Without channels nothing can be in flight.
        return false;
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        TVirtualVarkCommPortSocket* channel = rows_[i].channel;
        if (channel == nullptr) {
            return false;
        }
        if (channel->Poll()) {
            continue;
        }
        if (i >= rows_.size() || !rows_[i].busy) {
            return false;
        }
    }
    return true;
}

std::shared_ptr<TVirtualVarkTransmissionPacket> TVirtualVarkTransmissionQueue::GetCurrentPacket() const {
    return rows_.size() == 1 ? rows_.front().current : nullptr;
}

void TVirtualVarkTransmissionQueue::Process() {
    if (processing_) {
        return;
    }
    // Handlers called from here may change the channel rows: every row is looked up again
    // by index after a call that can fire events.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // A blocked queue sends nothing: its waiting packets stay waiting until Unblock.
        if (!rows_[i].busy && !waiting_.empty() && !blocked_) {
            Dispatch(i);
            if (i >= rows_.size()) {
                return;
            }
        }
        TChannelRow& row = rows_[i];
        if (row.busy && row.channel != nullptr && !row.channel->IsBusy()) {
            row.busy = false;
            const std::shared_ptr<TVirtualVarkTransmissionPacket> packet = row.current;
            TVirtualVarkCommPortSocket* channel = row.channel;
            const auto completing =
                SetForScope<const TVirtualVarkTransmissionPacket*>(completing_, packet.get());
            NoteLinkNews();
            packet->Complete(channel);
            // One completion per call; later channels wait for the next one.
            return;
        }
    }
}

void TVirtualVarkTransmissionQueue::Dispatch(std::size_t i) {
    TVirtualVarkCommPortSocket* const channel = rows_[i].channel;
    if (channel != nullptr) {
        // The channel is asked first: a packet taken only to be put back would pass the
        // gate (and fire its event) again on every call while another client holds the
        // line.
        bool channelBusy = false;
        {
            // The step may show an error box whose event loop runs our tick again.
            const auto processing = SetForScope(processing_, true);
            channelBusy = channel->Poll();
        }
        if (channelBusy || i >= rows_.size() || rows_[i].channel != channel || rows_[i].busy ||
            waiting_.empty() || blocked_) {
            return;
        }
    }
    // The highest priority wins, the earliest among equals.
    std::size_t best = 0;
    for (std::size_t k = 1; k < waiting_.size(); ++k) {
        if (waiting_[k].priority > waiting_[best].priority) {
            best = k;
        }
    }
    TEntry entry = std::move(waiting_[best]);
    waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(best));

    bool accepted = false;
    {
        const auto processing = SetForScope(processing_, true);
        accepted = Accept(entry.packet, entry.priority);
    }
    if (i >= rows_.size()) {
        PutBack(best, std::move(entry));
        return;
    }
    const std::shared_ptr<TVirtualVarkTransmissionPacket> packet = entry.packet;
    if (!accepted) {
        rows_[i].current = packet;
        NoteLinkNews();
        packet->OnFailed.Fire();
        return;
    }
    if (blocked_ || rows_[i].channel != channel) {
        // Blocked by a handler of Accept, or the channel changed under it: the packet was
        // waiting before, so it waits on.
        PutBack(best, std::move(entry));
        return;
    }
    if (channel == nullptr) {
        // No link to send on: the packet is reported done, unsent.
        rows_[i].current = packet;
        NoteLinkNews();
        packet->OnSucceeded.Fire();
        return;
    }
    rows_[i].busy = true;
    rows_[i].current = packet;
    AttachMirrors(packet);
    packet->Send(channel);
}

void TVirtualVarkTransmissionQueue::PutBack(std::size_t index, TEntry entry) {
    const std::size_t at = std::min(index, waiting_.size());
    waiting_.insert(waiting_.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
}

void TVirtualVarkTransmissionQueue::AttachMirrors(
    const std::shared_ptr<TVirtualVarkTransmissionPacket>& packet) {
    // Adding a closure that is already there changes nothing.
    packet->OnFailed.Add(this, &TVirtualVarkTransmissionQueue::MirrorFailed);
    packet->OnSucceeded.Add(this, &TVirtualVarkTransmissionQueue::MirrorSucceeded);
    packet->OnRequeued.Add(this, &TVirtualVarkTransmissionQueue::MirrorRequeued);
    std::erase_if(mirrored_, [](const auto& weak) { return weak.expired(); });
    const bool known = std::any_of(mirrored_.begin(), mirrored_.end(),
                                   [&packet](const auto& weak) { return weak.lock() == packet; });
    if (!known) {
        mirrored_.push_back(packet);
    }
}

void TVirtualVarkTransmissionQueue::ClearAll() {
    OnPacketFailed.Disable();
    OnPacketSucceeded.Disable();
    const TScopeGuard enableAgain([this] {
        OnPacketFailed.Enable();
        OnPacketSucceeded.Enable();
    });

    // Taken out first: a packet that a handler offers meanwhile is a new offer and stays.
    std::vector<TEntry> dropped;
    dropped.swap(waiting_);
    waiting_.reserve(kMaxWaiting);
    for (const TEntry& entry : dropped) {
        NoteLinkNews();
        entry.packet->OnFailed.Fire();
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].channel != nullptr) {
            rows_[i].channel->Cancel();
        }
        if (rows_[i].busy) {
            const std::shared_ptr<TVirtualVarkTransmissionPacket> packet = std::move(rows_[i].current);
            rows_[i].current = nullptr;
            rows_[i].busy = false;
            packet->Abort();
        }
    }
}

TMillis TVirtualVarkTransmissionQueue::GetLongestWait(const TVirtualVarkCommPort& port) const {
    TMillis total = 0;
    for (const TEntry& entry : waiting_) {
        total += entry.packet->GetLongestDuration(port);
    }
    for (const TChannelRow& row : rows_) {
        if (row.busy && row.current) {
            total += row.current->GetLongestDuration(port);
        }
    }
    return total;
}

bool TVirtualVarkTransmissionQueue::CanDispatch() const {
    if (blocked_ || waiting_.empty()) {
        return false;
    }
    return std::any_of(rows_.begin(), rows_.end(), [](const TChannelRow& row) {
        return !row.busy && (row.channel == nullptr || !row.channel->IsBusy());
    });
}
