/*
 * Reduces the queue's four offer outcomes to accepted or refused, firing the failed event just for
 * the refusal that the queue leaves unreported.
 */
#include "TVirtualVarkTransmissionPacket.h"

#include "TVirtualVarkTransmissionQueue.h"

bool TVirtualVarkTransmissionPacket::OfferTo(TVirtualVarkTransmissionQueue& queue, std::uint32_t priority) {
    // A `std::shared_ptr` must already own the packet, otherwise `shared_from_this` throws.
    switch (queue.Offer(shared_from_this(), priority)) {
    case TVirtualVarkTransmissionQueue::TOfferResult::Queued:
    case TVirtualVarkTransmissionQueue::TOfferResult::Acknowledged:
        return false;
    case TVirtualVarkTransmissionQueue::TOfferResult::Rejected:
        return true;
    case TVirtualVarkTransmissionQueue::TOfferResult::Refused:
        break;
    }
    OnFailed.Fire();
    return true;
}

TMillis TVirtualVarkTransmissionPacket::GetLongestDuration(const TVirtualVarkCommPort& /*port*/) const {
    return 0;
}
