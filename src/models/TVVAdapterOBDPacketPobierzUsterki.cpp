/*
 * Turns the data of the last answer into trouble code texts, reading byte pairs that start after
 * the source byte at index 0.
 */
#include "TVVAdapterOBDPacketPobierzUsterki.h"

#include <cstdio>

namespace {

std::string Hex(unsigned value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value & 0xFFU);
    return text;
}

} // namespace

TVVAdapterOBDPacketPobierzUsterki::TVVAdapterOBDPacketPobierzUsterki(TVirtualVarkTransmissionQueue* queue,
                                                                     std::uint32_t priority, bool paramCheck)
    : TVVAdapterOBDPacket(queue, priority, paramCheck) {}

TVVAdapterOBDPacketPobierzUsterki::~TVVAdapterOBDPacketPobierzUsterki() = default;

std::vector<std::string> TVVAdapterOBDPacketPobierzUsterki::GetTroubleCodes() const {
    static constexpr char kLetters[] = {'P', 'C', 'B', 'U'};
    const TBytes data = GetAnswerPayload();
    std::vector<std::string> codes;
    for (std::size_t i = 1; i + 1 < data.size(); i += 2) {
        const std::uint8_t a = data[i];
        const std::uint8_t b = data[i + 1];
        // Filler is skipped without ending the loop, so codes behind it are still found.
        if (a == 0 && b == 0) {
            continue;
        }
        // The pair 0x41, 0x23 gives "C0123": 0x41 >> 6 is 1, and its low six bits are 0x01.
        codes.push_back(kLetters[a >> 6] + Hex(a & 0x3FU) + Hex(b));
    }
    return codes;
}

std::string TVVAdapterOBDPacketPobierzUsterki::GetSourceText() const {
    // A code needs at least three data bytes, so index 0 below exists.
    if (GetTroubleCodes().empty()) {
        return "???";
    }
    return Hex(GetAnswerPayload()[0]);
}
