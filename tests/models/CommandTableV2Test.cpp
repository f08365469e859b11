// Checks of the generation-2 command table: its requests against the parameter rows (who owns
// which request, where each byte sits in the settings image) and against the simulated
// controller, whose knowledge of request lengths and memory was written on its own.

#include "CommandTableV2.h"
#include "ParamTableV2.h"
#include "RowSizeV2.h"
#include "SimulatedVarkV2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

using C = TParamClassV2;
using K = TRequestItemKindV2;
using Sim = SimulatedVarkV2;

std::string Name(const TRequestV2& request) {
    std::ostringstream out;
    out << "request 0x" << std::hex << int{request.id.command};
    if (request.id.sub) {
        out << " sub 0x" << int{*request.id.sub};
    }
    if (request.queue == TQueueV2::Second) {
        out << " (second queue)";
    }
    return out.str();
}

// What a wire position belongs to: an own byte or bit entry of a parameter, or of the counter
// that a view shows.
struct TKey {
    int number = 0;
    bool counter = false;
    int index = 0;
    bool bit = false;

    friend auto operator<=>(const TKey&, const TKey&) = default;
};

std::string Describe(const TKey& key) {
    std::ostringstream out;
    out << (key.counter ? "counter of " : "") << key.number << (key.bit ? " bit " : " byte ") << key.index;
    return out.str();
}

// One position of a request's data, found by walking the layout the way the combined packet
// packs it: bits from 0x80 down, and a byte entry after an open run of bits starts a new byte.
struct TSlot {
    int offset = 0;                                   ///< from the first byte after the command byte
    std::uint8_t mask = 0xFF;                         ///< 0xFF for a whole byte
    std::optional<TKey> key;                          ///< none: a constant
    std::uint8_t value = 0;                           ///< the constant
    std::optional<std::pair<int, std::uint8_t>> held; ///< image byte and mask it gives back
};

struct TWire {
    std::vector<TSlot> slots;
    int byteCount = 0;
};

TWire Walk(const std::vector<TRequestItemV2>& layout) {
    TWire wire;
    int offset = 0;
    int openBits = 0;
    for (const auto& item : layout) {
        const bool isBit = item.kind == K::ConstBit || item.kind == K::ParamBit || item.kind == K::HeldBit;
        if (!isBit && openBits > 0) {
            ++offset;
            openBits = 0;
        }
        switch (item.kind) {
        case K::ConstByte:
            wire.slots.push_back({offset++, 0xFF, std::nullopt, item.value, {}});
            break;
        case K::ParamByte:
            wire.slots.push_back({offset++, 0xFF, TKey{item.number, false, item.index, false}, 0, {}});
            break;
        case K::ParamAllBytes:
        case K::CounterAllBytes:
            for (int i = 0; i < item.count; ++i) {
                wire.slots.push_back(
                    {offset++, 0xFF, TKey{item.number, item.kind == K::CounterAllBytes, i, false}, 0, {}});
            }
            break;
        case K::HeldByte:
            wire.slots.push_back(
                {offset++, 0xFF, std::nullopt, 0, std::pair{item.number, std::uint8_t{0xFF}}});
            break;
        case K::ConstBit:
        case K::ParamBit:
        case K::HeldBit: {
            const auto mask = static_cast<std::uint8_t>(0x80U >> openBits);
            std::optional<TKey> key;
            if (item.kind == K::ParamBit) {
                key = TKey{item.number, false, item.index, true};
            }
            std::optional<std::pair<int, std::uint8_t>> held;
            if (item.kind == K::HeldBit) {
                held = std::pair{item.number, static_cast<std::uint8_t>(1U << item.index)};
            }
            wire.slots.push_back({offset, mask, key, item.value, held});
            if (++openBits == 8) {
                ++offset;
                openBits = 0;
            }
            break;
        }
        }
    }
    wire.byteCount = offset + (openBits > 0 ? 1 : 0);
    return wire;
}

