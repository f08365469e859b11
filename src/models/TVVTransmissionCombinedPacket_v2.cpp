/*
 * Runs one request and its answer for a packet that waits in a transmission queue. The queue calls
 * Send, which rebuilds the frame from the current payload, loads the channel and counts the try;
 * when the exchange ends, Complete checks the answer against that same frame. A good answer fires
 * OnSucceeded, a bad one goes through EndBadExchange, which offers the packet again or fires
 * OnFailed. The try counter, the aborted mark and the refusal mark carry the state from one call
 * to the next.
 */
#include "TVVTransmissionCombinedPacket_v2.h"

#include "TVirtualVarkCommPort.h"
#include "TVirtualVarkCommPortSocket.h"
#include "TVirtualVarkTransmissionQueue.h"

#include <algorithm>
#include <stdexcept>

TVVTransmissionCombinedPacket_v2::TVVTransmissionCombinedPacket_v2(TVirtualVarkTransmissionQueue* queue,
                                                                   std::uint32_t priority, bool paramCheck)
    : TVVTransmissionCombinedPacket(queue, priority), paramCheck_(paramCheck) {}

TVVTransmissionCombinedPacket_v2::~TVVTransmissionCombinedPacket_v2() = default;

void TVVTransmissionCombinedPacket_v2::Enqueue() {
    // Drops the mark of an earlier Abort; otherwise Complete would end the new exchange as failed
    // without reading its answer.
    aborted_ = false;
    TVVTransmissionCombinedPacket::Enqueue();
}

void TVVTransmissionCombinedPacket_v2::EnqueueIfNotQueued() {
    TVirtualVarkTransmissionQueue* queue = GetQueue();
    // Without a queue there is nothing to look in, and the call goes on to Enqueue.
    if (queue != nullptr && queue->Contains(this)) {
        return;
    }
    Enqueue();
}

void TVVTransmissionCombinedPacket_v2::FinishRequest() {
    // The base goes first because it completes the entry list that BuildFrame reads. Building here
    // already gives GetCommandByte and GetLongestDuration a request to work with before the first
    // Send.
    TVVTransmissionCombinedPacket::FinishRequest();
    BuildFrame();
}

std::uint8_t TVVTransmissionCombinedPacket_v2::Checksum(const TBytes& bytes) const {
    unsigned sum = 0;
    for (const std::uint8_t byte : bytes) {
        sum += byte;
    }
    // Only the low eight bits stay: 0xF0 + 0x20 = 0x110 gives 0x10.
    return static_cast<std::uint8_t>(sum & 0xFFU);
}

void TVVTransmissionCombinedPacket_v2::BuildFrame() {
    request_.clear();
    request_.reserve(static_cast<std::size_t>(GetByteCount()) + 1);
    GetPayload(request_);
    if (request_.size() < 2) {
        // Every request names its target and its command; without them there is no
        // answer to expect.
        throw std::out_of_range("Error! TVVTransmissionCombinedPacket_v2@BuildFrame()");
    }
    // The sum is worked out before the byte is appended, so it covers the payload alone.
    request_.push_back(Checksum(request_));

    // An answer payload of 300 bytes makes a length of 305, or 0x0131, so header bytes 1 and 2 are
    // 0x01 and 0x31.
    const auto length = static_cast<std::uint32_t>(GetAnswerLength());
    expectedHeader_ = {request_[0], static_cast<std::uint8_t>((length >> 8) & 0xFFU),
                       static_cast<std::uint8_t>(length & 0xFFU), request_[1]};
}

void TVVTransmissionCombinedPacket_v2::Send(TVirtualVarkCommPortSocket* channel) {
    BuildFrame();
    if (channel != nullptr) {
        channel->SetRequest(request_);
        channel->SetExpectedAnswerLength(static_cast<std::uint32_t>(GetAnswerLength()));
        channel->SetAnswerHeader(expectedHeader_);
        // A negative time counts as 0, since the cast to unsigned would turn it into a huge wait.
        channel->SetExtraAnswerTime(static_cast<std::uint32_t>(std::max<std::int32_t>(answerTime_, 0)));
        channel->SetGapAfterError(gapAfterError_);
        channel->SetGapAfterSuccess(gapAfterSuccess_);
        // The channel keeps the flag for later exchanges; a packet with fixed-length
        // answers leaves it as it is.
        if (lengthInHeader_) {
            channel->SetLengthInHeader(true);
        }
        channel->Send();
    }
    OnSent.Fire();
    // Counted after the event, so a handler of OnSent sees the number of earlier sends: 0 during
    // the first one.
    ++tries_;
}

void TVVTransmissionCombinedPacket_v2::Abort() {
    aborted_ = true;
    // Cleared before the event, so that a handler which enqueues the packet again starts with a
    // full set of tries.
    tries_ = 0;
    OnFailed.Fire();
}

void TVVTransmissionCombinedPacket_v2::Complete(TVirtualVarkCommPortSocket* channel) {
    if (aborted_) {
        aborted_ = false;
        OnFailed.Fire();
        return;
    }
    // Whatever the channel's error flag says: a timed-out or broken answer fails the check.
    answer_ = channel != nullptr ? channel->GetAnswer() : TBytes{};
    // The answer is stored before it is checked, so GetAnswer also returns the bytes of an
    // exchange that failed.
    if (!VerifyAnswer(answer_)) {
        EndBadExchange();
        return;
    }
    tries_ = 0;
    OnSucceeded.Fire();
}

