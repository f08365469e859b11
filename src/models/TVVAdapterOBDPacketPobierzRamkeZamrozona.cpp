/*
 * Appends a PID and a frame number to the adapter request and splits the answer data into a frame
 * byte and value bytes. GetByteCount and GetPayload must grow by the same two bytes, because the
 * header's length field comes from the count, not from the bytes written.
 */
#include "TVVAdapterOBDPacketPobierzRamkeZamrozona.h"

TVVAdapterOBDPacketPobierzRamkeZamrozona::TVVAdapterOBDPacketPobierzRamkeZamrozona(
    TVirtualVarkTransmissionQueue* queue, std::uint32_t priority, bool paramCheck)
    : TVVAdapterOBDPacket(queue, priority, paramCheck) {}

TVVAdapterOBDPacketPobierzRamkeZamrozona::~TVVAdapterOBDPacketPobierzRamkeZamrozona() = default;

std::int32_t TVVAdapterOBDPacketPobierzRamkeZamrozona::GetByteCount() const {
    return TVVAdapterOBDPacket::GetByteCount() + 2;
}

void TVVAdapterOBDPacketPobierzRamkeZamrozona::GetPayload(TBytes& out) {
    TVVAdapterOBDPacket::GetPayload(out);
    out.push_back(static_cast<std::uint8_t>(pid_ & 0xFFU));
    out.push_back(static_cast<std::uint8_t>(frameNumber_ & 0xFFU));
}

std::uint8_t TVVAdapterOBDPacketPobierzRamkeZamrozona::GetFrameByte() const {
    const TBytes data = GetAnswerPayload();
    // Only a lone 0x82 means no value; with bytes after it, it is returned as the frame byte.
    if (data.empty() || (data.size() == 1 && data[0] == kNoValue)) {
        return 0;
    }
    return data[0];
}

TBytes TVVAdapterOBDPacketPobierzRamkeZamrozona::GetPidData() const {
    const TBytes data = GetAnswerPayload();
    if (data.size() <= 1) {
        return {};
    }
    return TBytes(data.begin() + 1, data.end());
}
