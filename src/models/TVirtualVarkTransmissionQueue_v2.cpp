/*
 * Decides at dispatch whether a packet may go out. Accept runs its tests in a fixed order and the
 * first that applies settles the answer: a forbidden empty packet, live data during a firmware
 * transfer, the parameter check, then a refusal armed by RefuseNext. Packets of other classes meet
 * only the last test.
 */
#include "TVirtualVarkTransmissionQueue_v2.h"

#include "TAKontrolerVark_v2.h"
#include "TAVark_v2.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVirtualVarkHardParameter.h"

#include <algorithm>

TVirtualVarkTransmissionQueue_v2::TVirtualVarkTransmissionQueue_v2(TAVark_v2* owner) : owner_(owner) {}

TVirtualVarkTransmissionQueue_v2::~TVirtualVarkTransmissionQueue_v2() = default;

void TVirtualVarkTransmissionQueue_v2::SetRefuseResult() {
    refuseResult_ = true;
}

void TVirtualVarkTransmissionQueue_v2::RefuseNext() {
    refuseNext_ = true;
}

// Despite its name, a refuse result of true lets the packet through.
bool TVirtualVarkTransmissionQueue_v2::Gate() {
    OnRefused.Fire();
    return refuseResult_;
}

bool TVirtualVarkTransmissionQueue_v2::Accept(const std::shared_ptr<TVirtualVarkTransmissionPacket>& packet,
                                              std::uint32_t /*priority*/) {
    auto* frame = dynamic_cast<TVVTransmissionCombinedPacket_v2*>(packet.get());
    // Cleared on every call, so the mark describes the latest packet only.
    refusedEmpty_ = false;
    if (frame != nullptr && frame->IsRefusedWhileEmpty() && frame->GetParams().empty()) {
        // Not a question for the write gate: there is nothing to allow.
        refusedEmpty_ = true;
        return false;
    }
    if (frame != nullptr) {
        TAKontrolerVark_v2* logic = owner_ != nullptr ? owner_->GetControllerLogic() : nullptr;
        if (logic != nullptr && logic->IsFirmwareUpdateRunning() && frame->GetCommandByte() == 1) {
            return false;
        }
        // The skip is used up here and bypasses only the parameter check; an armed refusal below
        // still applies.
        if (frame->GetSkipCheckOnce()) {
            frame->SetSkipCheckOnce(false);
        } else if (frame->GetParamCheckFlag()) {
            const auto params = frame->GetParams();
            // A packet whose parameters are all disabled for this controller writes
            // nothing that matters and is not gated.
            const bool writesSomething =
                params.empty() || std::any_of(params.begin(), params.end(), [](const auto* parameter) {
                    return parameter != nullptr && parameter->IsAvailable();
                });
            if (writesSomething) {
                return Gate();
            }
        }
    }
    if (refuseNext_) {
        // Disarmed before the event fires, so a handler that calls RefuseNext arms the following
        // packet.
        refuseNext_ = false;
        return Gate();
    }
    return true;
}