void TVVTransmissionCombinedPacket_v2::EndBadExchange() {
    refusalTold_ = false;
    // With four tries, the first three bad answers find 1, 2 and 3 tries counted and go to Retry;
    // the fourth finds 4 and ends the request.
    if (tries_ < maxTries_ && Retry()) {
        return;
    }
    tries_ = 0;
    if (refusalTold_) {
        refusalTold_ = false;
        return;
    }
    OnFailed.Fire();
}

bool TVVTransmissionCombinedPacket_v2::Retry() {
    TVirtualVarkTransmissionQueue* queue = GetQueue();
    if (queue == nullptr) {
        return false;
    }
    // The packet must be owned by a shared_ptr, because shared_from_this throws when it is not.
    switch (queue->Offer(shared_from_this(), GetPriority() + 10)) {
    case TVirtualVarkTransmissionQueue::TOfferResult::Queued:
        OnRequeued.Fire();
        return true;
    case TVirtualVarkTransmissionQueue::TOfferResult::Acknowledged:
        // The queue has confirmed the packet: its outcome is told.
        return true;
    case TVirtualVarkTransmissionQueue::TOfferResult::Rejected:
        refusalTold_ = true;
        return false;
    case TVirtualVarkTransmissionQueue::TOfferResult::Refused:
        break;
    }
    return false;
}

void TVVTransmissionCombinedPacket_v2::SetAnswer(const TBytes& bytes) {
    answer_ = bytes;
    OnSucceeded.Fire();
}

bool TVVTransmissionCombinedPacket_v2::VerifyAnswer(const TBytes& bytes) {
    const std::size_t m = bytes.size();
    // Four header bytes and the sum make five, the length of an answer with an empty payload.
    if (m < 5) {
        return false;
    }
    if (lengthInHeader_) {
        // Bytes 0x01 and 0x2C mean a total of 300, which leaves 295 bytes of payload.
        const std::size_t length = static_cast<std::size_t>(bytes[1]) * 256U + bytes[2];
        if (length != m) {
            return false;
        }
        answerPayloadLength_ = static_cast<std::int32_t>(length) - 5;
    } else if (GetAnswerLength() < 0 || m != static_cast<std::size_t>(GetAnswerLength())) {
        return false;
    }
    if (!MatchesAnswerHeader(bytes)) {
        return false;
    }
    unsigned sum = 0;
    // The loop stops before the last byte, which is the sum to compare with.
    for (std::size_t i = 0; i + 1 < m; ++i) {
        sum += bytes[i];
    }
    return static_cast<std::uint8_t>(sum & 0xFFU) == bytes[m - 1];
}

bool TVVTransmissionCombinedPacket_v2::MatchesAnswerHeader(const TBytes& bytes) const {
    // The sizes are tested before the bytes are read; until a frame has been built, no answer
    // matches.
    return bytes.size() > 3 && request_.size() >= 2 && bytes[0] == request_[0] && bytes[3] == request_[1];
}

bool TVVTransmissionCombinedPacket_v2::GetParamCheckFlag() const {
    return paramCheck_;
}

bool TVVTransmissionCombinedPacket_v2::GetMarkFlag() const {
    return mark_;
}

std::uint8_t TVVTransmissionCombinedPacket_v2::GetCommandByte() const {
    return request_.size() >= 2 ? request_[1] : 0;
}

void TVVTransmissionCombinedPacket_v2::SetAnswerPayloadLength(std::int32_t length) {
    answerPayloadLength_ = length;
}

std::int32_t TVVTransmissionCombinedPacket_v2::GetAnswerPayloadLength() const {
    return answerPayloadLength_;
}

std::int32_t TVVTransmissionCombinedPacket_v2::GetAnswerLength() const {
    return answerPayloadLength_ + 5;
}

TBytes TVVTransmissionCombinedPacket_v2::GetAnswerPayload() const {
    if (answer_.size() <= 5) {
        return {};
    }
    // An eight-byte answer gives its bytes 4, 5 and 6.
    return TBytes(answer_.begin() + 4, answer_.end() - 1);
}

TBytes TVVTransmissionCombinedPacket_v2::GetAnswer() const {
    return answer_;
}

void TVVTransmissionCombinedPacket_v2::SetAnswerTime(std::int32_t ms) {
    answerTime_ = ms;
}

void TVVTransmissionCombinedPacket_v2::SetMaxRetries(std::int32_t count) {
    maxTries_ = count;
}

void TVVTransmissionCombinedPacket_v2::SetParamCheckFlag(bool value) {
    paramCheck_ = value;
}

void TVVTransmissionCombinedPacket_v2::SetMarkFlag(bool value) {
    mark_ = value;
}

void TVVTransmissionCombinedPacket_v2::SetLengthInHeader(bool value) {
    lengthInHeader_ = value;
}

void TVVTransmissionCombinedPacket_v2::SetGapAfterError(std::uint32_t ms) {
    gapAfterError_ = ms;
}

void TVVTransmissionCombinedPacket_v2::SetGapAfterSuccess(std::uint32_t ms) {
    gapAfterSuccess_ = ms;
}

TMillis TVVTransmissionCombinedPacket_v2::GetLongestDuration(const TVirtualVarkCommPort& port) const {
    // An answer that names its own length may be as long as any answer of the protocol.
    constexpr std::uint32_t kLongestAnswer = 3000;
    const std::uint32_t answerLength =
        lengthInHeader_ ? kLongestAnswer : static_cast<std::uint32_t>(std::max(0, GetAnswerLength()));
    const TMillis once =
        port.GetExchangeBound(static_cast<std::uint32_t>(request_.size()), answerLength,
                              static_cast<std::uint32_t>(std::max(0, answerTime_)), gapAfterError_);
    // A limit of 0 still means one send, so the bound never drops to zero exchanges.
    return once * std::max<std::int32_t>(1, maxTries_);
}
