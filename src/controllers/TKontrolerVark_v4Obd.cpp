// The OBD diagnostics of a generation-4 controller, read through the adapter behind it: the
// stored and pending trouble codes (a wrapped run of the OBD sequencer) and the freeze frames
// (a chain of requests, each sent from the handler of the answer before it).

#include "TKontrolerVark_v4.h"

#include "TOBD_PID.h"
#include "TVVAdapterOBDPacket.h"
#include "TVVAdapterOBDPacketPobierzRamkeZamrozona.h"
#include "TVVAdapterOBDPacketPobierzUsterki.h"
#include "TVark_v4.h"
#include "TVirtualVarkTransmissionQueue_v2.h"

namespace {

constexpr std::uint32_t kFreezeFramePriority = 10;
constexpr std::int32_t kFreezeFrameTries = 3;
// The bitmap request of a frame: the PIDs 0x01 to 0x20 it keeps.
constexpr std::uint32_t kSupportedPids = 0x00;
constexpr std::size_t kBitmapBytes = 4;
// Bits that only announce the bitmap of the next range.
constexpr unsigned kRangeMarkerA = 0x20;
constexpr unsigned kRangeMarkerB = 0x40;

bool HasBitmap(const TVVAdapterOBDPacketPobierzRamkeZamrozona& request) {
    return request.HasSucceeded() && request.GetPidData().size() >= kBitmapBytes;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Trouble codes

bool TKontrolerVark_v4::CanUseAdapter() const {
    // While an update holds the queues, or without a link, every request would be confirmed
    // unsent, and the answers of an earlier read would pass for new ones.
    return modelV4_ != nullptr && obdSequencer_ != nullptr && modelV4_->IsConnected() && !updateRequest_ &&
           !transferRunning_;
}

bool TKontrolerVark_v4::IsCodesRunComplete() const {
    // A link lost during the run confirms its last requests unsent.
    return obdSequencer_ != nullptr && !obdSequencer_->IsRunning() && obdSequencer_->Succeeded() &&
           modelV4_->IsConnected();
}

bool TKontrolerVark_v4::ReadObdTroubleCodes() {
    return StartCodesRun(false);
}

bool TKontrolerVark_v4::ClearObdTroubleCodes() {
    return StartCodesRun(true);
}

bool TKontrolerVark_v4::StartCodesRun(bool clearFirst) {
    if (!CanUseAdapter() || obdSequencer_->IsRunning()) {
        return false;
    }
    TOrganised1WireTransmission& run = *obdSequencer_;
    (void)run.Clear();
    if (clearFirst) {
        (void)run.AddPacket(modelV4_->GetClearCodesPacket());
        // The codes are read again three seconds after the clear.
        for (int i = 0; i < 3; ++i) {
            (void)run.AddPause();
        }
    }
    (void)run.AddPacket(modelV4_->GetStoredCodesPacket());
    (void)run.AddPacket(modelV4_->GetPendingCodesPacket());
    (void)run.WrapInSession();
    run.Start();
    return true;
}

bool TKontrolerVark_v4::GetStoredObdCodes(std::vector<std::string>& codes) {
    return CodesOf(modelV4_ != nullptr ? modelV4_->GetStoredCodesPacket().get() : nullptr, codes);
}

bool TKontrolerVark_v4::GetPendingObdCodes(std::vector<std::string>& codes) {
    return CodesOf(modelV4_ != nullptr ? modelV4_->GetPendingCodesPacket().get() : nullptr, codes);
}

bool TKontrolerVark_v4::CodesOf(const TVVAdapterOBDPacketPobierzUsterki* request,
                                std::vector<std::string>& codes) const {
    codes.clear();
    if (request == nullptr || !IsCodesRunComplete() || !request->HasSucceeded()) {
        return false;
    }
    codes = request->GetTroubleCodes();
    return true;
}

std::string TKontrolerVark_v4::GetObdCodesSourceText() {
    if (!IsCodesRunComplete()) {
        return "??";
    }
    const TVVAdapterOBDPacketPobierzUsterki& stored = *modelV4_->GetStoredCodesPacket();
    return stored.HasSucceeded() ? stored.GetSourceText()
                                 : modelV4_->GetPendingCodesPacket()->GetSourceText();
}

// ---------------------------------------------------------------------------------------------
// Freeze frames

bool TKontrolerVark_v4::ReadObdFreezeFrames() {
    // The requests of a running read stay with it until they complete.
    if (!CanUseAdapter() || freezeRunning_) {
        return false;
    }
    freezeRunning_ = true;
    cancelRequested_ = false;
    modelV4_->GetSessionOpenPacket()->Enqueue();
    modelV4_->GetWakeUpPacket()->Enqueue();
    ForgetFreezeFrameRequests();
    bitmapRequests_.assign(kFreezeFrameSlots, {});
    frameIndex_ = 0;
    rangeIndex_ = 0;
    const auto request =
        MakeFreezeFrameRequest(kSupportedPids, 0, &TKontrolerVark_v4::OnFreezeFrameBitmapAnswer);
    bitmapRequests_[0].push_back(request);
    request->Enqueue();
    return true;
}

void TKontrolerVark_v4::CancelObdRequest() {
    if (freezeRunning_) {
        cancelRequested_ = true;
    }
}

std::shared_ptr<TVVAdapterOBDPacketPobierzRamkeZamrozona>
TKontrolerVark_v4::MakeFreezeFrameRequest(std::uint32_t pid, std::uint32_t frame,
                                          void (TKontrolerVark_v4::*handler)()) {
    auto request = std::make_shared<TVVAdapterOBDPacketPobierzRamkeZamrozona>(&modelV4_->GetMainQueue(),
                                                                              kFreezeFramePriority, false);
    request->SetLengthInHeader(true);
    request->SetMaxRetries(kFreezeFrameTries);
    request->SetAdapterCommand(modelV4_->GetFreezeFrameTemplatePacket()->GetAdapterCommand());
    request->FinishRequest();
    request->SetPid(pid);
    request->SetFrameNumber(frame);
    request->OnSucceeded.Add(this, handler);
    request->OnFailed.Add(this, handler);
    return request;
}

void TKontrolerVark_v4::OnFreezeFrameBitmapAnswer() {
    if (!freezeRunning_) {
        return;
    }
    if (cancelRequested_) {
        FailFreezeFrameRead();
        return;
    }
    const TVVAdapterOBDPacketPobierzRamkeZamrozona& request = *bitmapRequests_[frameIndex_][rangeIndex_];
    if (HasBitmap(request)) {
        const TBytes data = request.GetPidData();
        std::uint32_t bitmap = 0;
        for (std::size_t i = 0; i < kBitmapBytes; ++i) {
            bitmap |= static_cast<std::uint32_t>(data[i]) << (8U * i);
        }
        if (frameIndex_ + 1 == kFreezeFrameSlots || (request.GetPid() == kSupportedPids && bitmap == 0)) {
            BuildFreezeFramePidLists();
            return;
        }
        ++frameIndex_;
        rangeIndex_ = 0;
        const auto next = MakeFreezeFrameRequest(kSupportedPids, frameIndex_,
                                                 &TKontrolerVark_v4::OnFreezeFrameBitmapAnswer);
        bitmapRequests_[frameIndex_].push_back(next);
        next->Enqueue();
        return;
    }
    // Discovery ends with the frames found so far; an adapter that never answered the first
    // frame's question has found nothing, and that is a failed read, not an empty one.
    if (request.GetPid() == kSupportedPids && frameIndex_ == 0 && !request.HasSucceeded()) {
        FailFreezeFrameRead();
    } else if (request.GetPid() == kSupportedPids) {
        BuildFreezeFramePidLists();
    } else {
        FailFreezeFrameRead();
    }
}

void TKontrolerVark_v4::BuildFreezeFramePidLists() {
    obdFreezeFrames_.assign(bitmapRequests_.size(), {});
    if (cancelRequested_) {
        FailFreezeFrameRead();
        return;
    }
    bool any = false;
    for (std::size_t frame = 0; frame < bitmapRequests_.size(); ++frame) {
        for (const auto& request : bitmapRequests_[frame]) {
            if (!HasBitmap(*request)) {
                continue;
            }
            const TBytes data = request->GetPidData();
            unsigned pid = request->GetPid() + 1;
            for (std::size_t byte = 0; byte < kBitmapBytes; ++byte) {
                for (int bit = 7; bit >= 0; --bit, ++pid) {
                    if ((data[byte] & (1U << bit)) == 0 || pid == kRangeMarkerA || pid == kRangeMarkerB) {
                        continue;
                    }
                    auto value = std::make_shared<TOBD_PID>();
                    value->SetPid(static_cast<std::uint8_t>(pid));
                    obdFreezeFrames_[frame].push_back(std::move(value));
                    any = true;
                }
            }
        }
    }
    if (!any) {
        CompleteFreezeFrameRead();
        return;
    }
    pidFrameIndex_ = 0;
    pidIndex_ = 0;
    currentPidRequest_.reset();
    ReadNextFreezeFramePid();
}

void TKontrolerVark_v4::ReadNextFreezeFramePid() {
    if (!freezeRunning_) {
        return;
    }
    if (cancelRequested_) {
        FailFreezeFrameRead();
        return;
    }
    if (currentPidRequest_) {
        if (!currentPidRequest_->HasSucceeded()) {
            FailFreezeFrameRead();
            return;
        }
        TOBD_PID& value = *obdFreezeFrames_[pidFrameIndex_][pidIndex_];
        value.SetFrameNumber(currentPidRequest_->GetFrameByte());
        // A value of another length than the PID's (or none) leaves the zero bytes.
        value.SetData(currentPidRequest_->GetPidData());
        if (pidIndex_ + 1 < obdFreezeFrames_[pidFrameIndex_].size()) {
            ++pidIndex_;
        } else {
            ++pidFrameIndex_;
            pidIndex_ = 0;
        }
    }
    // Frames are read in order up to the first one without PIDs.
    if (pidFrameIndex_ >= obdFreezeFrames_.size() || obdFreezeFrames_[pidFrameIndex_].empty()) {
        CompleteFreezeFrameRead();
        return;
    }
    // The request answered now stays alive: this handler runs inside its event.
    previousPidRequest_ = std::move(currentPidRequest_);
    currentPidRequest_ = MakeFreezeFrameRequest(obdFreezeFrames_[pidFrameIndex_][pidIndex_]->GetPid(),
                                                pidFrameIndex_, &TKontrolerVark_v4::ReadNextFreezeFramePid);
    currentPidRequest_->Enqueue();
}

void TKontrolerVark_v4::EndFreezeFrameRead(bool succeeded) {
    // Without the link the requests were confirmed unsent: nothing was read.
    freezeSucceeded_ = succeeded && modelV4_->IsConnected();
    freezeRunning_ = false;
    cancelRequested_ = false;
    EnqueueSessionClose();
    OnObdFreezeFramesRead.Fire();
}

void TKontrolerVark_v4::ForgetFreezeFrameRequests() {
    const auto forget = [this](const std::shared_ptr<TVVAdapterOBDPacketPobierzRamkeZamrozona>& request) {
        if (request) {
            request->OnSucceeded.RemoveObject(this);
            request->OnFailed.RemoveObject(this);
        }
    };
    for (const auto& frame : bitmapRequests_) {
        for (const auto& request : frame) {
            forget(request);
        }
    }
    forget(currentPidRequest_);
    forget(previousPidRequest_);
    bitmapRequests_.clear();
    currentPidRequest_.reset();
    previousPidRequest_.reset();
}
