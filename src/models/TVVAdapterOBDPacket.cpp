/*
 * Wraps a controller request in the adapter's header and unwraps the adapter's answer. GetPayload
 * has BuildAdapterHeader make the header afresh on each call, from the current byte count, answer
 * time and command. The byte count and the answer lengths are shifted by the adapter's own bytes,
 * so callers deal in data lengths while the base class sees the full ones.
 */
#include "TVVAdapterOBDPacket.h"

#include <algorithm>
#include <utility>

TVVAdapterOBDPacket::TVVAdapterOBDPacket(TVirtualVarkTransmissionQueue* queue, std::uint32_t priority,
                                         bool paramCheck)
    : TVVTransmissionCombinedPacket_v2(queue, priority, paramCheck) {
    // Inside the constructor this resolves to this class's version, so the base class receives 2,
    // not 0.
    SetAnswerPayloadLength(0);
    SetAnswerTime(kDefaultAnswerTimeMs);
}

TVVAdapterOBDPacket::TVVAdapterOBDPacket() : TVVAdapterOBDPacket(nullptr, 10, false) {}

TVVAdapterOBDPacket::~TVVAdapterOBDPacket() {
    postPacket_.reset();
    prePacket_.reset();
}

void TVVAdapterOBDPacket::Enqueue() {
    if (prePacket_) {
        prePacket_->Enqueue();
    }
    TVVTransmissionCombinedPacket_v2::Enqueue();
    if (postPacket_) {
        postPacket_->Enqueue();
    }
}

bool TVVAdapterOBDPacket::HasSucceeded() const {
    const TBytes answer = GetAnswer();
    // Eight bytes hold exactly one datum, at index 6; a longer answer that begins with 0x81 is
    // ordinary data.
    if (answer.size() == kAnswerOverhead + 1 && (answer[6] == kRefusalA || answer[6] == kRefusalB)) {
        return false;
    }
    return TVVTransmissionCombinedPacket_v2::HasSucceeded();
}

std::int32_t TVVAdapterOBDPacket::GetByteCount() const {
    return TVVTransmissionCombinedPacket_v2::GetByteCount() + static_cast<std::int32_t>(kHeaderSize);
}

void TVVAdapterOBDPacket::GetPayload(TBytes& out) {
    TBytes header;
    BuildAdapterHeader(header);
    out.insert(out.begin(), header.begin(), header.end());
    // The call names TVVTransmissionCombinedPacket, not the _v2 parent, so nothing a _v2 override
    // might add gets in here.
    TVVTransmissionCombinedPacket::GetPayload(out);
}

bool TVVAdapterOBDPacket::VerifyAnswer(const TBytes& bytes) {
    if (!TVVTransmissionCombinedPacket_v2::VerifyAnswer(bytes)) {
        return false;
    }
    // Command 0x03 must come back as 0x83. In a 6-byte answer byte 5 is the last byte, the sum, so
    // there is no echo to compare.
    return bytes.size() <= 6 || bytes[5] == (adapterCommand_ | kEchoBit);
}

void TVVAdapterOBDPacket::SetAnswerPayloadLength(std::int32_t length) {
    TVVTransmissionCombinedPacket_v2::SetAnswerPayloadLength(length + 2);
}

std::int32_t TVVAdapterOBDPacket::GetAnswerPayloadLength() const {
    return TVVTransmissionCombinedPacket_v2::GetAnswerPayloadLength() - 2;
}

TBytes TVVAdapterOBDPacket::GetAnswerPayload() const {
    const TBytes answer = GetAnswer();
    if (answer.size() <= kAnswerOverhead) {
        return {};
    }
    // A 9-byte answer yields the two bytes at indexes 6 and 7.
    return TBytes(answer.begin() + 6, answer.end() - 1);
}

void TVVAdapterOBDPacket::SetAdapterFlag(bool value) {
    adapterFlag_ = value;
}

void TVVAdapterOBDPacket::SetPrePacket(std::shared_ptr<TVVTransmissionCombinedPacket> packet) {
    prePacket_ = std::move(packet);
}

void TVVAdapterOBDPacket::SetPostPacket(std::shared_ptr<TVVTransmissionCombinedPacket> packet) {
    postPacket_ = std::move(packet);
}

void TVVAdapterOBDPacket::BuildAdapterHeader(TBytes& header) {
    // GetByteCount is virtual, so bytes appended by a derived packet are counted too: a count of
    // 10 gives 6, and two more bytes give 8.
    const auto count = static_cast<unsigned>(std::max(GetByteCount() - 4, 0));
    // The budget field holds 16 bits; a longer answer time gives the adapter the most it can name.
    const auto budget = static_cast<unsigned>(
        std::min<std::int64_t>(std::int64_t{std::max(GetAnswerTime(), 0)} * 8 / 10, 0xFFFF));
    header.assign(kHeaderSize, 0);
    header[0] = startByte_;
    header[1] = kAdapterMark;
    header[2] = static_cast<std::uint8_t>(count & 0xFFU);
    header[3] = static_cast<std::uint8_t>((count >> 8) & 0xFFU);
    header[4] = headerByte4_;
    header[5] = headerByte5_;
    // The default 1000 ms gives 800, or 0x0320, sent as 0x20 then 0x03.
    header[6] = static_cast<std::uint8_t>(budget & 0xFFU);
    header[7] = static_cast<std::uint8_t>((budget >> 8) & 0xFFU);
    header[8] = adapterFlag_ ? 1 : 0;
    header[9] = adapterCommand_;
}
