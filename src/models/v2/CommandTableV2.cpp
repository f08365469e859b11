// Every request of the generation-2 controller, one row per request object, in command order.
//
// Layout notation, in wire order after the command byte:
//   Byte(v)        a constant byte
//   P(n)           the one byte of parameter n;  P(n, k) its own byte k
//   All(n, m)      all m bytes of parameter n;   Run(a, b) the one-byte parameters a to b
//   Counter(v)     the four bytes of the working-time counter that view v shows
//   HeldRun(a, b)  settings image bytes a to b as the controller sent them last
//   Bits(b7 .. b0) one byte of eight bit entries, the first in 0x80: 0 or 1 for a constant
//                  bit, Bit(n) for bit entry 0 of parameter n, Bit(n, k) for its entry k,
//                  Held(i, k) for bit k of settings image byte i as the controller sent it last
// A request without a data column has an empty layout. Every setting not named in a row
// keeps its default: priority 10, acknowledgement only, 50 ms answer time, four sends,
// 100 ms gap after an error and 20 ms after success, main queue, plain frame packet.
// The comment after a row says what queues it.

#include "CommandTableV2.h"

#include <algorithm>
#include <initializer_list>

namespace {

using Items = std::vector<TRequestItemV2>;
using K = TRequestItemKindV2;
using H = TAnswerHandlerV2;

constexpr TOwnRequestV2 Req(std::uint8_t command) {
    return {command, std::nullopt};
}
constexpr TOwnRequestV2 Req(std::uint8_t command, std::uint8_t sub) {
    return {command, sub};
}

Items Byte(std::uint8_t value) {
    return {{.kind = K::ConstByte, .value = value}};
}
Items P(int number, int byte = 0) {
    return {{.kind = K::ParamByte, .number = number, .index = byte}};
}
Items All(int number, int count) {
    return {{.kind = K::ParamAllBytes, .number = number, .count = count}};
}
Items Run(int first, int last) {
    Items items;
    for (int number = first; number <= last; ++number) {
        items.push_back({.kind = K::ParamByte, .number = number});
    }
    return items;
}
Items Counter(int view) {
    return {{.kind = K::CounterAllBytes, .number = view, .count = 4}};
}

/// Settings image bytes first to last as the controller sent them last: bytes no parameter owns.
Items HeldRun(int first, int last) {
    Items items;
    for (int imageByte = first; imageByte <= last; ++imageByte) {
        items.push_back({.kind = K::HeldByte, .number = imageByte});
    }
    return items;
}

/// One bit entry of a bit byte: a constant written as 0 or 1, or a parameter's entry.
struct TBit {
    TBit(int constant) : item{.kind = K::ConstBit, .value = static_cast<std::uint8_t>(constant)} {}
    explicit TBit(TRequestItemV2 entry) : item(entry) {}
    TRequestItemV2 item;
};
TBit Bit(int number, int entry = 0) {
    return TBit(TRequestItemV2{.kind = K::ParamBit, .number = number, .index = entry});
}
/// Bit `bit` (mask 1 << bit) of settings image byte `imageByte` as the controller sent it last.
TBit Held(int imageByte, int bit) {
    return TBit(TRequestItemV2{.kind = K::HeldBit, .number = imageByte, .index = bit});
}
Items Bits(TBit b7, TBit b6, TBit b5, TBit b4, TBit b3, TBit b2, TBit b1, TBit b0) {
    return {b7.item, b6.item, b5.item, b4.item, b3.item, b2.item, b1.item, b0.item};
}

Items Seq(std::initializer_list<Items> groups) {
    Items items;
    for (const auto& group : groups) {
        items.insert(items.end(), group.begin(), group.end());
    }
    return items;
}

// Write all settings: the settings section of the settings image, byte for byte; the top four
// bits of image byte 630, which no parameter owns, go back as the controller sent them. The two-byte
// speeds 103, 104, 117 and the time 109 are split between the front and the end.
Items AllSettingsLayout() {
    // clang-format off
    return Seq({
        P(101), P(102), P(103, 1), P(104, 1),                        // offsets 2 to 5
        Run(150, 153),                                               // 6 to 9
        Bits(Bit(160, 7), Bit(160, 6), Bit(160, 5), Bit(160, 4),
             Bit(160, 3), Bit(160, 2), Bit(160, 1), Bit(160, 0)),    // 10
        P(161), P(162), P(163), P(164),                              // 11 to 14
        Bits(Bit(177), Bit(176), Bit(175), Bit(174),
             Bit(173), Bit(172), Bit(171), Bit(222)),                // 15
        P(105), P(106), P(180), P(181), P(182),                      // 16 to 20
        P(107), P(108), P(109, 0), P(110), P(111), P(112),           // 21 to 26
        Run(450, 459),                                               // 27 to 36
        All(405, 256),                                               // 37 to 292
        Bits(Held(630, 7), Held(630, 6), Held(630, 5), Held(630, 4),
             Bit(224), Bit(170), Bit(221), Bit(220)),                // 293
        P(115), P(116), P(109, 1),                                   // 294 to 296
        Run(300, 307),                                               // 297 to 304
        P(117, 1), P(118), P(119), P(120), P(121),                   // 305 to 309
        All(1210, 338),                                              // 310 to 647
        All(1211, 26),                                               // 648 to 673
        All(1215, 5),                                                // 674 to 678
        P(103, 0), P(104, 0), P(117, 0), P(223), P(226),             // 679 to 683
    });
    // clang-format on
}

// Write the information area: settings image bytes 42 to 296. What no parameter owns (the
// top six bits of byte 183 and the end from byte 185) goes back as the controller sent it.
Items InfoAreaLayout() {
    // clang-format off
    return Seq({
        Counter(600), Counter(601), Counter(602), Counter(603), Counter(604), // offsets 2 to 21
        All(610, 11), All(611, 11), All(612, 11),                             // 22 to 54
        All(613, 11), All(614, 11), All(615, 11),                             // 55 to 87
        All(620, 11), All(621, 11), All(622, 11), All(623, 11), All(624, 11), // 88 to 142
        Bits(Held(183, 7), Held(183, 6), Held(183, 5), Held(183, 4),
             Held(183, 3), Held(183, 2), Bit(631), Bit(630)),                 // 143
        P(640),                                                               // 144
        HeldRun(185, 296),                                                    // 145 to 256
    });
    // clang-format on
}

} // namespace

