/*
 * Turns the outcome of one shared packet into a command's busy state and events. Execute marks the
 * command busy and enqueues the packet; the packet's own events then reach the two private
 * handlers, which end the busy state and fire OnDone or OnFailed.
 */
#include "TVVCmd_templateSimple.h"

#include "TVVTransmissionCombinedPacket.h"

#include <utility>

TVVCmd_templateSimple::TVVCmd_templateSimple(std::shared_ptr<TVVTransmissionCombinedPacket> packet)
    : packet_(std::move(packet)) {
    if (packet_) {
        packet_->OnFailed.Add(this, &TVVCmd_templateSimple::OnPacketFailed);
        packet_->OnSucceeded.Add(this, &TVVCmd_templateSimple::OnPacketSucceeded);
    }
}

TVVCmd_templateSimple::~TVVCmd_templateSimple() {
    if (packet_) {
        packet_->OnFailed.Remove(this, &TVVCmd_templateSimple::OnPacketFailed);
        packet_->OnSucceeded.Remove(this, &TVVCmd_templateSimple::OnPacketSucceeded);
    }
}

void TVVCmd_templateSimple::BeginCycle() {}

void TVVCmd_templateSimple::AttachController(TAVirtualVark* /*controller*/) {}

void TVVCmd_templateSimple::DecodeBytes() {}

void TVVCmd_templateSimple::EncodeValues() {}

std::string TVVCmd_templateSimple::GetClassName() const {
    return "TVVCmd_templateSimple";
}

void TVVCmd_templateSimple::SaveToStream(TSerializacjaDanych& /*stream*/) const {}

void TVVCmd_templateSimple::LoadFromStream(TSerializacjaDanych& /*stream*/) {}

void TVVCmd_templateSimple::Execute() {
    // Set before Enqueue, because a refusal calls OnPacketFailed inside that call; set afterwards,
    // it would leave a failed command busy.
    busy_ = true;
    if (!packet_) {
        OnPacketFailed();
        return;
    }
    packet_->Enqueue();
}

bool TVVCmd_templateSimple::IsBusy() const {
    return busy_;
}

void TVVCmd_templateSimple::OnPacketSucceeded() {
    // Cleared before firing, so a listener already sees the command idle.
    busy_ = false;
    OnDone.Fire();
}

void TVVCmd_templateSimple::OnPacketFailed() {
    busy_ = false;
    OnFailed.Fire();
}
