// Checks of the answer mappings: which settings-image and live-block bytes reach which object.
// A small stand-in decoder stores answer bytes by the table alone, so the worked examples of the
// two answers can be checked against the rows.

#include "ParamTableV2.h"
#include "RowSizeV2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using C = TParamClassV2;
using Bytes = std::vector<std::uint8_t>;

constexpr int kSettingsLength = 1021;
constexpr int kLiveLength = 68;

const TParamRowV2& Row(int number) {
    const TParamRowV2* row = FindParamRowV2(number);
    if (row == nullptr) {
        throw std::runtime_error("no row " + std::to_string(number));
    }
    return *row;
}

// One object that answers fill: a numbered row or an unnumbered counter.
struct TTarget {
    std::string label;
    C cls;
    TConstructionV2 construction;
    const std::vector<TReadFromV2>* readFrom;
};

std::vector<TTarget> Targets() {
    std::vector<TTarget> targets;
    for (const auto& row : ParamTableV2()) {
        targets.push_back({std::to_string(row.number), row.cls, row.construction, &row.readFrom});
    }
    for (const auto& counter : ParamCountersV2()) {
        targets.push_back({counter.name, counter.cls, counter.construction, &counter.readFrom});
    }
    return targets;
}

int AnswerLength(TAnswerV2 answer) {
    return answer == TAnswerV2::Settings ? kSettingsLength : kLiveLength;
}

TEST(ParamTableV2Answers, MappingsStayInsideTheAnswerAndFillEveryByteOfTheObject) {
    for (const auto& target : Targets()) {
        SCOPED_TRACE(target.label);
        const TSize size = SizeOf(target.cls, target.construction);
        std::vector<int> bytesFilled(static_cast<std::size_t>(size.bytes));
        std::vector<int> bitsFilled(static_cast<std::size_t>(size.bits));
        for (const auto& r : *target.readFrom) {
            ASSERT_GE(r.count, 1);
            EXPECT_GE(r.answerByte, 0);
            const int lastAnswerByte = r.store == TStoreV2::Bytes ? r.answerByte + r.count - 1 : r.answerByte;
            EXPECT_LT(lastAnswerByte, AnswerLength(r.answer));
            auto& filled = r.store == TStoreV2::Bytes ? bytesFilled : bitsFilled;
            if (r.store == TStoreV2::Bit) {
                EXPECT_EQ(r.count, 1);
                EXPECT_EQ(std::popcount(r.mask), 1) << "a bit mapping takes exactly one bit";
            }
            for (int i = 0; i < r.count; ++i) {
                const int entry = r.entry + i;
                ASSERT_TRUE(entry >= 0 && entry < static_cast<int>(filled.size()))
                    << "own entry " << entry << " does not exist";
                ++filled[static_cast<std::size_t>(entry)];
            }
        }
        // An object that an answer fills takes all of its bytes or bits from it, each once.
        if (!target.readFrom->empty()) {
            for (int n : bytesFilled) {
                EXPECT_EQ(n, 1);
            }
            for (int n : bitsFilled) {
                EXPECT_EQ(n, 1);
            }
        }
    }
}

TEST(ParamTableV2Answers, NoTwoObjectsClaimTheSameAnswerBit) {
    // Live byte 56 is the x offset shared by the petrol and the gas map update.
    const std::map<std::pair<TAnswerV2, int>, std::string> sharedBytes = {
        {{TAnswerV2::Live, 56}, "1200+1202"},
    };
    std::map<std::pair<TAnswerV2, int>, std::map<std::string, unsigned>> claims;
    for (const auto& target : Targets()) {
        for (const auto& r : *target.readFrom) {
            if (r.store == TStoreV2::ZeroBits) {
                continue; // stored from a zero byte, not from the answer
            }
            const int count = r.store == TStoreV2::Bytes ? r.count : 1;
            const unsigned mask = r.store == TStoreV2::Bytes ? 0xFFu : r.mask;
            for (int i = 0; i < count; ++i) {
                claims[{r.answer, r.answerByte + i}][target.label] |= mask;
            }
        }
    }
    for (const auto& [position, byObject] : claims) {
        unsigned seen = 0;
        std::string objects;
        bool overlap = false;
        for (const auto& [label, mask] : byObject) {
            overlap = overlap || (seen & mask) != 0;
            seen |= mask;
            objects += (objects.empty() ? "" : "+") + label;
        }
        const auto shared = sharedBytes.find(position);
        if (shared != sharedBytes.end()) {
            EXPECT_EQ(objects, shared->second);
        } else {
            EXPECT_FALSE(overlap) << (position.first == TAnswerV2::Settings ? "settings " : "live ")
                                  << position.second << " claimed by " << objects;
        }
    }
}

