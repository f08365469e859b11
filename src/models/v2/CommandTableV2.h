#pragma once

#include "TableRowV2.h"

#include <cstdint>
#include <vector>

/// What one entry of a request layout puts on the wire. Each kind is one call of the combined
/// packet's entry operations; bits are packed eight to a byte, the first bit of a byte in 0x80.
enum class TRequestItemKindV2 {
    ConstByte,       ///< `value` (`AddConstByte`)
    ParamByte,       ///< own byte `index` of parameter `number` (`AssignByte`)
    ParamAllBytes,   ///< all `count` bytes of parameter `number`, in index order (`AssignAllBytes`)
    CounterAllBytes, ///< the four bytes of the unregistered counter shown by view `number` (`AssignAllBytes`)
    ConstBit,        ///< `value`, 0 or 1 (`AddConstBit`)
    ParamBit,        ///< bit entry `index` of parameter `number` (`AssignBit`)
    HeldByte,        ///< settings image byte `number` as the controller sent it last (0 before)
    HeldBit,         ///< bit `index` (mask 1 << index) of settings image byte `number`, likewise
};

/// One entry of a request layout. Only the fields its kind names are meaningful.
struct TRequestItemV2 {
    TRequestItemKindV2 kind = TRequestItemKindV2::ConstByte;
    int number = 0;         ///< parameter number; for a counter, the view that shows it; for a held entry, the image byte
    int index = 0;          ///< own byte index or bit entry
    int count = 1;          ///< bytes the entry puts on the wire; 1 for a single byte
    std::uint8_t value = 0; ///< constant byte or bit

    friend bool operator==(const TRequestItemV2&, const TRequestItemV2&) = default;
};

/// The queue a request object is created on.
enum class TQueueV2 {
    Main,   ///< the model's main queue, ordered with the writes
    Second, ///< the live-data queue with its twenty channels
};

/// The class of the request object.
enum class TPacketKindV2 {
    FramePacket, ///< `TVVTransmissionCombinedPacket_v2`
    Instruction, ///< `TVVInstrukcjaIOS`, which has its live data answered before it goes out
};

/// The model operation subscribed to the request's succeeded event, named like the operation.
enum class TAnswerHandlerV2 {
    None,
    OnLiveDataAnswer,         ///< live block, from the second queue's request
    OnLiveDataQueuedAnswer,   ///< live block, from the main queue's request
    OnCalibrationAbortAnswer, ///< settings image
    OnBootloaderInfoAnswer,   ///< bootloader information
    OnSettingsAnswer,         ///< settings image
    OnFactorySettingsAnswer,  ///< settings image
};

/// One request object of the generation-2 model and everything the model applies to it.
///
/// On the wire a request is the start byte 0xF0, the command byte `id.command`, the bytes and
/// packed bits of `layout`, and the sum. Neither the start byte nor the command byte is part
/// of `layout`; a sub-command byte is, as its first entry.
struct TRequestV2 {
    /// Command byte, and the first data byte where that tells request objects apart or is a
    /// sub-command; the same identity that a parameter row names as its own write request.
    TOwnRequestV2 id{};
    const char* role = "";                ///< what the request does, for diagnostics
    const char* packet = "";              ///< the model's member name where it has a name of its own; else ""
    std::vector<TRequestItemV2> layout{}; ///< the data after the command byte, in wire order
    int answerPayloadLength = 0;          ///< 0: a five-byte acknowledgement
    bool paramCheck = false;              ///< the request passes the write gate
    std::uint32_t priority = 10;
    int answerTimeMs = 50;
    int maxTries = 4; ///< sends before the failed event; 0 and 1 both send once
    std::uint32_t gapAfterErrorMs = 100;
    std::uint32_t gapAfterSuccessMs = 20;
    TQueueV2 queue = TQueueV2::Main;
    TPacketKindV2 kind = TPacketKindV2::FramePacket;
    TAnswerHandlerV2 handler = TAnswerHandlerV2::None;
};

/// Every request object of the generation-2 model, in command order. Two live-data requests
/// share command 0x01 (one per queue) and two map-clear requests share 0x2A (told apart by
/// `id.sub`); every other command has one request.
const std::vector<TRequestV2>& CommandTableV2();

/// The request with this identity on this queue, or nullptr.
const TRequestV2* FindRequestV2(const TOwnRequestV2& id, TQueueV2 queue = TQueueV2::Main);

/// Bytes that a layout puts on the wire: whole bytes, plus one per started group of eight bits.
int LayoutByteCountV2(const std::vector<TRequestItemV2>& layout);
