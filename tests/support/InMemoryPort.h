#pragma once

#include "Bytes.h"
#include "TVirtualVarkCommPort.h"

#include "Clock.h"
#include "FakeClock.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

/// A port whose far end lives in memory. Every request the scheduler writes is logged as
/// one frame and handed to a responder, whose answer arrives in the input after an
/// optional delay (by the program's clock, so a fake clock decides when). Named failure
/// modes make the device misbehave on purpose. Nothing runs by itself: tests step the
/// scheduler with `OnTimer` (or a channel's `Poll`).
class InMemoryPort : public TVirtualVarkCommPort {
public:
    /// Builds the answer to one request frame; no value means no answer.
    using TResponder = std::function<std::optional<TBytes>(const TBytes& request)>;

    InMemoryPort() = default;

    // The device.
    [[nodiscard]] bool Open() override;
    [[nodiscard]] bool IsOpen() override;
    bool Close() override;
    std::int32_t Read(std::uint8_t* buffer, std::uint32_t count) override;
    [[nodiscard]] std::uint32_t BytesAvailable() override;
    std::int32_t Write(const std::uint8_t* buffer, std::uint32_t count) override;

    // The far end.
    void SetResponder(TResponder responder) { responder_ = std::move(responder); }
    /// Every request gets this answer.
    void AnswerAlways(const TBytes& answer);
    /// Answers become readable this long after their request was written.
    void SetAnswerDelay(TMillis ms) { answerDelay_ = ms; }
    /// Bytes that arrive now, unasked.
    void Inject(const TBytes& bytes);
    /// Bytes that arrive this long from now (after anything already on its way).
    void InjectLater(const TBytes& bytes, TMillis delay);

    // Failure modes.
    /// Silence: no request is answered until `AnswerNormally`.
    void AnswerNothing() { silent_ = true; }
    void AnswerNormally();
    /// Of the requests from now on, only the n-th (counting from 1) is answered.
    void AnswerOnlyOnRequest(int n);
    /// The device delivers arriving bytes at most this many at a time (0: no limit).
    void SplitReads(std::size_t bytesPerRead) { bytesPerRead_ = bytesPerRead; }
    /// These bytes come before every answer.
    void PutGarbageBefore(const TBytes& garbage) { garbage_ = garbage; }
    /// The next Read, BytesAvailable or Write raises a device error; without a message it
    /// raises something that carries none.
    void RaiseErrorOnNextCall(std::optional<std::string> message);
    /// An absent device cannot be opened; taking it away while open closes it (a pulled
    /// cable).
    void SetDevicePresent(bool present);
    /// A stalled device accepts at most this many bytes per write (0: none at all). The
    /// scheduler keeps writing until its write deadline: under a fake clock let `OnWrite`
    /// move the clock, or the write never ends.
    void LimitWrites(std::size_t bytesPerWrite) { writeLimit_ = bytesPerWrite; }
    /// Runs on every write call, before the device takes bytes; lets a test move its
    /// clock while the scheduler is stuck in a write.
    std::function<void()> OnWrite;
    /// A blocking wait on the port moves this clock: to the next arrival, or by the
    /// whole wait when nothing is on its way. Without one the wait returns at once.
    void SetWaitClock(FakeClock* clock) { waitClock_ = clock; }
    /// How many times a blocking wait slept on the port.
    [[nodiscard]] int WaitCount() const { return waitCount_; }

    // What happened.
    /// Every request frame written completely, in order.
    [[nodiscard]] const std::vector<TBytes>& WrittenFrames() const { return frames_; }
    void ClearLog() { frames_.clear(); }
    /// Bytes that have arrived (or will arrive) and were not read yet.
    [[nodiscard]] std::size_t PendingInput() const;
    [[nodiscard]] bool DeviceOpen() const { return deviceOpen_; }

protected:
    void WaitForInput(TMillis ms) override;

private:
    struct TArrival {
        TMillis at = 0;
        TBytes bytes;
    };

    void RaiseIfAsked();
    void Deliver(TBytes bytes, TMillis at);
    void MoveArrivedBytes();
    void Answer(const TBytes& frame);

    bool present_ = true;
    bool deviceOpen_ = false;
    TResponder responder_;
    TMillis answerDelay_ = 0;
    bool silent_ = false;
    int onlyRequest_ = 0;
    int requestsSinceMode_ = 0;
    std::size_t bytesPerRead_ = 0;
    TBytes garbage_;
    std::optional<std::optional<std::string>> raise_;
    std::optional<std::size_t> writeLimit_;
    TBytes partialFrame_;
    std::vector<TBytes> frames_;
    std::deque<TArrival> arrivals_;
    TBytes input_;
    FakeClock* waitClock_ = nullptr;
    int waitCount_ = 0;
};
