#pragma once

#include "Bytes.h"
#include "TVVTransmissionCombinedPacket_v2.h"

#include <cstdint>
#include <memory>

class TVirtualVarkTransmissionQueue;

/// A request for the OBD adapter behind the controller, carried as an ordinary request of the
/// controller's protocol. A fixed 10-byte adapter header goes in front of the bytes the
/// entries make:
///
///   0xF0, 'R', frame length - 5 (two bytes, low first), header byte 4, header byte 5,
///   the adapter's time budget in ms (answer time x 0.8, two bytes, low first),
///   1 with the adapter flag set (else 0), the adapter command.
///
/// The answer is [0xF0, total length (high first), 'R', adapter reply byte, command | 0x80,
/// data ..., sum]; the packet checks the command's echo and hands out only the data. An
/// answer of the single datum 0x81 or 0x83 is the adapter's refusal: the exchange succeeds
/// on the link, but `HasSucceeded` reports false.
///
/// Owners set the answer data length, modes, tries and answer time, then the header bytes,
/// the adapter command and the flag, add entries if any and call `FinishRequest`. The frame
/// is built again at every send, so members changed later take effect at the next send.
class TVVAdapterOBDPacket : public TVVTransmissionCombinedPacket_v2 {
public:
    static constexpr std::uint8_t kStartByte = 0xF0;
    static constexpr std::uint8_t kAdapterMark = 0x52;
    static constexpr std::size_t kHeaderSize = 10;
    /// Bytes of an answer around its data: frame header, two adapter reply bytes, sum.
    static constexpr std::size_t kAnswerOverhead = 7;
    static constexpr std::uint8_t kEchoBit = 0x80;
    /// The adapter's refusals, each the single datum of an answer.
    static constexpr std::uint8_t kRefusalA = 0x81;
    static constexpr std::uint8_t kRefusalB = 0x83;
    static constexpr std::int32_t kDefaultAnswerTimeMs = 1000;

    // Adapter commands.
    static constexpr std::uint8_t kCmdStoredTroubleCodes = 0x03;
    static constexpr std::uint8_t kCmdClearTroubleCodes = 0x04;
    static constexpr std::uint8_t kCmdPendingTroubleCodes = 0x07;
    static constexpr std::uint8_t kCmdFreezeFramePid = 0x31;
    static constexpr std::uint8_t kCmdSession = 0x40;
    static constexpr std::uint8_t kCmdIdentity = 0x7D;
    static constexpr std::uint8_t kCmdSearch = 0x7E;
    static constexpr std::uint8_t kCmdFirmwareUpdate = 0x7F;

    TVVAdapterOBDPacket(TVirtualVarkTransmissionQueue* queue, std::uint32_t priority, bool paramCheck);
    /// A packet that is only encoded, never queued: no queue, priority 10, no parameter check.
    TVVAdapterOBDPacket();
    ~TVVAdapterOBDPacket() override;

    /// Offers the pre-packet, this packet and the post-packet, each on its own: a refusal of
    /// one does not keep the others back.
    void Enqueue() override;
    /// False for an adapter refusal; otherwise the outcome of the last exchange.
    [[nodiscard]] bool HasSucceeded() const override;
    /// The entries' bytes plus the adapter header.
    [[nodiscard]] std::int32_t GetByteCount() const override;
    /// Puts the adapter header in front of out, then appends the entries' bytes.
    void GetPayload(TBytes& out) override;
    /// The generation-2 check, then, for an answer longer than 6 bytes, the command's echo in
    /// byte 5.
    [[nodiscard]] bool VerifyAnswer(const TBytes& bytes) override;
    /// The adapter's answer data length; its two reply bytes come on top.
    void SetAnswerPayloadLength(std::int32_t length) override;
    [[nodiscard]] std::int32_t GetAnswerPayloadLength() const override;
    /// The answer data: without frame header, adapter reply bytes and sum; empty for an
    /// answer of 7 bytes or less.
    [[nodiscard]] TBytes GetAnswerPayload() const override;

    virtual void SetAdapterFlag(bool value);
    virtual void SetPrePacket(std::shared_ptr<TVVTransmissionCombinedPacket> packet);
    virtual void SetPostPacket(std::shared_ptr<TVVTransmissionCombinedPacket> packet);
    /// Makes header exactly the 10 adapter header bytes.
    virtual void BuildAdapterHeader(TBytes& header);

    [[nodiscard]] bool GetAdapterFlag() const { return adapterFlag_; }
    [[nodiscard]] const std::shared_ptr<TVVTransmissionCombinedPacket>& GetPrePacket() const {
        return prePacket_;
    }
    [[nodiscard]] const std::shared_ptr<TVVTransmissionCombinedPacket>& GetPostPacket() const {
        return postPacket_;
    }

    /// Request bytes 4 and 5 go out unchanged; the adapter echoes its command in answer
    /// byte 5 with bit 7 set.
    void SetHeaderByte4(std::uint8_t value) { headerByte4_ = value; }
    void SetHeaderByte5(std::uint8_t value) { headerByte5_ = value; }
    void SetAdapterCommand(std::uint8_t value) { adapterCommand_ = value; }
    [[nodiscard]] std::uint8_t GetHeaderByte4() const { return headerByte4_; }
    [[nodiscard]] std::uint8_t GetHeaderByte5() const { return headerByte5_; }
    [[nodiscard]] std::uint8_t GetAdapterCommand() const { return adapterCommand_; }

private:
    std::uint8_t startByte_ = kStartByte;
    bool adapterFlag_ = false;
    std::shared_ptr<TVVTransmissionCombinedPacket> prePacket_;
    std::shared_ptr<TVVTransmissionCombinedPacket> postPacket_;
    std::uint8_t headerByte4_ = 0;
    std::uint8_t headerByte5_ = 1;
    std::uint8_t adapterCommand_ = 0;
};
