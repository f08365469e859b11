/*
 * Turns a packet's sent, succeeded and failed events into flags that a waiting step can poll.
 */
#include "TAwaitedRequest.h"

#include "TVirtualVarkTransmissionPacket.h"

#include <utility>

TAwaitedRequest::TAwaitedRequest(std::shared_ptr<TVirtualVarkTransmissionPacket> packet)
    : packet_(std::move(packet)) {
    packet_->OnSent.Add(this, &TAwaitedRequest::OnSent);
    packet_->OnSucceeded.Add(this, &TAwaitedRequest::OnSucceeded);
    packet_->OnFailed.Add(this, &TAwaitedRequest::OnFailed);
}

TAwaitedRequest::~TAwaitedRequest() {
    // The packet is shared and may outlive this object, so its handlers must go before this object
    // does.
    packet_->OnSent.RemoveObject(this);
    packet_->OnSucceeded.RemoveObject(this);
    packet_->OnFailed.RemoveObject(this);
}

void TAwaitedRequest::OnSucceeded() {
    // An exchange already under way when the request was awaited carries older bytes.
    if (sent_) {
        succeeded_ = true;
    }
}
