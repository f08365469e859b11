// The firmware upload: the image goes to the controller's bootloader in 272-byte segments,
// each followed by its 8-bit sum and acknowledged by a single byte 0x00, over a channel of
// its own on the firmware port. While it runs both queues confirm every packet unsent, so
// nothing else reaches the controller; afterwards the model is left without port and link and
// the application recognises the controller again.

#include "TKontrolerVark_v2.h"

#include "Exception.h"
#include "ParamNumbers.h"
#include "TAVirtualVarkScalarParam.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVirtualVarkCommPort.h"
#include "TVirtualVarkTransmissionQueue_v2.h"

#include <cmath>
#include <utility>

namespace {

// The bootloader information answer: 15 bytes of payload in a generation-2 frame.
constexpr std::uint8_t kCheckCommand = 0x0C;
constexpr std::uint8_t kCheckSubCommand = 0x01;
// Beyond the channel's own deadlines: a wait on the transfer channel never takes longer.
constexpr TMillis kChannelWaitBoundMs = 5000;

// Only the low 8 bits of the total are kept: 0xFF and 0x02 add up to 257 and give 0x01.
std::uint8_t Sum(TBytes::const_iterator first, TBytes::const_iterator last) {
    unsigned total = 0;
    for (; first != last; ++first) {
        total += *first;
    }
    return static_cast<std::uint8_t>(total & 0xFFU);
}

// Why a start or a transfer failed, as text keys of the update window's "%s".
constexpr const char* kFailImage = "Upd_FailImage";
constexpr const char* kFailNotReady = "Upd_FailNotReady";
constexpr const char* kFailModel = "Upd_FailModel";
constexpr const char* kFailWriting = "Upd_FailWriting";
constexpr const char* kFailSettingsRead = "Upd_FailSettingsRead";
constexpr const char* kFailQueue = "Upd_FailQueue";
constexpr const char* kFailBootloader = "Upd_FailBootloader";
constexpr const char* kFailOtherModel = "Upd_FailOtherModel";
constexpr const char* kFailInfo = "Upd_FailInfo";
constexpr const char* kFailSegment = "Upd_FailSegment";
constexpr const char* kFailAborted = "Upd_FailAborted";
constexpr const char* kFailError = "Upd_FailError";

} // namespace

void TKontrolerVark_v2::ClearFirmwareUpdateAvailable() {
    firmwareUpdateAvailable_ = false;
}

void TKontrolerVark_v2::SetFirmwareUpdateAvailable() {
    firmwareUpdateAvailable_ = true;
}

void TKontrolerVark_v2::EnterUpdateOnlyMode() {
    updateOnlyMode_ = true;
    firmwareUpdateAvailable_ = true;
}

void TKontrolerVark_v2::SetBootloaderMode(bool on) {
    bootloaderMode_ = on;
}

bool TKontrolerVark_v2::IsBootloaderMode() {
    return bootloaderMode_;
}

void TKontrolerVark_v2::UseModelPortForFirmware() {
    // While a transfer runs, the queues confirm a settings read unsent: the channel that
    // carries the segments must not go under it.
    if (firmwareRunning_) {
        return;
    }
    SetFirmwarePort(GetCommPort());
    firmwareUpdateAvailable_ = true;
    bootloaderMode_ = false;
}

// Ignored during a transfer, because the segments travel over the channel that it would replace. A
// null port leaves no channel, and StartFirmwareUpdate then refuses.
void TKontrolerVark_v2::SetFirmwarePort(std::shared_ptr<TVirtualVarkCommPort> port) {
    if (firmwareRunning_) {
        return;
    }
    firmwarePort_ = std::move(port);
    transferChannel_.reset();
    if (firmwarePort_) {
        transferChannel_ = firmwarePort_->CreateSocket();
        firmwareUpdateAvailable_ = true;
    } else {
        firmwareUpdateAvailable_ = false;
    }
}

bool TKontrolerVark_v2::IsFirmwareUpdateAvailable() {
    return firmwareUpdateAvailable_;
}

// Before firmwareRunning_ is set there is nothing to undo and only the reason is stored. After
// that the queues are emptied first and then unblocked, so that no packet left from the failed
// start goes out on the model's own channel.
void TKontrolerVark_v2::RefuseFirmwareStart(const char* key) {
    firmwareFailureKey_ = key;
    if (!firmwareRunning_) {
        return;
    }
    firmwareRunning_ = false;
    if (model_ != nullptr) {
        // The queues go back to the model's own channel, open for traffic again.
        for (TVirtualVarkTransmissionQueue_v2* queue : {mainQueue_, &model_->GetSecondQueue()}) {
            queue->ClearAll();
            queue->Unblock();
        }
        mainQueue_->SetSocket(model_->GetChannel());
    }
    ResetLinkWatchdog();
}