// The bytes no object reads: 185-296 of the settings image (the unused end of the information
// area) and live bytes 5 and 49. Every other answer byte reaches some object.
TEST(ParamTableV2Answers, EveryUsedAnswerByteIsRead) {
    std::map<std::pair<TAnswerV2, int>, bool> read;
    for (const auto& target : Targets()) {
        for (const auto& r : *target.readFrom) {
            const int count = r.store == TStoreV2::Bytes ? r.count : 1;
            if (r.store != TStoreV2::ZeroBits) {
                for (int i = 0; i < count; ++i) {
                    read[{r.answer, r.answerByte + i}] = true;
                }
            }
        }
    }
    for (int b = 0; b < kSettingsLength; ++b) {
        EXPECT_EQ(read.count({TAnswerV2::Settings, b}) == 1, b < 185 || b > 296) << "settings " << b;
    }
    for (int b = 0; b < kLiveLength; ++b) {
        EXPECT_EQ(read.count({TAnswerV2::Live, b}) == 1, b != 5 && b != 49) << "live " << b;
    }
}

// The stand-in decoder: the object's bytes and bit entries after one answer.
struct TImage {
    std::vector<int> bytes;
    std::vector<int> bits;
};

TImage Decode(const TTarget& target, TAnswerV2 answer, const Bytes& payload) {
    const TSize size = SizeOf(target.cls, target.construction);
    TImage image{std::vector<int>(static_cast<std::size_t>(size.bytes)),
                 std::vector<int>(static_cast<std::size_t>(size.bits))};
    for (const auto& r : *target.readFrom) {
        if (r.answer != answer) {
            continue;
        }
        for (int i = 0; i < r.count; ++i) {
            const auto entry = static_cast<std::size_t>(r.entry + i);
            switch (r.store) {
            case TStoreV2::Bytes:
                image.bytes[entry] = payload[static_cast<std::size_t>(r.answerByte + i)];
                break;
            case TStoreV2::Bit:
                image.bits[entry] = (payload[static_cast<std::size_t>(r.answerByte)] & r.mask) != 0;
                break;
            case TStoreV2::ZeroBits:
                image.bits[entry] = 0;
                break;
            }
        }
    }
    return image;
}

TImage DecodeRow(int number, TAnswerV2 answer, const Bytes& payload) {
    const auto& row = Row(number);
    return Decode({row.name, row.cls, row.construction, &row.readFrom}, answer, payload);
}

Bytes Settings(std::map<int, std::uint8_t> bytes) {
    Bytes payload(kSettingsLength);
    for (const auto& [i, b] : bytes) {
        payload[static_cast<std::size_t>(i)] = b;
    }
    return payload;
}

Bytes Live(std::map<int, std::uint8_t> bytes) {
    Bytes payload(kLiveLength);
    for (const auto& [i, b] : bytes) {
        payload[static_cast<std::size_t>(i)] = b;
    }
    return payload;
}

// Scalar values of the few converters the examples need, from the stored bytes.
double ValueOf(int number, const TImage& image) {
    const auto& row = Row(number);
    const auto& c = row.construction;
    switch (row.cls) {
    case C::TVVPar_template2ByteParam:
        return (image.bytes[1] * 256 + image.bytes[0]) * *c.resolution;
    case C::TVVPar_template2ByteBCDParam:
        return image.bytes[1] * *c.highWeight + image.bytes[0] * *c.lowWeight;
    case C::TVVPar_template1ByteZnakParam:
        return static_cast<std::int8_t>(image.bytes[0]) * *c.resolution;
    default:
        ADD_FAILURE() << "no stand-in for " << number;
        return 0;
    }
}

