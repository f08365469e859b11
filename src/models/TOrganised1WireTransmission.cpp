/*
 * Runs a list of requests and pauses as a chain of events: RunNextStep hooks itself to one step,
 * starts it and returns, and that step's completion calls it again. Steps are added first,
 * WrapInSession then frames them, and Start sets the chain off. While a step is in progress
 * stepIndex_ is one ahead of it, so the step to unhook is stepIndex_ - 1.
 */
#include "TOrganised1WireTransmission.h"

#include "TVVAdapterOBDPacket.h"
#include "TVVAdapterOBDPacketPobierzUsterki.h"
#include "TVark_v4.h"
#include "TVirtualVarkTransmissionPacket.h"

#include <utility>

TOrganised1WireTransmission::TOrganised1WireTransmission(TVark_v4* owner) : owner_(owner) {
    pause_.SetInterval(kPauseSeconds);
}

TOrganised1WireTransmission::~TOrganised1WireTransmission() {
    // A run that is cut short leaves no handler behind on its current step.
    if (running_ && stepIndex_ > 0) {
        Detach(static_cast<std::size_t>(stepIndex_ - 1));
    }
}

bool TOrganised1WireTransmission::Clear() {
    if (running_) {
        return false;
    }
    stepIndex_ = -1;
    steps_.clear();
    return true;
}

bool TOrganised1WireTransmission::AddPacket(std::shared_ptr<TVirtualVarkTransmissionPacket> packet) {
    // A null request is refused because a null entry in the list means a pause.
    if (running_ || !packet) {
        return false;
    }
    steps_.push_back(std::move(packet));
    return true;
}

bool TOrganised1WireTransmission::AddPause() {
    if (running_) {
        return false;
    }
    steps_.push_back(nullptr);
    return true;
}

bool TOrganised1WireTransmission::WrapInSession() {
    if (running_) {
        return false;
    }
    stepIndex_ = 0;
    guardedSteps_ = kGuardedStepsOfASession;
    const std::shared_ptr<TVirtualVarkTransmissionPacket> wakeUp =
        wakeUp_ ? wakeUp_ : std::shared_ptr<TVirtualVarkTransmissionPacket>(owner_->GetWakeUpPacket());
    // One wake-up object fills steps 1 and 2; two steps of the caller's become six when the close
    // is added.
    steps_.insert(steps_.begin(), {owner_->GetSessionOpenPacket(), wakeUp, wakeUp});
    if (closeAtEnd_) {
        steps_.push_back(owner_->GetSessionClosePacket());
    }
    return true;
}

void TOrganised1WireTransmission::Start() {
    if (running_) {
        return;
    }
    running_ = true;
    stepIndex_ = 0;
    RunNextStep();
}

void TOrganised1WireTransmission::Poll() {
    pause_.Poll();
}

std::shared_ptr<TVirtualVarkTransmissionPacket>
TOrganised1WireTransmission::GetStep(std::size_t index) const {
    return index < steps_.size() ? steps_[index] : nullptr;
}

void TOrganised1WireTransmission::Detach(std::size_t index) {
    if (index >= steps_.size()) {
        return;
    }
    if (const auto& step = steps_[index]) {
        step->OnSucceeded.Remove(this, &TOrganised1WireTransmission::RunNextStep);
        step->OnFailed.Remove(this, &TOrganised1WireTransmission::RunNextStep);
    } else {
        pause_.OnElapsed.Remove(this, &TOrganised1WireTransmission::RunNextStep);
        pause_.Stop();
    }
}

void TOrganised1WireTransmission::End(bool succeeded) {
    // The state is settled before the events fire, so a handler reads the new outcome and may
    // change the list or start again.
    succeeded_ = succeeded;
    running_ = false;
    OnFinished.Fire();
    if (succeeded) {
        OnSucceeded.Fire();
    } else {
        OnFailed.Fire();
    }
}

void TOrganised1WireTransmission::RunNextStep() {
    if (!running_) {
        return;
    }
    const auto count = static_cast<int>(steps_.size());
    if (stepIndex_ > 0) {
        const int previous = stepIndex_ - 1;
        const std::shared_ptr<TVirtualVarkTransmissionPacket> step =
            steps_[static_cast<std::size_t>(previous)];
        // Unhooking comes before the next hook-up because both wake-up steps share one packet;
        // done later, it would strip the handler the second one needs.
        Detach(static_cast<std::size_t>(previous));
        if (step && !step->HasSucceeded() && previous < guardedSteps_ && previous != count - 1) {
            // The close is queued without a handler, so the run ends without waiting for its
            // result.
            owner_->GetSessionClosePacket()->Enqueue();
            End(false);
            return;
        }
        // In a six-step run the index is 6 once the close has finished, whatever its outcome.
        if (stepIndex_ == count) {
            End(true);
            return;
        }
    }
    if (stepIndex_ >= count) {
        // Nothing to run: an empty list completes at once.
        End(true);
        return;
    }
    const std::shared_ptr<TVirtualVarkTransmissionPacket> step = steps_[static_cast<std::size_t>(stepIndex_)];
    // The index moves first: a refusal inside Enqueue comes back here as this step's failure.
    ++stepIndex_;
    if (step) {
        // Hooked before Enqueue, since a refusal can be reported before Enqueue returns; a later
        // hook would miss it and leave the run going.
        step->OnSucceeded.Add(this, &TOrganised1WireTransmission::RunNextStep);
        step->OnFailed.Add(this, &TOrganised1WireTransmission::RunNextStep);
        step->Enqueue();
    } else {
        pause_.OnElapsed.Add(this, &TOrganised1WireTransmission::RunNextStep);
        pause_.Restart();
    }
}
