/*
 * Simulates a device and its far end by moving bytes between in-memory queues. Write gathers
 * accepted bytes into a frame, and a complete frame is logged and passed to Answer, which asks the
 * responder and queues the reply through Deliver with a due time. Open, Read, BytesAvailable and
 * WaitForInput first move whatever is due by NowMs into the input buffer. No thread is involved,
 * so a reply shows up only when one of these calls runs after its due time.
 */
#include "InMemoryPort.h"

#include "Exception.h"

#include <algorithm>

namespace {
// Thrown for a device error that carries no message.
struct SilentDeviceFailure {};
} // namespace

bool InMemoryPort::Open() {
    (void)TVirtualVarkCommPort::Open();
    if (!present_) {
        return false;
    }
    deviceOpen_ = true;
    // Like the real ports: whatever waited before the port opened is dropped.
    MoveArrivedBytes();
    // Arrivals due later are still queued and become readable after opening.
    input_.clear();
    return true;
}

bool InMemoryPort::IsOpen() {
    // Presence is checked here too, and the base class's opened flag is brought in line with the
    // result.
    deviceOpen_ = deviceOpen_ && present_;
    SetOpenedFlag(deviceOpen_);
    return deviceOpen_;
}

bool InMemoryPort::Close() {
    TVirtualVarkCommPort::Close();
    deviceOpen_ = false;
    return true;
}

std::int32_t InMemoryPort::Read(std::uint8_t* buffer, std::uint32_t count) {
    RaiseIfAsked();
    if (!deviceOpen_) {
        return 0;
    }
    MoveArrivedBytes();
    const std::size_t n = std::min<std::size_t>(count, input_.size());
    std::copy_n(input_.begin(), n, buffer);
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(n));
    return static_cast<std::int32_t>(n);
}

std::uint32_t InMemoryPort::BytesAvailable() {
    RaiseIfAsked();
    if (!deviceOpen_) {
        return 0;
    }
    MoveArrivedBytes();
    std::size_t n = input_.size();
    if (bytesPerRead_ > 0) {
        // Only the reported count is capped: with 10 bytes waiting and a limit of 4 this returns
        // 4, while Read hands over as many as its caller requests.
        n = std::min(n, bytesPerRead_);
    }
    return static_cast<std::uint32_t>(n);
}

std::int32_t InMemoryPort::Write(const std::uint8_t* buffer, std::uint32_t count) {
    // Runs before the error and open checks, so a hook that arms an error or removes the device
    // affects this same write.
    if (OnWrite) {
        OnWrite();
    }
    RaiseIfAsked();
    if (!deviceOpen_) {
        return 0;
    }
    // With a limit of 4, a 10-byte request goes as 4 of 10, 4 of 6 and 2 of 2; only the last write
    // takes all it was given and completes the frame.
    const std::size_t accepted = std::min<std::size_t>(count, writeLimit_.value_or(count));
    partialFrame_.insert(partialFrame_.end(), buffer, buffer + accepted);
    if (accepted == count) {
        // The scheduler asks for the rest of its request each time: a write that takes all
        // it was asked for completes the frame.
        TBytes frame;
        frame.swap(partialFrame_);
        frames_.push_back(frame);
        Answer(frame);
    }
    return static_cast<std::int32_t>(accepted);
}

void InMemoryPort::AnswerAlways(const TBytes& answer) {
    responder_ = [answer](const TBytes&) { return std::optional<TBytes>(answer); };
}

void InMemoryPort::Inject(const TBytes& bytes) {
    Deliver(bytes, NowMs());
}

void InMemoryPort::InjectLater(const TBytes& bytes, TMillis delay) {
    Deliver(bytes, NowMs() + delay);
}

void InMemoryPort::AnswerNormally() {
    silent_ = false;
    onlyRequest_ = 0;
}

// Restarts the count. For n = 2 the first request is ignored, the second answered and later ones
// ignored; 0 lifts the restriction. Requests made while silent are not counted.
void InMemoryPort::AnswerOnlyOnRequest(int n) {
    onlyRequest_ = n;
    requestsSinceMode_ = 0;
}

void InMemoryPort::RaiseErrorOnNextCall(std::optional<std::string> message) {
    raise_ = std::move(message);
}

void InMemoryPort::SetDevicePresent(bool present) {
    present_ = present;
    if (!present) {
        deviceOpen_ = false;
        SetOpenedFlag(false);
    }
}

std::size_t InMemoryPort::PendingInput() const {
    std::size_t n = input_.size();
    for (const TArrival& arrival : arrivals_) {
        n += arrival.bytes.size();
    }
    return n;
}

void InMemoryPort::RaiseIfAsked() {
    if (!raise_) {
        return;
    }
    // The outer optional says an error is armed, the inner one whether it has a message. It is
    // disarmed before throwing, so just one call fails.
    const std::optional<std::string> message = *raise_;
    raise_.reset();
    if (message) {
        throw Exception(*message);
    }
    throw SilentDeviceFailure{};
}

void InMemoryPort::Deliver(TBytes bytes, TMillis at) {
    // Arrivals keep their order: a later one never overtakes an earlier one.
    if (!arrivals_.empty()) {
        // If the last arrival is due at 150, one meant for 120 is moved to 150.
        at = std::max(at, arrivals_.back().at);
    }
    arrivals_.push_back(TArrival{at, std::move(bytes)});
}

// Checking only the front is enough because Deliver keeps due times from decreasing.
void InMemoryPort::MoveArrivedBytes() {
    const TMillis now = NowMs();
    while (!arrivals_.empty() && arrivals_.front().at <= now) {
        const TBytes& bytes = arrivals_.front().bytes;
        input_.insert(input_.end(), bytes.begin(), bytes.end());
        arrivals_.pop_front();
    }
}

void InMemoryPort::Answer(const TBytes& frame) {
    if (silent_ || !responder_) {
        return;
    }
    if (onlyRequest_ > 0 && ++requestsSinceMode_ != onlyRequest_) {
        return;
    }
    std::optional<TBytes> answer = responder_(frame);
    if (!answer) {
        return;
    }
    // Garbage and answer form one arrival, so both become readable at the same moment.
    TBytes bytes = garbage_;
    bytes.insert(bytes.end(), answer->begin(), answer->end());
    Deliver(std::move(bytes), NowMs() + answerDelay_);
}

void InMemoryPort::WaitForInput(TMillis ms) {
    ++waitCount_;
    if (waitClock_ == nullptr) {
        return;
    }
    MoveArrivedBytes();
    if (!input_.empty()) {
        return;
    }
    TMillis step = ms;
    if (!arrivals_.empty()) {
        // With the clock at 100, an arrival due at 120 and a wait of 50, the clock moves by 20.
        // The lower bound of 0 keeps it from going backwards.
        step = std::min(step, std::max<TMillis>(0, arrivals_.front().at - waitClock_->NowMs()));
    }
    waitClock_->Advance(step);
}
