#pragma once

#include "Bytes.h"
#include "TVVTransmissionCombinedPacket.h"

#include <cstdint>

class TVirtualVarkCommPortSocket;
class TVirtualVarkTransmissionQueue;

/// The request/answer exchange of the generation-2 serial protocol, kept by every later
/// generation. The request is the payload of the entry list followed by its 8-bit sum; the
/// answer is the request's byte 0, the answer's total length (high byte first), the
/// request's byte 1, the answer payload and the 8-bit sum of all bytes before it.
///
/// A bad answer sends the request again, with the packet's own priority plus 10, until
/// the packet has been sent max tries times; then the failed event fires. Answer bytes
/// never reach parameters here: the model decodes `GetAnswerPayload` in its handlers of
/// the succeeded event.
class TVVTransmissionCombinedPacket_v2 : public TVVTransmissionCombinedPacket {
public:
    /// Parameter check: the packet must pass the write gate of the generation-2 queue.
    TVVTransmissionCombinedPacket_v2(TVirtualVarkTransmissionQueue* queue, std::uint32_t priority,
                                     bool paramCheck);
    ~TVVTransmissionCombinedPacket_v2() override;

    /// Clears the aborted state and offers the packet with its priority; a refusal ends
    /// in exactly one failed event.
    void Enqueue() override;
    /// Builds the frame afresh from the parameters' current bytes, loads the channel (may
    /// be none) and starts the exchange; fires the sent event and counts the try.
    void Send(TVirtualVarkCommPortSocket* channel) override;
    /// Fires the failed event and forgets the tries; the completion of the exchange in
    /// flight then only fires the failed event again, without looking at the answer.
    void Abort() override;
    /// Takes the channel's answer and ends in the succeeded event, a retry, or the failed
    /// event.
    void Complete(TVirtualVarkCommPortSocket* channel) override;
    /// Appends the end marker, then builds the frame.
    void FinishRequest() override;

    /// The request becomes the payload followed by its sum, and the expected answer header
    /// is built with it. A payload shorter than two bytes raises std::out_of_range.
    virtual void BuildFrame();
    /// Offers the packet again with its own priority plus 10; fires the requeued event.
    /// False when the queue did not take it.
    [[nodiscard]] virtual bool Retry();
    /// Takes the bytes as the answer and fires the succeeded event, unchecked.
    virtual void SetAnswer(const TBytes& bytes);
    /// Length, bytes 0 and 3 against the request, and the sum. With the length in the
    /// header, a good answer sets the answer payload length from it.
    [[nodiscard]] virtual bool VerifyAnswer(const TBytes& bytes);
    /// More than three bytes, byte 0 is the request's byte 0 and byte 3 its command byte.
    [[nodiscard]] virtual bool MatchesAnswerHeader(const TBytes& bytes) const;
    [[nodiscard]] virtual bool GetParamCheckFlag() const;
    [[nodiscard]] virtual bool GetMarkFlag() const;
    /// The request's byte 1; 0 before a frame has been built.
    [[nodiscard]] virtual std::uint8_t GetCommandByte() const;
    virtual void SetAnswerPayloadLength(std::int32_t length);
    [[nodiscard]] virtual std::int32_t GetAnswerPayloadLength() const;
    /// The answer payload length plus the five bytes of header and sum.
    [[nodiscard]] virtual std::int32_t GetAnswerLength() const;
    /// The answer from byte 4 up to its sum byte; empty for answers of five bytes or less.
    [[nodiscard]] virtual TBytes GetAnswerPayload() const;
    [[nodiscard]] virtual TBytes GetAnswer() const;
    virtual void SetAnswerTime(std::int32_t ms);
    /// Sends before the failed event; 0 and 1 both mean a single send.
    virtual void SetMaxRetries(std::int32_t count);
    virtual void SetParamCheckFlag(bool value);
    /// A flag for the packet's owners; the packet never consults it.
    virtual void SetMarkFlag(bool value);
    /// Answers of variable length, whose total length is read from their bytes 1 and 2.
    virtual void SetLengthInHeader(bool value);
    /// The sum of all bytes modulo 256.
    [[nodiscard]] virtual std::uint8_t Checksum(const TBytes& bytes) const;
    virtual void SetGapAfterError(std::uint32_t ms);
    virtual void SetGapAfterSuccess(std::uint32_t ms);
    /// `Enqueue` unless the packet already waits in its queue.
    virtual void EnqueueIfNotQueued();
    /// Every send's longest exchange on the port, with its answer time and error gap.
    [[nodiscard]] TMillis GetLongestDuration(const TVirtualVarkCommPort& port) const override;

    [[nodiscard]] const TBytes& GetRequest() const { return request_; }
    [[nodiscard]] const TBytes& GetExpectedHeader() const { return expectedHeader_; }
    [[nodiscard]] std::int32_t GetTries() const { return tries_; }
    [[nodiscard]] std::int32_t GetMaxRetries() const { return maxTries_; }
    /// The answer time in ms as last set.
    [[nodiscard]] std::int32_t GetAnswerTime() const { return answerTime_; }
    /// A request that means something only with parameters in it: while it holds none, its
    /// main queue refuses it before the write gate, so it never goes out bare.
    void SetRefusedWhileEmpty(bool value) { refusedWhileEmpty_ = value; }
    [[nodiscard]] bool IsRefusedWhileEmpty() const { return refusedWhileEmpty_; }

protected:
    [[nodiscard]] bool IsAborted() const { return aborted_; }
    void SetAborted(bool value) { aborted_ = value; }
    void SetTries(std::int32_t value) { tries_ = value; }
    /// The end of an exchange whose answer failed: another try while tries remain,
    /// otherwise the failed event (unless the queue already told the refusal).
    void EndBadExchange();

private:
    TBytes request_;
    TBytes answer_ = TBytes(5, 0);
    TBytes expectedHeader_;
    bool lengthInHeader_ = false;
    bool mark_ = false;
    bool paramCheck_;
    bool aborted_ = false;
    std::int32_t answerPayloadLength_ = 0;
    std::int32_t answerTime_ = 50;
    std::int32_t maxTries_ = 4;
    std::int32_t tries_ = 0;
    std::uint32_t gapAfterError_ = 100;
    std::uint32_t gapAfterSuccess_ = 20;
    // Set by a retry that a queue blocked in reject mode refused: the queue has fired the
    // failed event itself, and a second one would roll back twice.
    bool refusalTold_ = false;
    bool refusedWhileEmpty_ = false;
};
