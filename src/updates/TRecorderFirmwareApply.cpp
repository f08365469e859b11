/*
 * Drives a firmware update from writing the image to confirming the version the recorder reports
 * afterwards. Apply remembers two bytes of the image, sends the command and starts the countdown;
 * Poll then moves the state by the clock, and CheckReturn compares the reported version with the
 * remembered bytes. No timer runs here, so time limits take effect only when a caller asks for the
 * state or reports a refresh.
 */
#include "TRecorderFirmwareApply.h"

#include "TRecorderLink.h"
#include "TSerializacjaDanych.h"
#include "Translate.h"

#include <algorithm>
#include <vector>

namespace {

// The version byte and the build follow the tag's name and the format byte.
constexpr std::size_t kVersionOffset = 32;
constexpr std::size_t kBuildOffset = 33;

} // namespace

TRecorderFirmwareApply::TRecorderFirmwareApply(std::shared_ptr<TRecorderLink> link) : link_(std::move(link)) {
    countdown_.SetInterval(kCountdownSeconds);
}

bool TRecorderFirmwareApply::Apply(const std::shared_ptr<TSerializacjaDanych>& image) {
    if (folderMode_ || !link_->IsPresent() || link_->GetRecorderRoot().empty()) {
        Fail(Translate("RejUpd_FailNoRecorder"));
        return false;
    }
    // Bytes 32 and 33 are read further down, so an image needs at least 34 bytes.
    if (!image || image->GetSize() <= static_cast<int>(kBuildOffset)) {
        Fail(Translate("RejUpd_FailImage"));
        return false;
    }
    OnWriting.Fire(this);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(image->GetSize()));
    image->SetPosition(0);
    image->ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
    // Rewound again because the stream is shared with the caller and was read to its end.
    image->SetPosition(0);
    std::string reason;
    if (!link_->WriteFirmwareImage(bytes, reason)) {
        Fail(Translate("RejUpd_FailWrite") + " (" + reason + ")");
        return false;
    }
    expectedFirst_ = bytes[kVersionOffset];
    expectedSecond_ = bytes[kBuildOffset];
    link_->SetNoReply();
    if (!link_->SendCommand(TRecorderLink::kApplyFirmware)) {
        Fail(Translate("RejUpd_FailCommand"));
        return false;
    }
    error_.clear();
    link_->DropPresence();
    state_ = TState::Counting;
    countdown_.Restart();
    OnStarted.Fire(this);
    return true;
}

void TRecorderFirmwareApply::Fail(const std::string& reason) {
    state_ = TState::Failed;
    error_ = reason;
}

void TRecorderFirmwareApply::Poll() {
    if (state_ == TState::Counting && !countdown_.IsRunning()) {
        state_ = TState::Verifying;
        // The time limit runs from the poll that notices the end of the countdown, not from the
        // end itself.
        deadline_ = NowMs() + kReturnMs;
        // Stored in advance as the reason to give if the deadline passes; CheckReturn replaces it
        // when a refresh brings no version.
        error_ = Translate("RejUpd_FailNotBack");
        // A recorder seen during the countdown is asked for its version again.
        link_->SetRefreshNeeded(true);
    }
    if (state_ == TState::Verifying && NowMs() > deadline_) {
        Fail(error_);
    }
}

void TRecorderFirmwareApply::CheckReturn(bool versionRead) {
    // Polling first means a version that arrives after the deadline no longer counts.
    Poll();
    if (state_ != TState::Verifying) {
        return;
    }
    if (!versionRead) {
        // Still starting: asked again at the next tick, until the time is up.
        error_ = Translate("RejUpd_FailNoVersion");
        link_->SetRefreshNeeded(true);
        return;
    }
    if (link_->GetFirmwareFirst() == expectedFirst_ && link_->GetFirmwareSecond() == expectedSecond_) {
        state_ = TState::Succeeded;
        error_.clear();
        return;
    }
    // A different version fails at once, without waiting for the deadline.
    Fail(Translate("RejUpd_FailVersion") + " " +
         TRecorderLink::FirmwareVersionText(link_->GetFirmwareFirst(), link_->GetFirmwareSecond()));
}

bool TRecorderFirmwareApply::IsPending() {
    return state_ == TState::Counting && countdown_.IsRunning();
}

int TRecorderFirmwareApply::GetProgress() {
    if (!IsPending()) {
        return state_ == TState::Idle ? 0 : 100;
    }
    // Halfway, at 5 of 10 seconds, 0.5 * 99 + 1 = 50.5 is cut to 50.
    const double share = countdown_.GetElapsedSeconds() / kCountdownSeconds;
    return std::clamp(static_cast<int>(share * 99 + 1), 1, 100);
}

TRecorderFirmwareApply::TState TRecorderFirmwareApply::GetState() {
    Poll();
    return state_;
}