// A one-bit row's value: 1 when the bit differs from its inversion flag.
int FlagOf(int number, const Bytes& live) {
    return DecodeRow(number, TAnswerV2::Live, live).bits[0] !=
           static_cast<int>(*Row(number).construction.inverted);
}

TEST(ParamTableV2Answers, SettingsImageExamples) {
    EXPECT_EQ(ValueOf(103, DecodeRow(103, TAnswerV2::Settings, Settings({{341, 12}, {1016, 34}}))), 1234);
    EXPECT_EQ(ValueOf(103, DecodeRow(103, TAnswerV2::Settings, Settings({{341, 0x14}, {1016, 0x00}}))), 2000);
    EXPECT_EQ(ValueOf(109, DecodeRow(109, TAnswerV2::Settings, Settings({{360, 0x10}, {633, 0x01}}))), 136);

    // Byte 347 = 0xFF gives the gas-level sensor type code 3 (entries 2 to 7 cleared).
    EXPECT_EQ(DecodeRow(160, TAnswerV2::Settings, Settings({{347, 0xFF}})).bits,
              (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0}));

    // Byte 352 = 0x10 sets only 174; 0x81 sets 177 and 222.
    for (auto [byte, set] :
         std::vector<std::pair<std::uint8_t, std::vector<int>>>{{0x10, {174}}, {0x81, {177, 222}}}) {
        for (int number : {171, 172, 173, 174, 175, 176, 177, 222}) {
            const int expected = std::find(set.begin(), set.end(), number) != set.end();
            EXPECT_EQ(DecodeRow(number, TAnswerV2::Settings, Settings({{352, byte}})).bits[0], expected)
                << "byte 0x" << std::hex << int{byte} << ", " << std::dec << number;
        }
    }
    // Byte 183 = 0x03 sets both information-area flags.
    EXPECT_EQ(DecodeRow(630, TAnswerV2::Settings, Settings({{183, 0x03}})).bits[0], 1);
    EXPECT_EQ(DecodeRow(631, TAnswerV2::Settings, Settings({{183, 0x03}})).bits[0], 1);

    // Byte 647 = 128 gives the rpm correction map 0.045 at index 0.
    const auto& rpmMap = Row(1210).construction;
    const auto map = DecodeRow(1210, TAnswerV2::Settings, Settings({{647, 128}}));
    EXPECT_NEAR(map.bytes[0] * *rpmMap.resolution + *rpmMap.offset, 0.045, 1e-9);

    // Bytes 42-45 = 0x10 0x0E 0x00 0x00: the petrol working-time counter holds 1800 seconds.
    const auto& petrol = ParamCountersV2()[0];
    const auto counter = Decode({petrol.name, petrol.cls, petrol.construction, &petrol.readFrom},
                                TAnswerV2::Settings, Settings({{42, 0x10}, {43, 0x0E}}));
    const double raw = counter.bytes[0] + counter.bytes[1] * 256.0 + counter.bytes[2] * 65536.0 +
                       counter.bytes[3] * 16777216.0;
    EXPECT_EQ(raw * *petrol.construction.resolution, 1800.0);
}