// Where the parameter rows say the answers put each own byte and bit. A mask of 0 marks a bit
// entry that is stored from a zero byte: it belongs to that answer byte but is not read.
struct TClaim {
    TAnswerV2 answer = TAnswerV2::Settings;
    int at = 0;
    std::uint8_t mask = 0xFF;
};

std::multimap<TKey, TClaim> Claims() {
    std::multimap<TKey, TClaim> claims;
    const auto add = [&](int number, bool counter, const std::vector<TReadFromV2>& readFrom) {
        for (const auto& r : readFrom) {
            for (int i = 0; i < r.count; ++i) {
                switch (r.store) {
                case TStoreV2::Bytes:
                    claims.insert(
                        {{number, counter, r.entry + i, false}, {r.answer, r.answerByte + i, 0xFF}});
                    break;
                case TStoreV2::Bit:
                    claims.insert({{number, counter, r.entry + i, true}, {r.answer, r.answerByte, r.mask}});
                    break;
                case TStoreV2::ZeroBits:
                    claims.insert({{number, counter, r.entry + i, true}, {r.answer, r.answerByte, 0}});
                    break;
                }
            }
        }
    };
    for (const auto& row : ParamTableV2()) {
        add(row.number, false, row.readFrom);
    }
    for (const auto& counter : ParamCountersV2()) {
        add(counter.shownBy, true, counter.readFrom);
    }
    return claims;
}

const TRequestV2& Request(TOwnRequestV2 id) {
    const TRequestV2* request = FindRequestV2(id);
    if (request == nullptr) {
        throw std::runtime_error("no request");
    }
    return *request;
}

TSize OwnSize(const TParamRowV2& row) {
    return SizeOf(row.cls, row.construction);
}

std::set<TKey> AllKeysOf(const TParamRowV2& row) {
    std::set<TKey> keys;
    const TSize size = OwnSize(row);
    for (int i = 0; i < size.bytes; ++i) {
        keys.insert({row.number, false, i, false});
    }
    for (int i = 0; i < size.bits; ++i) {
        keys.insert({row.number, false, i, true});
    }
    return keys;
}

std::set<TKey> KeysOf(const TRequestV2& request) {
    std::set<TKey> keys;
    for (const auto& slot : Walk(request.layout).slots) {
        if (slot.key) {
            keys.insert(*slot.key);
        }
    }
    return keys;
}

bool IsErrorFlag(int number) {
    return number >= 1500 && number <= 1528;
}

// The data of a request with the given parameter bytes: constants as the layout says, every
// parameter byte and bit taken from the same position of `fill`.
TBytes Data(const TRequestV2& request, const TBytes& fill) {
    const TWire wire = Walk(request.layout);
    TBytes data(static_cast<std::size_t>(wire.byteCount), 0);
    for (const auto& slot : wire.slots) {
        const auto at = static_cast<std::size_t>(slot.offset);
        if (!slot.key) {
            if (slot.mask == 0xFF) {
                data[at] = slot.value;
            } else if (slot.value != 0) {
                data[at] = static_cast<std::uint8_t>(data[at] | slot.mask);
            }
        } else if (slot.mask == 0xFF) {
            data[at] = fill[at];
        } else {
            data[at] = static_cast<std::uint8_t>(data[at] | (fill[at] & slot.mask));
        }
    }
    return data;
}

TBytes Frame(const TRequestV2& request, const TBytes& data) {
    TBytes payload;
    payload.reserve(data.size() + 2);
    payload.push_back(Sim::kStartByte);
    payload.push_back(request.id.command);
    payload.insert(payload.end(), data.begin(), data.end());
    return Sim::RequestFrame(payload);
}