// Reports a refusal through firmwareFailureKey_, not a return value. Until firmwareRunning_ is set
// a refusal only stores its key; afterwards the queues have been taken over, so it must go through
// RefuseFirmwareStart. The call blocks during its waits, but the segments are sent later, by
// StepFirmwareTransfer.
void TKontrolerVark_v2::StartFirmwareUpdate(double modelNumber, TBytes image) {
    // A refused start must never read as the success of the transfer before it.
    firmwareSucceeded_ = false;
    firmwareFailureKey_.clear();
    if (model_ == nullptr) {
        firmwareFailureKey_ = kFailNotReady;
        return;
    }
    // An image that holds no whole segment is refused before anything stops.
    if (image.empty() || image.size() % kFirmwareSegmentLength != 0) {
        firmwareFailureKey_ = kFailImage;
        return;
    }
    // The write-gate handlers: the permission check and the modification record.
    CheckForeignPcModification();
    RecordSettingsModification();
    // The end delay of an earlier transfer counts as not ready, because FinishFirmwareTransfer may
    // still have to hand the queues back.
    if (!transferChannel_ || firmwareRunning_ || endDelay_.IsRunning() ||
        !(model_->IsConnected() || bootloaderMode_)) {
        firmwareFailureKey_ = kFailNotReady;
        return;
    }
    if (DecodedValue(Par_InfoOBootloader_ModelSterownika) != modelNumber) {
        firmwareFailureKey_ = kFailModel;
        return;
    }
    if (!writingAllowed_) {
        firmwareFailureKey_ = kFailWriting;
        return;
    }
    if (!bootloaderMode_ && !model_->ReadSettings()) {
        firmwareFailureKey_ = kFailSettingsRead;
        return;
    }
    if (model_->IsConnected() && !WaitForMainQueueIdle()) {
        firmwareFailureKey_ = kFailQueue;
        return;
    }
    SettleFirmwarePort(kSettleBeforeFirmwareMs);
    // Tested again because the wait serves the port while firmwareRunning_ is still false, and
    // until that flag is set SetFirmwarePort can still drop the channel.
    if (!transferChannel_) {
        firmwareFailureKey_ = kFailNotReady;
        return;
    }

    firmwareImage_ = std::move(image);
    segmentCount_ = static_cast<std::uint32_t>(firmwareImage_.size() / kFirmwareSegmentLength);
    segmentIndex_ = 0;
    firmwareRunning_ = true;
    // Both queues are emptied before the socket changes, so that packets queued for the model's
    // channel do not go out over the transfer channel.
    mainQueue_->ClearAll();
    model_->GetSecondQueue().ClearAll();
    mainQueue_->SetSocket(transferChannel_.get());

    if (firmwarePort_ != model_->GetPort() && !CheckForeignBootloader()) {
        return;
    }
    if (!ReadBootloaderInfoOnChannel()) {
        return;
    }
    StartFirmwareTransfer();
}

// Serves the channel until its exchange has ended. True means only that it ended, so the caller
// still has to check HasError and the answer; on a timeout the exchange is cancelled.
bool TKontrolerVark_v2::WaitForTransferChannel() {
    const TMillis deadline = NowMs() + kChannelWaitBoundMs;
    while (transferChannel_->Poll()) {
        if (NowMs() > deadline) {
            transferChannel_->Cancel();
            return false;
        }
        if (transferChannel_->IsBusy()) {
            // One past the deadline, because the test above needs a time greater than it; waking
            // exactly at the deadline would make the loop spin.
            firmwarePort_->WaitForActivity(deadline + 1);
        }
    }
    return true;
}

// Asks the bootloader directly on the channel, past the queue, and lets the model's own
// information packet take the answer, so the model number must be read before Complete and again
// after it. For an address of 0x10 the request is 0x10, 0x0C, 0x01 and the sum 0x1D.
bool TKontrolerVark_v2::CheckForeignBootloader() {
    TVVTransmissionCombinedPacket_v2& info = *model_->GetBootloaderInfoPacket();
    const std::uint8_t address = model_->GetStartByte();
    TBytes request = {address, kCheckCommand, kCheckSubCommand};
    request.push_back(Sum(request.begin(), request.end()));
    TVirtualVarkCommPortSocket& channel = *transferChannel_;
    channel.SetRequest(request);
    channel.SetAnswerHeader({address, 0x00, 0x00});
    channel.SetLengthInHeader(true);
    channel.SetExpectedAnswerLength(static_cast<std::uint32_t>(info.GetAnswerLength()));
    channel.SetExtraAnswerTime(kBootloaderCheckExtraAnswerMs);
    channel.Send();
    if (!WaitForTransferChannel() || channel.HasError() || !info.VerifyAnswer(channel.GetAnswer())) {
        RefuseFirmwareStart(kFailBootloader);
        return false;
    }
    const double before = std::trunc(DecodedValue(Par_InfoOBootloader_ModelSterownika));
    info.Complete(&channel);
    if (DecodedValue(Par_InfoOBootloader_ModelSterownika) != before) {
        RefuseFirmwareStart(kFailOtherModel);
        return false;
    }
    return true;
}