// Settings image bytes 0-11 describe the firmware, 12-25 the bootloader in the same order: each
// position holds the same field of the other group.
TEST(ParamTableV2Answers, IdentityBytesOfFirmwareAndBootloaderMatch) {
    std::map<int, std::pair<std::string, int>> byPosition; // settings byte -> (name, own byte)
    for (const auto& row : ParamTableV2Identity()) {
        for (const auto& r : row.readFrom) {
            for (int i = 0; i < r.count; ++i) {
                byPosition[r.answerByte + i] = {row.name, r.entry + i};
            }
        }
    }
    const std::string firmware = "Par_InfoOFirmware_";
    const std::string bootloader = "Par_InfoOBootloader_";
    for (int k = 0; k < 12; ++k) {
        const auto& [fwName, fwByte] = byPosition.at(k);
        const auto& [blName, blByte] = byPosition.at(12 + k);
        ASSERT_EQ(fwName.rfind(firmware, 0), 0u) << k;
        ASSERT_EQ(blName.rfind(bootloader, 0), 0u) << 12 + k;
        EXPECT_EQ(fwName.substr(firmware.size()), blName.substr(bootloader.size())) << "settings " << k;
        EXPECT_EQ(fwByte, blByte) << "settings " << k;
    }
    // Day, month, year (high byte first), hour, minute, second from byte 2 on.
    EXPECT_EQ(byPosition.at(2).first, "Par_InfoOFirmware_CzasKompilacjiFirmware_Dzien");
    EXPECT_EQ(byPosition.at(4),
              (std::pair<std::string, int>("Par_InfoOFirmware_CzasKompilacjiFirmware_Rok", 1)));
    EXPECT_EQ(byPosition.at(5),
              (std::pair<std::string, int>("Par_InfoOFirmware_CzasKompilacjiFirmware_Rok", 0)));
    EXPECT_EQ(byPosition.at(24).first, "Par_InfoOBootloader_WykonanieIloscCylindrow");
    EXPECT_EQ(byPosition.at(25).first, "Par_InfoOBootloader_RequiredWinMajorVersion");
    EXPECT_EQ(byPosition.at(297).first, "Par_Sterownik_KodPolaczeniaStartowy");
    EXPECT_EQ(byPosition.at(298).first, "Par_Sterownik_IloscResetowOdOstatniegoPolaczenia");
    EXPECT_EQ(byPosition.at(26).first, "Par_Sterownik_NumerSeryjny");
    EXPECT_EQ(byPosition.at(41), (std::pair<std::string, int>("Par_Sterownik_NumerSeryjny", 15)));
}

TEST(ParamTableV2Answers, LiveBlockExamples) {
    EXPECT_NEAR(ValueOf(1001, DecodeRow(1001, TAnswerV2::Live, Live({{6, 0x2C}, {7, 0x01}}))), 30.0, 1e-9);
    EXPECT_EQ(ValueOf(1030, DecodeRow(1030, TAnswerV2::Live, Live({{38, 25}, {39, 50}}))), 2550);
    EXPECT_NEAR(ValueOf(1050, DecodeRow(1050, TAnswerV2::Live, Live({{40, 0x00}, {41, 0x78}}))), 1.2, 1e-9);
    EXPECT_EQ(ValueOf(1110, DecodeRow(1110, TAnswerV2::Live, Live({{44, 0xF6}}))), -10);
    EXPECT_EQ(DecodeRow(20, TAnswerV2::Live, Live({{0, 0x5A}})).bytes[0], 0x5A);

    EXPECT_EQ(FlagOf(1300, Live({{1, 0x05}})), 1);
    EXPECT_EQ(FlagOf(1301, Live({{1, 0x05}})), 1);
    EXPECT_EQ(FlagOf(1300, Live({{1, 0x04}})), 0);
    EXPECT_EQ(FlagOf(1301, Live({{1, 0x04}})), 1);

    for (int number = 1061; number <= 1068; ++number) {
        EXPECT_EQ(FlagOf(number, Live({{4, 0x81}})), number == 1061 || number == 1068) << number;
    }

    // Error flags are inverted: 0xFE 0xFF 0x7F activates 1500 and 1528 only.
    const Bytes errors = Live({{46, 0xFE}, {47, 0xFF}, {48, 0x7F}});
    for (const auto& row : ParamTableV2ErrorFlags()) {
        EXPECT_EQ(FlagOf(row.number, errors), row.number == 1500 || row.number == 1528) << row.number;
        EXPECT_EQ(FlagOf(row.number, Live({{46, 0xFF}, {47, 0xFF}, {48, 0xFF}})), 0) << row.number;
    }

    // Live byte 56 is byte 0 of both map updates; their points follow at 57-61 and 62-66.
    const Bytes points = Live({{56, 3}, {57, 10}, {61, 50}, {62, 11}, {66, 55}});
    EXPECT_EQ(DecodeRow(1200, TAnswerV2::Live, points).bytes, (std::vector<int>{3, 10, 0, 0, 0, 50}));
    EXPECT_EQ(DecodeRow(1202, TAnswerV2::Live, points).bytes, (std::vector<int>{3, 11, 0, 0, 0, 55}));
}

} // namespace