TEST(CommandTableV2, RequestsAreUniqueInCommandOrderWithTheirSettings) {
    const auto& table = CommandTableV2();
    std::set<std::tuple<int, int, TQueueV2>> seen;
    int framePackets = 0;
    int checked = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& request = table[i];
        SCOPED_TRACE(Name(request));
        EXPECT_TRUE(seen.insert({request.id.command, request.id.sub.value_or(-1), request.queue}).second)
            << "identity given twice";
        if (i > 0) {
            EXPECT_LE(table[i - 1].id.command, request.id.command);
        }
        EXPECT_EQ(FindRequestV2(request.id, request.queue), &request);
        if (request.kind == TPacketKindV2::FramePacket) {
            ++framePackets;
            checked += request.paramCheck ? 1 : 0;
            EXPECT_EQ(request.priority, 10u);
        }
        // Only the live read of the second queue is sent once, answers within 200 ms and
        // leaves no gap; the slower requests get 500 ms.
        const bool secondQueue = request.queue == TQueueV2::Second;
        EXPECT_EQ(secondQueue, std::string(request.packet) == "LiveDataPacket");
        EXPECT_EQ(request.maxTries, secondQueue ? 0 : 4);
        EXPECT_EQ(request.gapAfterErrorMs, secondQueue ? 0u : 100u);
        EXPECT_EQ(request.gapAfterSuccessMs, secondQueue ? 0u : 20u);
        const std::set<int> slow = {0x08, 0x1A, 0x26, 0x3B, 0x3F};
        EXPECT_EQ(request.answerTimeMs, secondQueue ? 200 : slow.count(request.id.command) ? 500 : 50);
    }
    EXPECT_EQ(framePackets, 57);
    EXPECT_EQ(checked, 49);

    const auto& instruction = Request({0x3B, std::nullopt});
    EXPECT_EQ(instruction.kind, TPacketKindV2::Instruction);
    EXPECT_EQ(instruction.priority, 15u);
    EXPECT_EQ(std::count_if(table.begin(), table.end(),
                            [](const TRequestV2& r) { return r.kind == TPacketKindV2::Instruction; }),
              1);

    // The gate lets these through unasked: the reads, the live switching, the map lock, the
    // fast gas-level reading, the two unused commands and the information area.
    std::multiset<int> unchecked;
    for (const auto& request : table) {
        if (!request.paramCheck) {
            unchecked.insert(request.id.command);
        }
    }
    EXPECT_EQ(unchecked, (std::multiset<int>{0x01, 0x01, 0x03, 0x0C, 0x29, 0x31, 0x34, 0x3B, 0x3C}));
}

TEST(CommandTableV2, NamedPacketsAndHandlers) {
    using H = TAnswerHandlerV2;
    struct TNamed {
        TOwnRequestV2 id;
        TQueueV2 queue;
        const char* packet;
        H handler;
        std::size_t answer;
    };
    // clang-format off
    const std::vector<TNamed> named = {
        {{0x01, 0x01}, TQueueV2::Second, "LiveDataPacket", H::OnLiveDataAnswer, Sim::kLiveSize},
        {{0x01, 0x01}, TQueueV2::Main, "QueuedLiveDataPacket", H::OnLiveDataQueuedAnswer, Sim::kLiveSize},
        {{0x05, 0x00}, TQueueV2::Main, "CalibrationAbortPacket", H::OnCalibrationAbortAnswer, Sim::kImageSize},
        {{0x08, 0x08}, TQueueV2::Main, "BootloaderInfoPacket", H::OnBootloaderInfoAnswer, 15},
        {{0x0C, 0x00}, TQueueV2::Main, "SettingsReadPacket", H::OnSettingsAnswer, Sim::kImageSize},
        {{0x1A, std::nullopt}, TQueueV2::Main, "AllSettingsWritePacket", H::None, 0},
        {{0x26, std::nullopt}, TQueueV2::Main, "FactorySettingsPacket", H::OnFactorySettingsAnswer, Sim::kImageSize},
        {{0x3B, std::nullopt}, TQueueV2::Main, "InfoAreaInstruction", H::None, Sim::kInfoAreaSize},
    };
    // clang-format on
    for (const auto& n : named) {
        const TRequestV2* request = FindRequestV2(n.id, n.queue);
        ASSERT_NE(request, nullptr) << n.packet;
        EXPECT_STREQ(request->packet, n.packet);
        EXPECT_EQ(request->handler, n.handler) << n.packet;
        EXPECT_EQ(static_cast<std::size_t>(request->answerPayloadLength), n.answer) << n.packet;
    }
    for (const auto& request : CommandTableV2()) {
        const bool isNamed = std::any_of(named.begin(), named.end(), [&](const TNamed& n) {
            return n.id == request.id && n.queue == request.queue;
        });
        EXPECT_EQ(std::string(request.packet).empty(), !isNamed) << Name(request);
        if (!isNamed) {
            EXPECT_EQ(request.handler, H::None) << Name(request);
            EXPECT_EQ(request.answerPayloadLength, 0) << Name(request);
        }
    }
}