const std::vector<TRequestV2>& CommandTableV2() {
    // clang-format off
    static const std::vector<TRequestV2> table = {
        {.id = Req(0x01, 0x01), .role = "live-data read", .packet = "LiveDataPacket",
            .layout = Byte(0x01), .answerPayloadLength = 68, .paramCheck = false,
            .answerTimeMs = 200, .maxTries = 0, .gapAfterErrorMs = 0, .gapAfterSuccessMs = 0,
            .queue = TQueueV2::Second, .handler = H::OnLiveDataAnswer},                    // RequestLiveData, PollLiveDataSync
        {.id = Req(0x01, 0x01), .role = "live-data read ordered with the writes", .packet = "QueuedLiveDataPacket",
            .layout = Byte(0x01), .answerPayloadLength = 68, .paramCheck = false,
            .handler = H::OnLiveDataQueuedAnswer},                                         // the information-area instruction
        {.id = Req(0x02), .role = "end of calibration: sends the calibration results",
            .layout = Seq({P(106), P(180), P(181), P(182), P(107)}), .paramCheck = true},  // command 189
        {.id = Req(0x03), .role = "live switching of the gas system",
            .layout = Seq({Bits(0, 0, 0, 0, 0, 0, Bit(172), Bit(1310)),
                           Bits(Bit(1068), Bit(1067), Bit(1066), Bit(1065), Bit(1064), Bit(1063), Bit(1062), Bit(1061))}),
            .paramCheck = false},                                                          // 172, 1310, 1061 to 1068
        {.id = Req(0x05, 0x00), .role = "abort calibration", .packet = "CalibrationAbortPacket",
            .layout = Byte(0x00), .answerPayloadLength = 1021, .paramCheck = true,
            .handler = H::OnCalibrationAbortAnswer},                                       // command 187
        {.id = Req(0x08, 0x08), .role = "bootloader information read", .packet = "BootloaderInfoPacket",
            .layout = Byte(0x08), .answerPayloadLength = 15, .paramCheck = true, .answerTimeMs = 500,
            .handler = H::OnBootloaderInfoAnswer},                                         // the controller logic's firmware update
        {.id = Req(0x0A), .role = "cylinders per ignition coil", .layout = P(101), .paramCheck = true},
        {.id = Req(0x0B), .role = "multiplier map", .layout = All(405, 256), .paramCheck = true},
        {.id = Req(0x0C, 0x00), .role = "settings image read", .packet = "SettingsReadPacket",
            .layout = Byte(0x00), .answerPayloadLength = 1021, .paramCheck = false,
            .handler = H::OnSettingsAnswer},                                               // ReadSettings
        {.id = Req(0x0D), .role = "switch-panel LED thresholds and gas-level sensor type",
            .layout = Seq({P(150), P(151), P(152), P(153),
                           Bits(Bit(160, 7), Bit(160, 6), Bit(160, 5), Bit(160, 4), Bit(160, 3), Bit(160, 2), Bit(160, 1), Bit(160, 0))}),
            .paramCheck = true},
        {.id = Req(0x0E), .role = "injector type", .layout = P(112), .paramCheck = true},
        {.id = Req(0x0F), .role = "reducer temperature threshold", .layout = P(105), .paramCheck = true},
        {.id = Req(0x10, 0x00), .role = "clear the controller's error flags",
            .layout = Byte(0x00), .paramCheck = true},                                     // 1500 to 1511, 1521 to 1528; ClearErrorFlags
        {.id = Req(0x12), .role = "gas pressure sensor type", .layout = P(163), .paramCheck = true},
        {.id = Req(0x13), .role = "reducer temperature sensor type", .layout = P(161), .paramCheck = true},
        {.id = Req(0x17), .role = "strong rpm signal", .layout = Bits(0, 0, 0, 0, 0, 0, 0, Bit(171)), .paramCheck = true},
        {.id = Req(0x18), .role = "gas temperature sensor type", .layout = P(162), .paramCheck = true},
        {.id = Req(0x19), .role = "calibration values",
            .layout = Seq({P(180), P(183), P(181)}), .paramCheck = true},                  // the calibration procedure
        {.id = Req(0x1A), .role = "write all settings", .packet = "AllSettingsWritePacket",
            .layout = AllSettingsLayout(), .paramCheck = true, .answerTimeMs = 500},       // the controller logic's SendSettings
        {.id = Req(0x1B), .role = "number of cylinders", .layout = P(102), .paramCheck = true},
        {.id = Req(0x1E), .role = "minimum pressure", .layout = P(107), .paramCheck = true},
        {.id = Req(0x1F), .role = "valve switch-off time on a pressure error", .layout = P(108), .paramCheck = true},
        {.id = Req(0x20), .role = "multiplier map points 1 to 10", .layout = Run(450, 459), .paramCheck = true},
        {.id = Req(0x21), .role = "turbo engine", .layout = Bits(0, 0, 0, 0, 0, 0, 0, Bit(173)), .paramCheck = true},
        {.id = Req(0x22), .role = "time to switch to gas after start", .layout = Seq({P(109, 1), P(109, 0)}), .paramCheck = true},
        {.id = Req(0x23), .role = "time between switching successive injectors", .layout = P(110), .paramCheck = true},
        {.id = Req(0x24), .role = "injector opening and closing time", .layout = P(111), .paramCheck = true},
        {.id = Req(0x25), .role = "start calibration", .paramCheck = true},               // command 185
        {.id = Req(0x26), .role = "restore factory settings", .packet = "FactorySettingsPacket",
            .answerPayloadLength = 1021, .paramCheck = true, .answerTimeMs = 500,
            .handler = H::OnFactorySettingsAnswer},                                        // RestoreFactorySettings
        {.id = Req(0x27), .role = "manifold pressure sensor type", .layout = P(164), .paramCheck = true},
        {.id = Req(0x28), .role = "continuous error signal", .layout = Bits(0, 0, 0, 0, 0, 0, 0, Bit(175)), .paramCheck = true},
        {.id = Req(0x29), .role = "map lock", .layout = Bits(0, 0, 0, 0, 0, 0, 0, Bit(176)), .paramCheck = false},
        {.id = Req(0x2A, 0x02), .role = "clear the gas map", .layout = Bits(0, 0, 0, 0, 0, 0, 1, 0), .paramCheck = true},    // command 1205
        {.id = Req(0x2A, 0x01), .role = "clear the petrol map", .layout = Bits(0, 0, 0, 0, 0, 0, 0, 1), .paramCheck = true}, // command 1204
        {.id = Req(0x2B), .role = "working pressure", .layout = P(106), .paramCheck = true},
        {.id = Req(0x2D), .role = "petrol injectors driven by plus", .layout = Bits(0, 0, 0, 0, 0, 0, 0, Bit(177)), .paramCheck = true},
        {.id = Req(0x2E), .role = "valve off at the first pressure error", .layout = Bits(0, 0, 0, 0, 0, 0, 0, Bit(220)), .paramCheck = true},
        {.id = Req(0x2F), .role = "time to switching off successive gas injectors on a pressure error", .layout = P(115), .paramCheck = true},
        {.id = Req(0x30), .role = "limitation start time", .layout = P(116), .paramCheck = true},
        {.id = Req(0x31), .role = "fast gas-level reading", .layout = Bits(0, 0, 0, 0, 0, 0, 0, Bit(1091)), .paramCheck = false},
        {.id = Req(0x33), .role = "CNG fuel", .layout = Bits(0, 0, 0, 0, 0, 0, 0, Bit(221)), .paramCheck = true},
        {.id = Req(0x34), .role = "no data; never queued", .paramCheck = false},
        {.id = Req(0x35), .role = "gas injector corrections 1 to 8", .layout = Run(300, 307), .paramCheck = true},
        {.id = Req(0x37), .role = "minimum gas temperature", .layout = P(118), .paramCheck = true},
        {.id = Req(0x38), .role = "injector limitation duty", .layout = P(119), .paramCheck = true},
        {.id = Req(0x39), .role = "lambda probe type", .layout = P(120), .paramCheck = true},
        {.id = Req(0x3A), .role = "rpm detection threshold", .layout = P(121), .paramCheck = true},
        // It offers itself at 25 after its live-data read; the model's connection record and
        // 600 to 604 (through their counters), 610 to 615, 620 to 624, 630, 640 queue it.
        {.id = Req(0x3B), .role = "write the information area", .packet = "InfoAreaInstruction",
            .layout = InfoAreaLayout(), .answerPayloadLength = 255, .paramCheck = false, .priority = 15,
            .answerTimeMs = 500, .kind = TPacketKindV2::Instruction},
        {.id = Req(0x3C), .role = "no data; never queued", .paramCheck = false},
        {.id = Req(0x3D), .role = "Renix-type petrol injectors", .layout = Bits(0, 0, 0, 0, 0, 0, 0, Bit(170)), .paramCheck = true},
        {.id = Req(0x3E), .role = "rpm correction map", .layout = All(1210, 338), .paramCheck = true},
        {.id = Req(0x3F), .role = "temperature correction map and its anchor points",
            .layout = Seq({All(1211, 26), All(1215, 5)}), .paramCheck = true, .answerTimeMs = 500},
        {.id = Req(0x40), .role = "rpm threshold of switching to gas", .layout = Seq({P(103, 1), P(103, 0)}), .paramCheck = true},
        {.id = Req(0x41), .role = "maximum rpm on gas", .layout = Seq({P(104, 1), P(104, 0)}), .paramCheck = true},
        {.id = Req(0x42), .role = "minimum rpm on gas", .layout = Seq({P(117, 1), P(117, 0)}), .paramCheck = true},
        {.id = Req(0x43), .role = "injector control type", .layout = P(223), .paramCheck = true},
        {.id = Req(0x44), .role = "injector heater time", .layout = P(226), .paramCheck = true},
        {.id = Req(0x45), .role = "injector heater on", .layout = Bits(0, 0, 0, 0, 0, 0, 0, Bit(224)), .paramCheck = true},
    };
    // clang-format on
    return table;
}

const TRequestV2* FindRequestV2(const TOwnRequestV2& id, TQueueV2 queue) {
    const auto& table = CommandTableV2();
    const auto it = std::find_if(table.begin(), table.end(), [&](const TRequestV2& request) {
        return request.id == id && request.queue == queue;
    });
    return it != table.end() ? &*it : nullptr;
}

int LayoutByteCountV2(const std::vector<TRequestItemV2>& layout) {
    int bytes = 0;
    int openBits = 0;
    const auto closeBits = [&] {
        if (openBits > 0) {
            ++bytes;
            openBits = 0;
        }
    };
    for (const auto& item : layout) {
        switch (item.kind) {
        case K::ConstByte:
        case K::ParamByte:
        case K::ParamAllBytes:
        case K::CounterAllBytes:
        case K::HeldByte:
            // A byte entry after a run of fewer than eight bits starts a byte of its own.
            closeBits();
            bytes += item.count;
            break;
        case K::ConstBit:
        case K::ParamBit:
        case K::HeldBit:
            if (++openBits == 8) {
                closeBits();
            }
            break;
        }
    }
    closeBits();
    return bytes;
}
