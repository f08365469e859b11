// The OBD adapter behind a generation-4 controller: the search for it, the session that reads
// its identity, and the update of its firmware, sent in 272-byte segments over two channels of
// the firmware port while the model's queues hold back the controller's own traffic.

#include "TKontrolerVark_v4.h"

#include "ParamNumbers.h"
#include "TVVAdapterOBDPacket.h"
#include "TVVAdapterOBDPacketPobierzUsterki.h"
#include "TVark_v4.h"
#include "TVirtualVarkCommPort.h"
#include "TVirtualVarkCommPortSocket.h"
#include "TVirtualVarkTransmissionQueue_v2.h"

namespace {

// The adapter's answer to the update request when it is ready for the segments.
constexpr std::uint8_t kAdapterReady = 3;
constexpr std::uint8_t kSegmentHeaderByte4 = 0x11;
constexpr std::int32_t kSegmentAnswerTimeMs = 1000;
// The acknowledgement of a segment frame: an adapter answer whose one datum is 0x80.
constexpr std::uint8_t kSegmentAcknowledged = 0x80;

std::uint8_t Sum(const TBytes& bytes) {
    unsigned total = 0;
    for (const std::uint8_t byte : bytes) {
        total += byte;
    }
    return static_cast<std::uint8_t>(total & 0xFFU);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Search and session

bool TKontrolerVark_v4::SearchAdapter(bool on) {
    if (modelV4_ == nullptr) {
        return false;
    }
    if (!on) {
        EndAdapterSession();
        searching_ = false;
        return false;
    }
    // While an update holds the queues, or without a link, every request is confirmed
    // unsent: the adapter would seem to answer without having been asked.
    if (IsAdapterUpdateRunning() || !modelV4_->IsConnected()) {
        return false;
    }
    if (ValueOf(Par_Stacyjka_Przekrecona) != 1.0) {
        EndAdapterSession();
        // The next processing step ends the search again.
        searching_ = true;
        return false;
    }
    resend_.SetInterval(kSearchResendSeconds);
    resend_.Restart();
    searchTimeout_.SetInterval(kSearchTimeoutSeconds);
    searchTimeout_.Restart();
    // Set first: an answer reported during Enqueue ends the search at once.
    searching_ = true;
    modelV4_->GetSessionOpenPacket()->Enqueue();
    modelV4_->GetSearchPacket()->Enqueue();
    return true;
}

void TKontrolerVark_v4::ProcessAdapterSearch() {
    if (!searching_) {
        return;
    }
    if (resend_.IsElapsed()) {
        resend_.Start();
        if (ValueOf(Par_Stacyjka_Przekrecona) == 1.0) {
            modelV4_->GetSearchPacket()->Enqueue();
        }
    }
    if (searchTimeout_.IsElapsed() || ValueOf(Par_Stacyjka_Przekrecona) != 1.0) {
        EndAdapterSession();
    }
}

bool TKontrolerVark_v4::IsAdapterSessionOpen() {
    return searching_ || identityPending_ || !sessionSettled_;
}

void TKontrolerVark_v4::OnAdapterAnswered() {
    // An adapter that refuses the question, or a question confirmed unsent, finds nothing.
    if (!modelV4_->GetSearchPacket()->HasSucceeded() || !modelV4_->IsConnected()) {
        OnAdapterNotAnswered();
        return;
    }
    adapterFound_ = true;
    searching_ = false;
    identityPending_ = true;
    // Subscribed first: a refusal by the queue ends the request inside Enqueue.
    TVVAdapterOBDPacket& identity = *modelV4_->GetIdentityPacket();
    identity.OnSucceeded.Add(this, &TKontrolerVark_v4::OnAdapterIdentityDone);
    identity.OnFailed.Add(this, &TKontrolerVark_v4::OnAdapterIdentityDone);
    identity.Enqueue();
}

void TKontrolerVark_v4::OnAdapterIdentityDone() {
    TVVAdapterOBDPacket& identity = *modelV4_->GetIdentityPacket();
    identity.OnSucceeded.Remove(this, &TKontrolerVark_v4::OnAdapterIdentityDone);
    identity.OnFailed.Remove(this, &TKontrolerVark_v4::OnAdapterIdentityDone);
    identityPending_ = false;
    sessionSettled_ = false;
    EnqueueSessionClose();
}

void TKontrolerVark_v4::OnAdapterNotAnswered() {
    adapterFound_ = false;
}

void TKontrolerVark_v4::EndAdapterSession() {
    if (modelV4_ == nullptr || !IsAdapterSessionOpen()) {
        return;
    }
    adapterFound_ = false;
    searching_ = false;
    identityPending_ = false;
    sessionSettled_ = true;
    ResetLinkWatchdog();
    EnqueueSessionClose();
}

void TKontrolerVark_v4::EnqueueSessionClose() const {
    modelV4_->GetSessionClosePacket()->Enqueue();
}

// ---------------------------------------------------------------------------------------------
// Firmware update

bool TKontrolerVark_v4::StartAdapterUpdate(TBytes image) {
    // A refused start must not read as the success of the update before it.
    updateSucceeded_ = false;
    if (!IsAdapterUpdateRunning()) {
        segmentCount_ = 0;
        segmentsSent_ = 0;
    }
    // A bad image leaves the valve, the queues and the adapter as they are.
    if (image.empty() || image.size() % kSegmentSize != 0) {
        return false;
    }
    if (modelV4_ == nullptr || !GetFirmwarePort() || !modelV4_->IsConnected() || IsAdapterUpdateRunning() ||
        !IsFirmwareUpdateIdle() || IsFirmwareEndDelayRunning() || modelV4_->GetOwnSequencer().IsRunning()) {
        return false;
    }
    ResetLinkWatchdog();
    SetIfPresent(Par_ZaworLPG_Otwarty, 0.0);
    if (!WaitForMainQueueIdle() || !modelV4_->IsConnected()) {
        // The controller did not take its requests in time, or the link went while it was
        // waited for: the update ends before it began.
        ResetLinkWatchdog();
        return false;
    }
    modelV4_->RefreshAllParams();
    Settle(kSettleBeforeUpdateMs);
    segmentCount_ = static_cast<std::int32_t>(image.size() / kSegmentSize);
    segmentsSent_ = 0;
    modelV4_->GetMainQueue().ClearAll();
    modelV4_->GetSecondQueue().ClearAll();
    segments_.clear();
    for (std::size_t at = 0; at < image.size(); at += kSegmentSize) {
        segments_.emplace_back(image.begin() + static_cast<std::ptrdiff_t>(at),
                               image.begin() + static_cast<std::ptrdiff_t>(at + kSegmentSize));
    }
    updateRequest_ = true;
    transferRunning_ = true;
    transferActive_ = false;
    // Subscribed before the start: a run can end inside Start.
    TOrganised1WireTransmission& own = modelV4_->GetOwnSequencer();
    own.OnSucceeded.Add(this, &TKontrolerVark_v4::OnAdapterBootloaderReply);
    own.OnFailed.Add(this, &TKontrolerVark_v4::CancelAdapterUpdate);
    own.Start();
    return true;
}

void TKontrolerVark_v4::OnAdapterBootloaderReply() {
    ResetLinkWatchdog();
    // A run that ends after the update was given up starts nothing.
    if (!updateRequest_) {
        return;
    }
    const TVVAdapterOBDPacket& request = *modelV4_->GetFirmwareUpdatePacket();
    const TBytes answer = request.GetAnswerPayload();
    if (request.HasSucceeded() && answer.size() == 1 && answer[0] == kAdapterReady) {
        SendAdapterBootCommand();
    } else {
        CancelAdapterUpdate();
    }
}

void TKontrolerVark_v4::SendAdapterBootCommand() {
    updateRequest_ = false;
    TOpisSposobuTransmisji1Wire description;
    description.stepPeriodMs = kStepPeriodMs;
    description.extraAnswerTimeMs = kSegmentExtraAnswerMs;
    // The header of an update request that carries one segment.
    TVVAdapterOBDPacket header;
    header.SetAnswerTime(kSegmentAnswerTimeMs);
    header.SetAdapterCommand(TVVAdapterOBDPacket::kCmdFirmwareUpdate);
    header.SetHeaderByte4(kSegmentHeaderByte4);
    for (std::size_t i = 0; i < kSegmentSize; ++i) {
        header.AddConstByte(0);
    }
    header.FinishRequest();
    header.BuildAdapterHeader(description.prefix);
    description.expectedReply = {modelV4_->GetStartByte(),
                                 0x00,
                                 0x08,
                                 TVVAdapterOBDPacket::kAdapterMark,
                                 0x00,
                                 TVVAdapterOBDPacket::kCmdFirmwareUpdate | TVVAdapterOBDPacket::kEchoBit,
                                 kSegmentAcknowledged};
    description.expectedReply.push_back(Sum(description.expectedReply));
    StartAdapterTransfer(description);
}

void TKontrolerVark_v4::CancelAdapterUpdate() {
    updateRequest_ = false;
    transferRunning_ = false;
    updateSucceeded_ = false;
    AbortFirmwareUpdate();
    EnqueueSessionClose();
    ResetLinkWatchdog();
}

void TKontrolerVark_v4::StartAdapterTransfer(const TOpisSposobuTransmisji1Wire& description) {
    const std::shared_ptr<TVirtualVarkCommPort> port = GetFirmwarePort();
    // Without the port no segment could go and the transfer would never end.
    if (!port) {
        CancelAdapterUpdate();
        return;
    }
    modelV4_->GetMainQueue().BlockAndAcknowledge();
    modelV4_->GetSecondQueue().BlockAndAcknowledge();
    transfer_ = description;
    transferRunning_ = true;
    transferActive_ = true;
    updateSucceeded_ = false;
    consecutiveFailures_ = 0;
    segmentsSent_ = 0;
    for (TChannel* channel : {&channelA_, &channelB_}) {
        channel->state = kReady;
        channel->segment.clear();
        channel->overlapped.clear();
        channel->socket = port->CreateSocket();
    }
    pacing_.SetInterval(0.001);
    pacing_.Restart();
    ResetLinkWatchdog();
}

void TKontrolerVark_v4::StepAdapterTransfer() {
    if (!GetFirmwarePort() || !transferActive_) {
        return;
    }
    ResetLinkWatchdog();
    if (pacing_.IsElapsed() && !segments_.empty() &&
        (channelA_.state == kReady || channelB_.state == kReady)) {
        pacing_.SetInterval(transfer_.stepPeriodMs * 0.001);
        pacing_.Restart();
        TChannel& channel = channelA_.state == kReady ? channelA_ : channelB_;
        channel.segment = segments_.front();
        TBytes frame = transfer_.prefix;
        frame.insert(frame.end(), channel.segment.begin(), channel.segment.end());
        frame.insert(frame.end(), transfer_.suffix.begin(), transfer_.suffix.end());
        frame.push_back(Sum(frame));
        segments_.pop_front();
        TVirtualVarkCommPortSocket& socket = *channel.socket;
        socket.SetRequest(frame);
        socket.SetExpectedAnswerLength(static_cast<std::uint32_t>(transfer_.expectedReply.size()));
        socket.SetLengthInHeader(false);
        socket.SetExtraAnswerTime(static_cast<std::uint32_t>(transfer_.extraAnswerTimeMs));
        socket.Send();
        channel.state = kWaiting;
        return;
    }
    if (channelA_.state == kWaiting && TakeChannelAnswer(channelA_, channelB_, kFailuresToleratedOnA)) {
        return;
    }
    if (channelB_.state == kWaiting && TakeChannelAnswer(channelB_, channelA_, kFailuresToleratedOnB)) {
        return;
    }
    for (TChannel* channel : {&channelA_, &channelB_}) {
        if (channel->state == kAcknowledged) {
            consecutiveFailures_ = 0;
            ++segmentsSent_;
            channel->state = kReady;
        }
    }
    if (channelA_.state == kReady && channelB_.state == kReady && segments_.empty()) {
        channelA_.state = kStopped;
        channelB_.state = kStopped;
        updateSucceeded_ = true;
    }
    if (channelA_.state == kStopped && channelB_.state == kStopped) {
        FinishAdapterTransfer();
    }
}

bool TKontrolerVark_v4::TakeChannelAnswer(TChannel& channel, TChannel& other,
                                          std::int32_t failuresTolerated) {
    if (channel.socket->Poll()) {
        return false;
    }
    const bool acknowledged =
        !channel.socket->HasError() && channel.socket->GetAnswer() == transfer_.expectedReply;
    // The replies name no segment and the port hands a reply to the channel that has waited
    // longest. While both frames were out, one reply and one failure cannot be told apart:
    // either segment may be the one that got through, so both go again.
    bool doubtful = false;
    for (const auto& [segment, otherAcknowledged] : channel.overlapped) {
        if (otherAcknowledged && !acknowledged) {
            Resend(segment);
        }
        doubtful = doubtful || (!otherAcknowledged && acknowledged);
    }
    channel.overlapped.clear();
    if (other.state == kWaiting) {
        other.overlapped.emplace_back(channel.segment, acknowledged);
    }
    if (acknowledged) {
        if (doubtful) {
            Resend(channel.segment);
        }
        channel.segment.clear();
        channel.state = kAcknowledged;
        return true;
    }
    // Sent again behind the segments still waiting.
    segments_.push_back(channel.segment);
    ++consecutiveFailures_;
    channel.state = kReady;
    if (consecutiveFailures_ > failuresTolerated) {
        channelA_.state = kStopped;
        channelB_.state = kStopped;
        updateSucceeded_ = false;
    }
    return true;
}

void TKontrolerVark_v4::Resend(const TBytes& segment) {
    // A segment already counted as sent is counted once more when it goes again.
    segments_.push_back(segment);
    ++segmentCount_;
}

void TKontrolerVark_v4::FinishAdapterTransfer() {
    Settle(kSettleAfterTransferMs);
    for (TVirtualVarkTransmissionQueue_v2* queue : {&modelV4_->GetMainQueue(), &modelV4_->GetSecondQueue()}) {
        queue->ClearAll();
        queue->Unblock();
    }
    ResetLinkWatchdog();
    if (transferRunning_) {
        EnqueueSessionClose();
    }
    channelA_.state = kStopped;
    channelB_.state = kStopped;
    updateRequest_ = false;
    transferRunning_ = false;
    transferActive_ = false;
    modelV4_->RefreshAllParams();
}

void TKontrolerVark_v4::AbortAdapterUpdate() {
    if (!transferRunning_) {
        return;
    }
    FinishAdapterTransfer();
    updateSucceeded_ = false;
}

double TKontrolerVark_v4::GetAdapterUpdateProgress() {
    if (segmentCount_ == 0) {
        return 0.0;
    }
    return static_cast<double>(segmentsSent_) / segmentCount_ * 99.0 + 1.0;
}

void TKontrolerVark_v4::Settle(TMillis ms) {
    SettleFirmwarePort(ms);
}