// The simulated controller knows every command's length and answer on its own.
TEST(CommandTableV2, LengthsAgreeWithTheSimulatedController) {
    for (const auto& request : CommandTableV2()) {
        SCOPED_TRACE(Name(request));
        const TWire wire = Walk(request.layout);
        EXPECT_EQ(LayoutByteCountV2(request.layout), wire.byteCount);
        const auto length = Sim::RequestLength(request.id.command);
        ASSERT_TRUE(length.has_value()) << "the controller does not know the command";
        EXPECT_EQ(static_cast<std::size_t>(wire.byteCount) + 3, *length)
            << "start, command and sum framing the data";
        EXPECT_EQ(static_cast<std::size_t>(request.answerPayloadLength),
                  Sim::AnswerPayloadLength(request.id.command));

        // With every parameter at 0 the frame is one the controller understands, which also
        // holds the sub-command bytes to what it expects.
        const TBytes data = Data(request, TBytes(static_cast<std::size_t>(wire.byteCount), 0));
        EXPECT_TRUE(Sim::IsRequest(Frame(request, data)));
        if (request.id.sub) {
            ASSERT_FALSE(data.empty());
            EXPECT_EQ(data[0], *request.id.sub) << "the identity byte is the first data byte";
            for (const auto& slot : wire.slots) {
                if (slot.offset == 0) {
                    EXPECT_FALSE(slot.key.has_value()) << "the identity byte must be constant";
                }
            }
        }
    }
    EXPECT_EQ(LayoutByteCountV2(Request({0x1A, std::nullopt}).layout) + 2, 684);
    EXPECT_EQ(LayoutByteCountV2(Request({0x3B, std::nullopt}).layout) + 2, 257);
}

TEST(CommandTableV2, LayoutsNameExistingBytesAndBitsEachOnce) {
    std::set<int> views;
    for (const auto& counter : ParamCountersV2()) {
        views.insert(counter.shownBy);
    }
    for (const auto& request : CommandTableV2()) {
        SCOPED_TRACE(Name(request));
        std::set<TKey> seen;
        for (const auto& item : request.layout) {
            if (item.kind == K::CounterAllBytes) {
                EXPECT_TRUE(views.count(item.number)) << item.number << " shows no counter";
                EXPECT_EQ(item.count, 4);
            } else if (item.kind == K::ParamByte || item.kind == K::ParamBit ||
                       item.kind == K::ParamAllBytes) {
                const TParamRowV2* row = FindParamRowV2(item.number);
                ASSERT_NE(row, nullptr) << item.number << " is not in the table";
                const TSize size = OwnSize(*row);
                if (item.kind == K::ParamByte) {
                    EXPECT_TRUE(item.index >= 0 && item.index < size.bytes)
                        << item.number << " byte " << item.index;
                } else if (item.kind == K::ParamBit) {
                    EXPECT_TRUE(item.index >= 0 && item.index < size.bits)
                        << item.number << " bit " << item.index;
                } else {
                    EXPECT_EQ(item.count, size.bytes) << item.number;
                }
            } else {
                EXPECT_LE(item.value, item.kind == K::ConstBit ? 1 : 255);
            }
        }
        for (const auto& slot : Walk(request.layout).slots) {
            if (slot.key) {
                EXPECT_TRUE(seen.insert(*slot.key).second) << Describe(*slot.key) << " twice";
            }
        }
    }
}

