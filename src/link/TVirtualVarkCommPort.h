#pragma once

#include "Bytes.h"
#include "TVirtualVarkCommPortSocket.h"

#include "Clock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/// The abstract byte port of the controller link. It carries any number of logical
/// channels over one serial line and runs the scheduler that serves them: it writes the
/// requests of channels that asked to send, collects arriving bytes, gives an answer to
/// the waiting channel whose header pattern and length it fits, and ends every exchange
/// by success, by deadline or by giving up. Deadlines come from the program's 64-bit
/// millisecond clock.
///
/// The device is reached through `Read`, `BytesAvailable`, `Write`, `Open`, `IsOpen`,
/// `Close` and `SetBaudRate`, which the real ports implement. The scheduler step is
/// `OnTimer`: a real port calls it from its own 1 ms timer, the application calls it on
/// every processing tick and each channel `Poll` calls it; tests call it directly.
class QObject;
class QTimer;

class TVirtualVarkCommPort {
public:
    /// Shows a composed driver-problem text to the user.
    using TErrorHandler = std::function<void(const std::string& text)>;

    TVirtualVarkCommPort();
    TVirtualVarkCommPort(const TVirtualVarkCommPort&) = delete;
    TVirtualVarkCommPort& operator=(const TVirtualVarkCommPort&) = delete;
    /// Channels that are still registered are detached, not destroyed: their owners
    /// destroy them.
    virtual ~TVirtualVarkCommPort();

    /// Unregisters the channel (also from the channels awaiting an answer) and detaches it
    /// from this port. The channel's destructor calls it. When the channel held the line
    /// for an answer, the line is free at once.
    virtual void RemoveSocket(TVirtualVarkCommPortSocket* channel);

    /// Reads at most count bytes that have already arrived; never waits.
    virtual std::int32_t Read(std::uint8_t* buffer, std::uint32_t count) = 0;
    [[nodiscard]] virtual std::uint32_t BytesAvailable() = 0;
    virtual std::int32_t Write(const std::uint8_t* buffer, std::uint32_t count) = 0;

    [[nodiscard]] virtual std::uint32_t GetAnswerMargin() const;
    /// Forgets received bytes, ends every exchange still awaiting an answer (with an
    /// error) and frees the line at once, then marks the port open. Real ports call it
    /// first and then open their device. A real port's Open shows nothing: why it failed
    /// is kept for `GetLastErrorText`.
    [[nodiscard]] virtual bool Open();
    /// When no channel awaits an answer: forgets the bytes received and those waiting in the
    /// device, and lets the next request go at once, ending a pause that stray bytes caused.
    /// For a client that knows the bytes still on the line answer exchanges it has finished
    /// with. Does nothing while an answer is awaited.
    void DiscardStaleInput();
    /// False here; the real ports ask their device and store the answer as the opened flag.
    [[nodiscard]] virtual bool IsOpen();
    virtual bool Close();
    /// Line speed for all later deadlines: baud / 8 bytes per second, 1200 below 8 baud.
    virtual void SetBaudRate(std::uint32_t baud);
    /// A new channel registered with this port, served after those created before it.
    [[nodiscard]] virtual std::unique_ptr<TVirtualVarkCommPortSocket> CreateSocket();
    /// Shows "Hardware communication port driver problem: " followed by the message, or by
    /// "Unknown problem" without one. Raises nothing and changes no channel.
    virtual void ReportError(const std::optional<std::string>& message);
    /// One scheduler step unless a step is already running; an exception of the step is
    /// reported through `ReportError`.
    virtual void OnTimer();
    /// A step would do nothing: the port is closed, no request waits to go out or for its
    /// answer, and no received byte is kept.
    [[nodiscard]] bool IsAtRest() const;

    /// Where `ReportError` shows its text; without a handler the text goes to the log.
    void SetErrorHandler(TErrorHandler handler);
    /// Why the last Open failed, in words for the user; empty after a successful Open.
    [[nodiscard]] virtual std::string GetLastErrorText() const;

    /// Sleeps until bytes arrive, the scheduler's next deadline comes (a request may go
    /// out, an exchange runs late) or `until`, whichever is first. Returns at once when
    /// bytes are waiting, something is due now, the bytes already taken leave the next
    /// step work to do for an awaited answer, or the port is not open. Blocking waits call
    /// it between scheduler steps so that they do not spin a core.
    void WaitForActivity(TMillis until);
    /// How soon the port's own timer should run the next step, in ms: 0 (the next pass of
    /// the event loop) for a request that waits for a free line, else once the line is free;
    /// while an answer is awaited, once the line can have carried the request and the whole
    /// answer, and after that once it can have carried what the answer still lacks (at least
    /// the awaiting pace later); never past the next deadline; and at the idle pace otherwise
    /// (the processing tick and every channel poll also run the step).
    [[nodiscard]] int GetStepInterval() const;
    static constexpr int kAwaitingStepInterval = 5;
    static constexpr int kIdleStepInterval = 16;
    /// The longest one exchange of these sizes can take on this port, from the request
    /// being written to the end of the gap after it, at the current line speed: the bound
    /// of a wait for one try of a request.
    [[nodiscard]] TMillis GetExchangeBound(std::uint32_t requestLength, std::uint32_t answerLength,
                                           std::uint32_t extraAnswerTime, std::uint32_t gap) const;

