#include "TVVInstrukcjaIOS.h"

#include "TAKontrolerVark_v2.h"
#include "TAVark_v2.h"
#include "TVirtualVarkTransmissionQueue.h"

TVVInstrukcjaIOS::TVVInstrukcjaIOS(TVirtualVarkTransmissionQueue* queue)
    : TVVTransmissionCombinedPacket_v2(queue, kPriority, false) {}

TVVInstrukcjaIOS::~TVVInstrukcjaIOS() {
    Unsubscribe();
}

void TVVInstrukcjaIOS::Unsubscribe() {
    if (const auto liveData = liveData_.lock()) {
        liveData->OnSucceeded.Remove(this, &TVVInstrukcjaIOS::OnLiveDataSucceeded);
        liveData->OnFailed.Remove(this, &TVVInstrukcjaIOS::OnLiveDataFailed);
    }
    liveData_.reset();
}

void TVVInstrukcjaIOS::SetPassive() {
    active_ = false;
}

void TVVInstrukcjaIOS::Enqueue() {
    if (!active_) {
        TVVTransmissionCombinedPacket_v2::Enqueue();
        return;
    }
    SetAborted(false);
    if (!Retry()) {
        // Nothing can ever send it: its parameters must not wait for an outcome for ever.
        OnFailed.Fire();
    }
}

bool TVVInstrukcjaIOS::Retry() {
    const auto liveData = model_ != nullptr ? model_->GetQueuedLiveDataPacket() : nullptr;
    if (!liveData) {
        return false;
    }
    if (liveData_.lock() != liveData) {
        Unsubscribe();
        liveData_ = liveData;
    }
    // Listen before offering: a blocked queue tells the outcome during the offer, and an
    // instruction that missed it would keep its parameters pending for ever. Adding a
    // closure that is already there changes nothing.
    liveData->OnSucceeded.Add(this, &TVVInstrukcjaIOS::OnLiveDataSucceeded);
    liveData->OnFailed.Add(this, &TVVInstrukcjaIOS::OnLiveDataFailed);
    liveData->Enqueue();
    return true;
}

void TVVInstrukcjaIOS::OnLiveDataSucceeded() {
    stamp_ = NowMs();
    stamped_ = true;
    if (model_ != nullptr) {
        if (TAKontrolerVark_v2* logic = model_->GetControllerLogic()) {
            logic->CheckConnectionCode();
        }
    }
    if (model_ == nullptr || !model_->IsConnected()) {
        OnLiveDataFailed();
        return;
    }
    Unsubscribe();
    TVirtualVarkTransmissionQueue* queue = GetQueue();
    if (queue == nullptr) {
        OnLiveDataFailed();
        return;
    }
    // A queue blocked in either mode has told the outcome itself; a full queue ends the
    // cycle without one.
    if (queue->Offer(shared_from_this(), GetPriority() + 10) ==
        TVirtualVarkTransmissionQueue::TOfferResult::Queued) {
        OnRequeued.Fire();
    }
}

void TVVInstrukcjaIOS::OnLiveDataFailed() {
    SetTries(0);
    OnFailed.Fire();
}

bool TVVInstrukcjaIOS::IsWithinWindow() const {
    if (!stamped_) {
        return false;
    }
    // Unsigned difference: right across a wrap of the counter, and a stamp that lies
    // ahead of the clock counts as long past.
    const auto elapsed = static_cast<std::uint64_t>(NowMs()) - static_cast<std::uint64_t>(stamp_);
    return elapsed < static_cast<std::uint64_t>(kWindowMs);
}

void TVVInstrukcjaIOS::Send(TVirtualVarkCommPortSocket* channel) {
    if (!active_ || IsWithinWindow()) {
        late_ = false;
        TVVTransmissionCombinedPacket_v2::Send(channel);
        return;
    }
    SetTries(GetTries() + 1);
    late_ = true;
    if (channel == nullptr) {
        // No channel, so no queue completion will follow this dispatch.
        Complete(channel);
    }
}

void TVVInstrukcjaIOS::Complete(TVirtualVarkCommPortSocket* channel) {
    if (!late_) {
        TVVTransmissionCombinedPacket_v2::Complete(channel);
        return;
    }
    late_ = false;
    if (IsAborted()) {
        TVVTransmissionCombinedPacket_v2::Complete(channel);
        return;
    }
    EndBadExchange();
}