// Unlike CheckForeignBootloader this goes through the main queue, which must already be on the
// transfer channel. The loop drives both the channel and the queue, and a queue that has become
// idle is not yet a success: the packet itself must report it.
bool TKontrolerVark_v2::ReadBootloaderInfoOnChannel() {
    mainQueue_->ClearAll();
    model_->GetSecondQueue().ClearAll();
    TVVTransmissionCombinedPacket_v2& info = *model_->GetBootloaderInfoPacket();
    info.Enqueue();
    const TMillis deadline = NowMs() + kChannelWaitBoundMs;
    while (mainQueue_->IsBusy()) {
        if (NowMs() > deadline) {
            RefuseFirmwareStart(kFailInfo);
            return false;
        }
        (void)transferChannel_->Poll();
        mainQueue_->Process();
        // Sleeps only while an answer is awaited and the queue cannot dispatch; otherwise a packet
        // ready to go would wait for port activity.
        if (transferChannel_->IsBusy() && !mainQueue_->CanDispatch()) {
            firmwarePort_->WaitForActivity(deadline + 1);
        }
    }
    if (!info.HasSucceeded()) {
        RefuseFirmwareStart(kFailInfo);
        return false;
    }
    return true;
}

// Puts the transfer in its first state. State 0 is the pause before the first segment, 1 a segment
// to send, 2 an answer awaited, 3 a segment accepted and 4 the end delay; StepFirmwareTransfer
// acts on them.
void TKontrolerVark_v2::StartFirmwareTransfer() {
    for (TVirtualVarkTransmissionQueue_v2* queue : {mainQueue_, &model_->GetSecondQueue()}) {
        queue->ClearAll();
        queue->BlockAndAcknowledge();
    }
    transferActive_ = true;
    firmwareSucceeded_ = false;
    segmentIndex_ = 0;
    attempts_ = 0;
    transferState_ = 0;
    firstSegmentDelay_.SetInterval(kFirstSegmentDelaySeconds);
    firstSegmentDelay_.Restart();
    endDelay_.Stop();
    endDelay_.SetInterval(kFirmwareEndDelaySeconds);
    ResetLinkWatchdog();
}

// With 272-byte segments, index 2 takes bytes 544 to 815 of the image and sends 273 bytes with the
// sum. The index must be below segmentCount_, or the range would run past the image.
void TKontrolerVark_v2::SendFirmwareSegment() {
    ++attempts_;
    const auto first = firmwareImage_.begin() + static_cast<std::ptrdiff_t>(segmentIndex_ * kFirmwareSegmentLength);
    const auto last = first + static_cast<std::ptrdiff_t>(kFirmwareSegmentLength);
    TBytes segment(first, last);
    segment.push_back(Sum(first, last));
    TVirtualVarkCommPortSocket& channel = *transferChannel_;
    channel.SetRequest(std::move(segment));
    channel.SetExpectedAnswerLength(1);
    // The check in CheckForeignBootloader turns this setting on for the same channel, while a
    // segment's answer is a single byte that holds no length.
    channel.SetLengthInHeader(false);
    channel.SetExtraAnswerTime(kSegmentExtraAnswerMs);
    channel.Send();
    transferState_ = 2;
}

// Returns at once while the exchange runs, so that a step does not block. A channel error or a
// wrong answer brings back state 1 with the index unchanged, and the next step repeats the segment
// until the sendings are used up.
void TKontrolerVark_v2::TakeSegmentAnswer() {
    if (transferChannel_->Poll()) {
        return;
    }
    const TBytes answer = transferChannel_->GetAnswer();
    if (!transferChannel_->HasError() && answer == TBytes{0x00}) {
        // Accepted, whichever sending it was.
        transferState_ = 3;
        return;
    }
    transferState_ = 1;
    if (attempts_ >= kFirmwareMaxSendings) {
        FailFirmwareTransfer(kFailSegment);
    }
}

void TKontrolerVark_v2::FailFirmwareTransfer(const char* key) {
    firmwareFailureKey_ = key;
    firmwareSucceeded_ = false;
    transferState_ = 4;
    endDelay_.Restart();
}