    /// The timer that steps the port between the program's ticks.
    [[nodiscard]] bool IsOwnTimer(const QObject* object) const;
    /// The own timer runs the port and an answer is awaited: until that exchange ends, the
    /// own timer's steps are all the link needs, each taken when the line can have brought
    /// something.
    [[nodiscard]] bool IsAwaitingOnOwnTimer() const { return ownTimerOn_ && !awaiting_.empty(); }
    /// Called after a step of the own timer that brought the link news (an exchange ended):
    /// whoever leaves the port to its own timer while an answer is on its way hears of the
    /// answer at once.
    void SetOwnStepNewsHandler(std::function<void()> handler) { ownStepNews_ = std::move(handler); }

protected:
    /// One scheduler step: writing, reading, matching, deadlines.
    virtual void Process();
    /// The real ports' own timer, which runs the scheduler step from the event loop while
    /// the device is open: at the pace of `GetStepInterval` while an exchange is under way,
    /// counted from the last step whoever ran it, resting in between until a channel asks
    /// to send.
    void StartOwnTimer();
    void StopOwnTimer();
    /// The own timer's step: the scheduler step, then the news handler when it ended an
    /// exchange.
    void OnOwnTimer();
    /// Sleeps at most ms, or less when the device receives bytes. Returns at once here;
    /// the real ports wait on their device.
    virtual void WaitForInput(TMillis ms);

    [[nodiscard]] bool GetOpenedFlag() const { return opened_; }
    void SetOpenedFlag(bool value) { opened_ = value; }
    /// Shows a composed text through the error handler.
    void ShowError(const std::string& text) const;
    void SetLastErrorText(std::string text) { lastErrorText_ = std::move(text); }
    /// Reads and drops whatever waits in the device.
    void DrainDevice();

private:
    void WriteRequests();
    void ReadDevice();
    void MatchAnswers();
    [[nodiscard]] TVirtualVarkCommPortSocket* FindAnswerOwner();
    /// The first awaiting channel whose answer header the kept bytes begin with, and the
    /// length the header announces when it carries one; none while they fit nobody or are
    /// too few to tell.
    [[nodiscard]] TVirtualVarkCommPortSocket* ChannelOfKeptBytes(std::uint32_t& announcedLength) const;
    /// A step has something to do with the bytes already kept, without any new byte.
    [[nodiscard]] bool HasWorkInHand() const;
    void ReceiveInto(TVirtualVarkCommPortSocket& channel);
    void CheckDeadlines();
    void DiscardOldestBytes();
    void RemoveAwaiting(TVirtualVarkCommPortSocket* channel);
    void EndExchange(TVirtualVarkCommPortSocket& channel, bool failed);
    /// Lets the next request go in the next step.
    void FreeLine();
    /// Whole milliseconds of bytes at the line speed, scaled, as the deadlines count them.
    [[nodiscard]] TMillis LineTime(std::uint32_t bytes, double factor, double extra) const;
    /// Whole milliseconds the bytes really take on the wire, framing bits included.
    [[nodiscard]] TMillis WireTime(std::uint32_t bytes) const;
    /// The first moment a step can find the channel's answer whole, as far as the line tells.
    [[nodiscard]] TMillis AnswerCanBeWhole(const TVirtualVarkCommPortSocket& channel, TMillis now) const;
    /// The first moment a scheduler step has something to do without new bytes.
    [[nodiscard]] TMillis NextDeadline() const;
    /// Whether a request waits to go out or an answer is awaited; otherwise a step of the
    /// own timer finds nothing to do.
    [[nodiscard]] bool IsExchangeUnderway() const;
    /// A channel asked to send: the own timer, when it runs the port, wakes at once.
    void OnSendRequested();
    /// Sets the own timer, when it runs the port, to the next step `GetStepInterval` asks for,
    /// or lets it rest.
    void ArmOwnTimer();

    // The channel's Cancel makes the line free at once when it was the last one written.
    friend class TVirtualVarkCommPortSocket;

    bool opened_ = false;
    std::uint32_t answerMargin_ = 500;
    std::uint32_t bytesPerSecond_ = 1200;
    TMillis nextAllowed_ = 0;
    std::vector<TVirtualVarkCommPortSocket*> channels_;
    TVirtualVarkCommPortSocket* current_ = nullptr;
    TBytes readScratch_;
    TBytes received_;
    std::vector<TVirtualVarkCommPortSocket*> awaiting_;
    std::int32_t resyncCount_ = 0;
    bool inStep_ = false;
    TErrorHandler errorHandler_;
    std::string lastErrorText_;
    std::unique_ptr<QTimer> ownTimer_;
    bool ownTimerOn_ = false;
    TMillis ownStepAt_ = 0;
    std::function<void()> ownStepNews_;
};
