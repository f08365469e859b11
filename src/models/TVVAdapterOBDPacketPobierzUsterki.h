#pragma once

#include "TVVAdapterOBDPacket.h"

#include <string>
#include <vector>

/// An adapter request whose answer lists trouble codes: a source byte, then two bytes per
/// code (a pair of zero bytes is filler). The decoders read the last received answer and do
/// not look at the outcome: callers check `HasSucceeded` first.
class TVVAdapterOBDPacketPobierzUsterki : public TVVAdapterOBDPacket {
public:
    TVVAdapterOBDPacketPobierzUsterki(TVirtualVarkTransmissionQueue* queue, std::uint32_t priority,
                                      bool paramCheck);
    ~TVVAdapterOBDPacketPobierzUsterki() override;

    /// The codes in answer order, as texts such as "P0133": the letter from the top two bits
    /// of the first byte (P, C, B, U), then its low six bits and the second byte as upper-case
    /// hexadecimal pairs. A single byte left over at the end is ignored.
    [[nodiscard]] std::vector<std::string> GetTroubleCodes() const;
    /// The source byte as two upper-case hexadecimal digits when the answer holds a code,
    /// otherwise "???".
    [[nodiscard]] std::string GetSourceText() const;
};
