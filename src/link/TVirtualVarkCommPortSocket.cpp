/*
 * Keeps the state of one exchange, which the port works on directly as a friend. The setters store
 * what the port will read, so a client fills them in before `Send`, which raises the flags and
 * notifies the port. `Poll` then runs the port's step, and the client reads the outcome from the
 * flags and the answer.
 */
#include "TVirtualVarkCommPortSocket.h"

#include "TVirtualVarkCommPort.h"

#include <utility>

namespace {
constexpr std::size_t kReservedBytes = 1000;
constexpr std::size_t kReservedHeader = 10;
} // namespace

TVirtualVarkCommPortSocket::TVirtualVarkCommPortSocket(TVirtualVarkCommPort* port) : port_(port) {
    request_.reserve(kReservedBytes);
    answer_.reserve(kReservedBytes);
    answerHeader_.reserve(kReservedHeader);
}

TVirtualVarkCommPortSocket::~TVirtualVarkCommPortSocket() {
    if (port_ != nullptr) {
        port_->RemoveSocket(this);
    }
}

void TVirtualVarkCommPortSocket::SetRequest(TBytes request) {
    request_ = std::move(request);
    requestLength_ = static_cast<std::uint32_t>(request_.size());
}

void TVirtualVarkCommPortSocket::SetGapAfterError(std::uint32_t ms) {
    gapAfterError_ = ms;
}

void TVirtualVarkCommPortSocket::SetGapAfterSuccess(std::uint32_t ms) {
    gapAfterSuccess_ = ms;
}

void TVirtualVarkCommPortSocket::SetExtraAnswerTime(std::uint32_t ms) {
    extraAnswerTime_ = ms;
}

void TVirtualVarkCommPortSocket::SetExpectedAnswerLength(std::uint32_t length) {
    expectedAnswerLength_ = length;
    // Grows capacity only: the answer's size stays as it is, and a smaller length never shrinks
    // the buffer.
    answer_.reserve(length);
}

void TVirtualVarkCommPortSocket::SetLengthInHeader(bool value) {
    lengthInHeader_ = value;
}

void TVirtualVarkCommPortSocket::SetAnswerHeader(const TBytes& pattern) {
    answerHeader_ = pattern;
}

void TVirtualVarkCommPortSocket::Send() {
    if (port_ == nullptr || !port_->IsOpen()) {
        // Nothing will be written, so nothing may stay pending either.
        busy_ = false;
        sendPending_ = false;
        error_ = true;
        answer_.clear();
        return;
    }
    // Tested after the port check, so a busy channel whose port has closed ends with an error
    // instead of being ignored.
    if (busy_) {
        return;
    }
    // A new exchange supersedes a cancelled one still awaiting its answer.
    port_->RemoveAwaiting(this);
    sendPending_ = true;
    busy_ = true;
    answer_.clear();
    port_->OnSendRequested();
}

void TVirtualVarkCommPortSocket::Cancel() {
    // Must run before `busy_` is cleared below; an idle channel, or one the port does not hold as
    // current, leaves the port's gap untouched.
    if (busy_ && port_ != nullptr && port_->current_ == this) {
        port_->nextAllowed_ = NowMs();
    }
    busy_ = false;
    sendPending_ = false;
    if (port_ != nullptr) {
        // The line may be free for another request, or nothing may be left to step for.
        port_->ArmOwnTimer();
    }
}

bool TVirtualVarkCommPortSocket::Poll() {
    // Read before the step, which may clear `busy_`: the finishing call returns true, the next one
    // false.
    const bool wasBusy = busy_;
    if (port_ != nullptr) {
        port_->OnTimer();
    }
    return wasBusy;
}

bool TVirtualVarkCommPortSocket::IsBusy() const {
    return busy_;
}

bool TVirtualVarkCommPortSocket::IsSendPending() const {
    return sendPending_;
}

TBytes TVirtualVarkCommPortSocket::GetAnswer() const {
    return answer_;
}

bool TVirtualVarkCommPortSocket::HasError() const {
    return error_;
}