// A write of a parameter queues its own request, so that request must carry all of it; and a
// parameter found in a request it does not own is expected only where the request gathers
// values of several purposes.
TEST(CommandTableV2, EachParameterTravelsWhollyInItsOwnRequest) {
    for (const auto& row : ParamTableV2()) {
        if (!row.ownRequest) {
            continue;
        }
        SCOPED_TRACE(row.number);
        const TRequestV2* request = FindRequestV2(*row.ownRequest);
        ASSERT_NE(request, nullptr) << "its own request is missing from the table";
        const std::set<TKey> carried = KeysOf(*request);
        if (row.cls == C::TVVCmd_templateSimple || IsErrorFlag(row.number)) {
            // A command only queues its request; the error-clear request carries no flag.
            for (const auto& key : carried) {
                EXPECT_NE(key.number, row.number);
            }
            continue;
        }
        const std::set<TKey> own = AllKeysOf(row);
        ASSERT_FALSE(own.empty());
        EXPECT_TRUE(std::includes(carried.begin(), carried.end(), own.begin(), own.end()))
            << "not all of it travels in " << Name(*request);
    }
    for (const auto& counter : ParamCountersV2()) {
        SCOPED_TRACE(counter.name);
        ASSERT_TRUE(counter.ownRequest.has_value());
        const std::set<TKey> carried = KeysOf(Request(*counter.ownRequest));
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(carried.count({counter.shownBy, true, i, false})) << "byte " << i;
        }
    }
    EXPECT_TRUE(Request({0x10, 0x00}).layout ==
                (std::vector<TRequestItemV2>{{.kind = K::ConstByte, .value = 0}}));

    const std::map<int, std::set<int>> foreign = {
        {0x02, {106, 107, 180, 181, 182}}, // calibration results, queued by the end of calibration
        {0x19, {180, 181, 183}},           // calibration values, queued by the calibration procedure
        {0x3B, {631}},                     // travels in the flag byte of the information area
    };
    for (const auto& request : CommandTableV2()) {
        if (request.id.command == 0x1A) {
            continue; // carries every setting
        }
        std::set<int> notOwned;
        for (const auto& key : KeysOf(request)) {
            const TParamRowV2* row = key.counter ? nullptr : FindParamRowV2(key.number);
            if (row != nullptr && !(row->ownRequest && *row->ownRequest == request.id)) {
                notOwned.insert(key.number);
            }
        }
        const auto it = foreign.find(request.id.command);
        EXPECT_EQ(notOwned, it == foreign.end() ? std::set<int>{} : it->second) << Name(request);
    }
}

// Request data offset i and settings image byte start + i hold the same own byte or bit of
// the same parameter, in both directions; constant data stands where the image is not read.
void ExpectRequestMirrorsImage(const TRequestV2& request, std::size_t imageStart, std::size_t imageLength) {
    const auto start = static_cast<int>(imageStart);
    const auto length = static_cast<int>(imageLength);
    SCOPED_TRACE(Name(request));
    const TWire wire = Walk(request.layout);
    ASSERT_EQ(wire.byteCount, length);
    const auto claims = Claims();

    std::set<std::pair<int, TKey>> fromRequest;
    for (const auto& slot : wire.slots) {
        const int at = start + slot.offset;
        if (slot.held) {
            EXPECT_EQ(slot.held->first, at) << "a held entry gives back another image byte";
            EXPECT_EQ(slot.held->second, slot.mask) << "a held bit gives back another bit, image byte " << at;
        }
        if (!slot.key) {
            for (const auto& [key, claim] : claims) {
                if (claim.answer == TAnswerV2::Settings && claim.at == at) {
                    EXPECT_EQ(claim.mask & slot.mask, 0)
                        << "constant data where image byte " << at << " fills " << Describe(key);
                }
            }
            continue;
        }
        fromRequest.insert({at, *slot.key});
        const auto [first, last] = claims.equal_range(*slot.key);
        for (auto it = first; it != last; ++it) {
            if (it->second.answer == TAnswerV2::Settings && it->second.at == at && it->second.mask != 0) {
                EXPECT_EQ(it->second.mask, slot.mask) << Describe(*slot.key) << " at image byte " << at;
            }
        }
    }
    std::set<std::pair<int, TKey>> fromImage;
    for (const auto& [key, claim] : claims) {
        if (claim.answer == TAnswerV2::Settings && claim.at >= start && claim.at < start + length) {
            fromImage.insert({claim.at, key});
        }
    }
    for (const auto& [at, key] : fromRequest) {
        EXPECT_TRUE(fromImage.count({at, key}))
            << Describe(key) << " sent for image byte " << at << ", which the image does not give it";
    }
    for (const auto& [at, key] : fromImage) {
        EXPECT_TRUE(fromRequest.count({at, key}))
            << "image byte " << at << " fills " << Describe(key) << ", which the request does not send there";
    }
}

