#pragma once

#include "Bytes.h"

#include "Clock.h"

#include <cstdint>

class TVirtualVarkCommPort;

/// One client's request/answer lane on a shared byte port. The client loads a request and
/// a description of the answer it expects, calls `Send`, and polls until the channel is no
/// longer busy; the port does all writing, reading, matching and timing and reports the
/// outcome only through the busy and error flags.
///
/// Channels are made by `TVirtualVarkCommPort::CreateSocket` and belong to whoever asked
/// for them; destroying a channel unregisters it from its port. A port that goes first
/// leaves its channels detached: their `Send` then fails at once.
class TVirtualVarkCommPortSocket {
public:
    TVirtualVarkCommPortSocket(const TVirtualVarkCommPortSocket&) = delete;
    TVirtualVarkCommPortSocket& operator=(const TVirtualVarkCommPortSocket&) = delete;
    virtual ~TVirtualVarkCommPortSocket();

    /// The request size also becomes the request length used by the answer-start deadline.
    virtual void SetRequest(TBytes request);
    virtual void SetGapAfterError(std::uint32_t ms);
    virtual void SetGapAfterSuccess(std::uint32_t ms);
    virtual void SetExtraAnswerTime(std::uint32_t ms);
    virtual void SetExpectedAnswerLength(std::uint32_t length);
    /// The answer carries its total length, big-endian, in its bytes 1 and 2. Stays set
    /// for later exchanges until set again.
    virtual void SetLengthInHeader(bool value);
    /// Bytes the answer must begin with; the port clears the pattern when an exchange ends.
    virtual void SetAnswerHeader(const TBytes& pattern);
    /// Starts an exchange on an open port when idle; ignored while busy. On a port that is
    /// not open the channel becomes idle with the error flag set.
    virtual void Send();
    /// Gives up waiting. The port lets the next request go at once when this channel was
    /// the last one written; an answer that still arrives in time is taken as usual.
    virtual void Cancel();
    /// Runs one scheduler step of the port and answers whether the channel was busy
    /// before it: the step that ends an exchange still answers true.
    virtual bool Poll();
    [[nodiscard]] virtual bool IsBusy() const;
    /// The request waits for the line: `Send` was called and the port has not written it yet.
    [[nodiscard]] bool IsSendPending() const;
    /// The answer bytes of the last exchange, also the part that arrived before a failure.
    [[nodiscard]] virtual TBytes GetAnswer() const;
    /// True for a channel that never completed an exchange; meaningful once not busy.
    [[nodiscard]] virtual bool HasError() const;

protected:
    explicit TVirtualVarkCommPortSocket(TVirtualVarkCommPort* port);

private:
    // The port schedules the channel and reads and writes all of its state.
    friend class TVirtualVarkCommPort;

    TBytes request_;
    TBytes answer_;
    TBytes answerHeader_;
    bool lengthInHeader_ = false;
    std::uint32_t requestLength_ = 0;
    std::uint32_t expectedAnswerLength_ = 0;
    std::uint32_t extraAnswerTime_ = 0;
    bool busy_ = false;
    bool error_ = true;
    bool sendPending_ = false;
    TMillis writtenAt_ = 0;
    TMillis answerStartDeadline_ = 0;
    TMillis answerEndDeadline_ = 0;
    std::uint32_t gapAfterError_ = 50;
    std::uint32_t gapAfterSuccess_ = 20;
    TVirtualVarkCommPort* port_;
};