// Has to be called repeatedly; one call sends a segment or looks once for its answer. It tests
// transferActive_ and not firmwareRunning_, because an abort clears the latter at once while
// FinishFirmwareTransfer is still due.
void TKontrolerVark_v2::StepFirmwareTransfer() {
    if (!transferChannel_ || !transferActive_) {
        return;
    }
    try {
        ResetLinkWatchdog();
        if (transferState_ == 0 && firstSegmentDelay_.IsElapsed()) {
            transferState_ = 1;
        }
        switch (transferState_) {
        case 1:
            SendFirmwareSegment();
            break;
        case 2:
            TakeSegmentAnswer();
            break;
        default:
            break;
        }
        if (transferState_ == 3) {
            // With 3 segments the index runs through 0, 1 and 2; the third acceptance makes it 3,
            // which ends the transfer as a success.
            ++segmentIndex_;
            attempts_ = 0;
            if (segmentIndex_ < segmentCount_) {
                transferState_ = 1;
            } else {
                firmwareSucceeded_ = true;
                firmwareFailureKey_.clear();
                transferState_ = 4;
                endDelay_.Restart();
            }
        }
        if (transferState_ == 4 && endDelay_.IsElapsed()) {
            FinishFirmwareTransfer();
        }
    } catch (const std::exception&) {
        // The transfer ends here, as an abort would, but at once: a step that fails again
        // must not leave the queues blocked or the model on the transfer channel.
        firmwareFailureKey_ = kFailError;
        firmwareSucceeded_ = false;
        firmwareRunning_ = false;
        transferState_ = 4;
        endDelay_.Restart();
        try {
            FinishFirmwareTransfer();
        } catch (const std::exception&) {
            transferActive_ = false;
        }
        throw Exception(kFirmwareStepError);
    }
}

// Packets are cleared before the queues are unblocked, so that nothing collected during the
// transfer is sent. The port and the link are then given up, and the model has to be connected
// anew.
void TKontrolerVark_v2::FinishFirmwareTransfer() {
    transferActive_ = false;
    firmwareRunning_ = false;
    for (TVirtualVarkTransmissionQueue_v2* queue : {mainQueue_, &model_->GetSecondQueue()}) {
        queue->ClearAll();
        queue->Unblock();
    }
    model_->ReleasePort();
    (void)model_->Disconnect();
    SettleFirmwarePort(kSettleAfterFirmwareMs);
    ReservedFirmwareOperation();
}

void TKontrolerVark_v2::ReservedFirmwareOperation() {}

// Blocks for the given time, or less if the port closes; without a port there is no wait. The
// watchdog is reset on both sides so that the pause does not count as a silent link.
void TKontrolerVark_v2::SettleFirmwarePort(TMillis ms) {
    ResetLinkWatchdog();
    const TMillis end = NowMs() + ms;
    if (firmwarePort_) {
        // The port keeps reading meanwhile, so a late answer does not pile up.
        while (NowMs() < end && firmwarePort_->IsOpen()) {
            firmwarePort_->OnTimer();
            firmwarePort_->WaitForActivity(end);
        }
    }
    ResetLinkWatchdog();
}

// True right after an abort too, although the queues stay blocked until the end delay has run out.
bool TKontrolerVark_v2::IsFirmwareUpdateIdle() {
    return !firmwareRunning_;
}

bool TKontrolerVark_v2::IsFirmwareUpdateRunning() {
    return firmwareRunning_;
}

// Only marks the end: the queues are released by a later StepFirmwareTransfer, so the steps must
// go on after an abort.
void TKontrolerVark_v2::AbortFirmwareUpdate() {
    if (!firmwareRunning_) {
        return;
    }
    endDelay_.Restart();
    transferState_ = 4;
    firmwareSucceeded_ = false;
    firmwareRunning_ = false;
    segmentIndex_ = 0;
    firmwareFailureKey_ = kFailAborted;
}

// A percentage that is 0 before the first image: 5 of 10 segments accepted give 5 / 10 * 99 + 1 =
// 50.5, and all 10 give 100.
double TKontrolerVark_v2::GetFirmwareUpdateProgress() {
    if (segmentCount_ == 0) {
        return 0.0;
    }
    return static_cast<double>(segmentIndex_) / segmentCount_ * 99.0 + 1.0;
}

// Already true during the end delay, before the queues are released. The next StartFirmwareUpdate
// clears it, even when that start is refused.
bool TKontrolerVark_v2::IsFirmwareUpdateSucceeded() {
    return firmwareSucceeded_;
}

bool TKontrolerVark_v2::IsFirmwareEndDelayRunning() {
    return endDelay_.IsRunning();
}

bool TKontrolerVark_v2::IsUpdateOnlyMode() {
    return updateOnlyMode_;
}