TEST(CommandTableV2, WriteAllSettingsIsTheSettingsSection) {
    ExpectRequestMirrorsImage(Request({0x1A, std::nullopt}), Sim::kSettingsStart, Sim::kSettingsSize);
}

TEST(CommandTableV2, InformationAreaRequestIsTheInformationArea) {
    const auto& request = Request({0x3B, std::nullopt});
    ExpectRequestMirrorsImage(request, Sim::kInfoAreaStart, Sim::kInfoAreaSize);
    EXPECT_EQ(static_cast<std::size_t>(request.answerPayloadLength), Sim::kInfoAreaSize);
}

// Sent to the simulated controller, each write lands where the settings image or the live
// block reports the same parameter's byte or bit back. Four fills, so that any two bits of one
// byte differ in one of them.
TEST(CommandTableV2, WritesLandWhereTheAnswersReportThem) {
    const auto claims = Claims();
    // 183 and 1091 are the only carried values that no answer reports.
    const std::set<int> unreported = {183, 1091};
    for (const auto& request : CommandTableV2()) {
        const auto keys = KeysOf(request);
        if (keys.empty()) {
            continue;
        }
        SCOPED_TRACE(Name(request));
        const TWire wire = Walk(request.layout);
        for (const unsigned flip : {0x00U, 0x55U, 0x33U, 0x0FU}) {
            TBytes fill(static_cast<std::size_t>(wire.byteCount));
            for (std::size_t i = 0; i < fill.size(); ++i) {
                fill[i] = static_cast<std::uint8_t>((i * 73U + 41U + request.id.command * 7U) ^ flip);
            }
            const TBytes data = Data(request, fill);
            Sim controller;
            ASSERT_TRUE(controller.Answer(Frame(request, data)).has_value()) << "not answered";

            int landed = 0;
            for (const auto& slot : wire.slots) {
                if (!slot.key) {
                    continue;
                }
                const std::uint8_t sent = data[static_cast<std::size_t>(slot.offset)];
                const auto [first, last] = claims.equal_range(*slot.key);
                for (auto it = first; it != last; ++it) {
                    const TClaim& claim = it->second;
                    if (claim.mask == 0) {
                        continue; // not read back
                    }
                    const auto at = static_cast<std::size_t>(claim.at);
                    const std::uint8_t reported = claim.answer == TAnswerV2::Settings
                                                      ? controller.ImageByte(at)
                                                      : controller.LiveByte(at);
                    if (slot.mask == 0xFF) {
                        EXPECT_EQ(reported, sent) << Describe(*slot.key);
                    } else {
                        EXPECT_EQ((reported & claim.mask) != 0, (sent & slot.mask) != 0)
                            << Describe(*slot.key) << ", fill 0x" << std::hex << flip;
                    }
                    ++landed;
                }
            }
            if (std::any_of(keys.begin(), keys.end(),
                            [&](const TKey& k) { return !unreported.count(k.number); })) {
                EXPECT_GT(landed, 0);
            }
        }
    }
}

} // namespace
