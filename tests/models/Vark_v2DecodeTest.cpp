// The generation-2 model's decoding of the settings image and the live block, read from the
// simulated controller over the in-memory port: every byte and bit that a row reads arrives in
// its object, the worked examples come out as values, answers of the wrong length change nothing
// or are cut, and an object waiting for its own write keeps its bytes. Also the blocking read
// itself, which must move bytes while other packets wait.

#include "InMemoryPort.h"
#include "ParamTableV2.h"
#include "SimulatedVarkV2.h"
#include "TAVirtualVark2DParam.h"
#include "TVVPar_template4ByteParam.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVirtualVarkTransmissionQueue_v2.h"
#include "Vark_v2TestRig.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Sim = SimulatedVarkV2;

// Fill patterns for the whole image and block. Neighbouring bytes differ and the pattern does
// not repeat every 256 bytes, so a swapped or shifted byte shows; the second pattern is the
// complement of the first, so every bit is seen both set and clear.
std::uint8_t Rising(std::size_t i) {
    return static_cast<std::uint8_t>(i * 7 + (i >> 8) * 101 + 3);
}
std::uint8_t Complement(std::size_t i) {
    return static_cast<std::uint8_t>(~Rising(i));
}
std::uint8_t Scrambled(std::size_t i) {
    return static_cast<std::uint8_t>(((i * 37) ^ 0x5A) + (i >> 8) * 59);
}

struct TFill {
    const char* name;
    std::uint8_t (*byte)(std::size_t);
};

TBytes Filled(std::size_t size, const TFill& fill) {
    TBytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = fill.byte(i);
    }
    return bytes;
}

// The controller-side rows of every object that an answer fills, by number (counters by
// their negative index), to tell whether anything changed.
using TSnapshot = std::map<int, std::pair<TBytes, TBytes>>;

std::pair<TBytes, TBytes> RowsOf(const TVirtualVarkHardParameter& object) {
    std::pair<TBytes, TBytes> rows;
    for (unsigned i = 0; i < object.GetByteCount(); ++i) {
        rows.first.push_back(object.GetByte(i));
    }
    for (unsigned i = 0; i < object.GetBitCount(); ++i) {
        rows.second.push_back(object.GetBit(i));
    }
    return rows;
}

// Holds one object's bytes and bits against the answer through its row's mappings.
void ExpectMapped(const TVirtualVarkHardParameter& object, const std::vector<TReadFromV2>& readFrom,
                  TAnswerV2 answer, const TBytes& block, const std::string& who) {
    for (const TReadFromV2& from : readFrom) {
        if (from.answer != answer) {
            continue;
        }
        for (int i = 0; i < from.count; ++i) {
            const auto entry = static_cast<unsigned>(from.entry + i);
            switch (from.store) {
            case TStoreV2::Bytes:
                EXPECT_EQ(object.GetByte(entry), block.at(static_cast<std::size_t>(from.answerByte + i)))
                    << who << ", byte " << entry << " from answer byte " << from.answerByte + i;
                break;
            case TStoreV2::Bit: {
                const std::uint8_t source = block.at(static_cast<std::size_t>(from.answerByte));
                EXPECT_EQ(object.GetBit(entry), (source & from.mask) != 0 ? 1 : 0)
                    << who << ", bit entry " << entry << " from answer byte " << from.answerByte;
                break;
            }
            case TStoreV2::ZeroBits:
                EXPECT_EQ(object.GetBit(entry), 0) << who << ", bit entry " << entry;
                break;
            }
        }
    }
}

class V2Decode : public V2SimulatedLink {
protected:
    // Runs only the queues, without the parameter cycle, so that the objects show exactly
    // what the decoders stored.
    void RunQueues() {
        for (int i = 0; i < 10000 && (model->GetMainQueue().HasPendingPackets() ||
                                      model->GetSecondQueue().HasPendingPackets());
             ++i) {
            port->OnTimer();
            model->ProcessQueues();
        }
        ASSERT_FALSE(model->GetMainQueue().HasPendingPackets());
        ASSERT_FALSE(model->GetSecondQueue().HasPendingPackets());
    }
    void ReadImage() {
        model->GetSettingsReadPacket()->Enqueue();
        RunQueues();
        ASSERT_EQ(model->GetSettingsReadPacket()->GetAnswerPayload(), sim.Image());
    }
    void ReadLive() {
        ASSERT_TRUE(model->RequestLiveData());
        RunQueues();
        ASSERT_EQ(model->GetLiveDataPacket()->GetAnswerPayload(), sim.LiveBlock());
    }
    // Reads and converts as the application's ticks do. Two ticks: an injector's activity
    // follows the valve from the cycle after the valve's own change.
    void ReadLiveAndConvert() {
        ReadLive();
        model->Process();
        model->Process();
    }

    [[nodiscard]] TSnapshot Snapshot() const {
        TSnapshot snapshot;
        for (const TParamRowV2& row : ParamTableV2()) {
            if (const TVirtualVarkHardParameter* object = model->GetHardParam(row.number)) {
                snapshot[row.number] = RowsOf(*object);
            }
        }
        for (int i = 0; model->GetCounter(i) != nullptr; ++i) {
            snapshot[-1 - i] = RowsOf(*model->GetCounter(i));
        }
        return snapshot;
    }
};

class V2DecodeFill : public V2Decode, public testing::WithParamInterface<TFill> {};

TEST_P(V2DecodeFill, EveryMappedByteAndBitArrivesFromTheImageAndTheLiveBlock) {
    const TBytes image = Filled(Sim::kImageSize, GetParam());
    // The live block gets a different stretch of the pattern than the image's first bytes.
    TBytes live = Filled(Sim::kImageSize, GetParam());
    live.erase(live.begin(), live.begin() + 500);
    live.resize(Sim::kLiveSize);
    sim.SetImageBytes(0, image);
    sim.SetLiveBytes(0, live);

    ReadImage();
    ReadLive();

    for (const TParamRowV2& row : ParamTableV2()) {
        if (row.readFrom.empty()) {
            continue;
        }
        const TVirtualVarkHardParameter* object = model->GetHardParam(row.number);
        ASSERT_NE(object, nullptr) << row.number;
        const std::string who = std::to_string(row.number) + " " + row.name;
        ExpectMapped(*object, row.readFrom, TAnswerV2::Settings, image, who);
        ExpectMapped(*object, row.readFrom, TAnswerV2::Live, live, who);
    }
    const std::vector<TCounterRowV2>& counters = ParamCountersV2();
    for (std::size_t i = 0; i < counters.size(); ++i) {
        const TVirtualVarkHardParameter* counter = model->GetCounter(static_cast<int>(i));
        ASSERT_NE(counter, nullptr) << counters[i].name;
        ExpectMapped(*counter, counters[i].readFrom, TAnswerV2::Settings, image, counters[i].name);
    }
    EXPECT_EQ(model->GetSectionOffsets(), (std::array<std::int32_t, 8>{0, 12, 26, 42, 297, 298, 299, 339}));
}

INSTANTIATE_TEST_SUITE_P(Patterns, V2DecodeFill,
                         testing::Values(TFill{"Rising", Rising}, TFill{"Complement", Complement},
                                         TFill{"Scrambled", Scrambled}),
                         [](const testing::TestParamInfo<TFill>& fill) { return fill.param.name; });

struct TExample {
    const char* what;
    std::vector<std::pair<std::size_t, std::uint8_t>> bytes;
    std::vector<std::pair<int, double>> values;
};

TEST_F(V2Decode, SettingsImageExamplesAsValues) {
    const std::vector<TExample> examples = {
        {"hundreds at 341, units at 1016", {{341, 0x14}, {1016, 0x00}}, {{103, 2000}}},
        {"high byte at 633, low byte at 360", {{360, 0x10}, {633, 0x01}}, {{109, 136}}},
        {"one byte of eight switches",
         {{352, 0x81}},
         {{177, 1}, {176, 0}, {175, 0}, {174, 0}, {173, 0}, {172, 0}, {171, 0}, {222, 1}}},
        {"the other switches of that byte",
         {{352, 0x7E}},
         {{177, 0}, {175, 1}, {174, 1}, {171, 1}, {222, 0}}},
        {"start connection code and resets", {{297, 0x33}, {298, 4}}, {{21, 0x33}, {15, 4}}},
        {"firmware build year, high byte first", {{4, 0x07}, {5, 0xE8}}, {{35, 2024}}},
    };
    for (const TExample& example : examples) {
        for (const auto& [offset, value] : example.bytes) {
            sim.SetImageByte(offset, value);
        }
        EXPECT_TRUE(model->ReadSettings()) << example.what;
        for (const auto& [number, value] : example.values) {
            EXPECT_DOUBLE_EQ(Scalar(*model, number).GetValue(), value) << example.what << ": " << number;
        }
    }
}

TEST_F(V2Decode, ImageBytesThatNoParameterReadsChangeNothing) {
    ReadImage();
    const TSnapshot before = Snapshot();
    // The unused end of the information area.
    for (std::size_t offset = 185; offset <= 296; ++offset) {
        sim.SetImageByte(offset, static_cast<std::uint8_t>(offset * 3 + 1));
    }
    // Bits of byte 630 that no switch reads.
    sim.SetImageByte(630, static_cast<std::uint8_t>(sim.ImageByte(630) ^ 0xF0));
    ReadImage();
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(V2Decode, LiveBlockExamplesAsValues) {
    const std::vector<TExample> examples = {
        {"ignition on, engine running", {{1, 0x05}}, {{1300, 1}, {1301, 1}}},
        {"ignition off, engine running", {{1, 0x04}}, {{1300, 0}, {1301, 1}}},
        {"valve open, injectors 1 and 8 active",
         {{2, 0x01}, {4, 0x81}},
         {{1310, 1}, {1061, 1}, {1062, 0}, {1063, 0}, {1064, 0}, {1065, 0}, {1066, 0}, {1067, 0}, {1068, 1}}},
        {"controller error and automatic valve", {{2, 0x22}}, {{1311, 1}, {1312, 1}, {1310, 0}}},
        {"every error bit clear: every error active",
         {{46, 0x00}, {47, 0x00}, {48, 0x00}},
         {{1500, 1}, {1507, 1}, {1508, 1}, {1511, 1}, {1521, 1}, {1528, 1}}},
        {"every error bit set: no error",
         {{46, 0xFF}, {47, 0xFF}, {48, 0xFF}},
         {{1500, 0}, {1507, 0}, {1508, 0}, {1511, 0}, {1521, 0}, {1528, 0}}},
        {"rpm in hundreds and units", {{38, 25}, {39, 50}}, {{1030, 2550}}},
        {"connection code", {{0, 0x21}}, {{20, 0x21}}},
    };
    for (const TExample& example : examples) {
        for (const auto& [offset, value] : example.bytes) {
            sim.SetLiveByte(offset, value);
        }
        ReadLiveAndConvert();
        for (const auto& [number, value] : example.values) {
            EXPECT_DOUBLE_EQ(Scalar(*model, number).GetValue(), value) << example.what << ": " << number;
        }
    }
}

TEST_F(V2Decode, LiveByte56IsTheFirstPointOfBothMapUpdates) {
    sim.SetLiveBytes(56, {3, 10, 20, 30, 40, 50, 11, 22, 33, 44, 55});
    ReadLiveAndConvert();
    auto& petrol = Object<TAVirtualVark2DParam>(*model, 1200);
    auto& gas = Object<TAVirtualVark2DParam>(*model, 1202);
    for (unsigned i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(petrol.GetX(i), 3.0 + i) << i;
        EXPECT_NEAR(petrol.GetY(i), 1.0 * (i + 1), 1e-9) << i;
        EXPECT_DOUBLE_EQ(gas.GetX(i), 3.0 + i) << i;
        EXPECT_NEAR(gas.GetY(i), 1.1 * (i + 1), 1e-9) << i;
    }
}

TEST_F(V2Decode, LiveBytesAndBitsThatNoParameterReadsChangeNothing) {
    ReadLive();
    const TSnapshot before = Snapshot();
    // Bytes 5 and 49, and the bits of bytes 1, 2, 3, 47 and 67 that the block leaves unnamed.
    const std::pair<std::size_t, std::uint8_t> flips[] = {{5, 0xFF}, {49, 0xFF}, {1, 0xFA}, {2, 0xDC},
                                                          {3, 0xFE}, {47, 0xF0}, {67, 0xFC}};
    for (const auto& [offset, mask] : flips) {
        sim.SetLiveByte(offset, static_cast<std::uint8_t>(sim.LiveByte(offset) ^ mask));
    }
    ReadLive();
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(V2Decode, ShortAnswersChangeNothingAndLongerOnesAreCutAtTheirLength) {
    const TBytes image = Filled(Sim::kImageSize, {"Rising", Rising});
    const TBytes live = Filled(Sim::kLiveSize, {"Scrambled", Scrambled});
    const TSnapshot untouched = Snapshot();

    EXPECT_FALSE(model->DecodeSettingsImage(TBytes(image.begin(), image.end() - 1)));
    model->DecodeLiveData(TBytes(live.begin(), live.end() - 1));
    EXPECT_FALSE(model->DecodeSettingsImage({}));
    model->DecodeLiveData({});
    EXPECT_EQ(Snapshot(), untouched);
    EXPECT_EQ(model->GetSectionOffsets(), (std::array<std::int32_t, 8>{}));

    TBytes longImage = image;
    longImage.insert(longImage.end(), {0xEE, 0xEE, 0xEE});
    TBytes longLive = live;
    longLive.insert(longLive.end(), {0xEE, 0xEE});
    EXPECT_TRUE(model->DecodeSettingsImage(longImage));
    model->DecodeLiveData(longLive);
    const TSnapshot decoded = Snapshot();
    EXPECT_NE(decoded, untouched);
    // The exact answers store the same: nothing came from the extra bytes.
    EXPECT_TRUE(model->DecodeSettingsImage(image));
    model->DecodeLiveData(live);
    EXPECT_EQ(Snapshot(), decoded);
    EXPECT_EQ(model->GetSectionOffsets()[7], 339);
}

TEST_F(V2Decode, AnObjectWaitingForItsOwnWriteKeepsItsBytes) {
    EXPECT_TRUE(model->ReadSettings());
    const TBytes controllerTimeArea = sim.ImageBytes(95, 11);

    Scalar(*model, 106).SetValue(1.5); // waits at the closed write gate
    ASSERT_TRUE(Hard(*model, 106).IsLocked());
    TBytes image = sim.Image();
    image[354] = 0x20;
    image[353] = 0x40;
    for (std::size_t offset = 95; offset <= 105; ++offset) {
        image[offset] = 0x77;
    }
    EXPECT_TRUE(model->DecodeSettingsImage(image));
    EXPECT_EQ(Hard(*model, 106).GetByte(0), 150) << "the pending write is not overwritten";
    EXPECT_EQ(Hard(*model, 105).GetByte(0), 0x40) << "its neighbour is";
    // The date of the last connection takes the controller's bytes only once.
    EXPECT_EQ(RowsOf(Hard(*model, 613)).first, controllerTimeArea);

    // Once written, the controller's answer brings the value back.
    model->GetMainQueue().SetRefuseResult();
    RunQueues();
    EXPECT_EQ(sim.ImageByte(354), 150);
    EXPECT_FALSE(Hard(*model, 106).IsLocked());
    EXPECT_TRUE(model->ReadSettings());
    EXPECT_DOUBLE_EQ(Scalar(*model, 106).GetValue(), 1.5);
}

// A logic whose tick gives up after very many ticks, so that a blocking wait that makes no
// progress fails the test instead of hanging it.
class WatchdogLogic final : public FakeKontrolerVark_v2 {
public:
    void Process() override {
        if (++ticks > 100000) {
            throw std::runtime_error("the blocking wait makes no progress");
        }
    }
    int ticks = 0;
};

TEST(V2BlockingRead, MovesBytesWhileAWriteIsInFlightAndTheReadWaitsBehindIt) {
    SetKontrolerVark_v2Creator([] { return std::make_unique<WatchdogLogic>(); });
    struct TRestoreCreator {
        ~TRestoreCreator() { SetKontrolerVark_v2Creator({}); }
    } restore;
    SteppingClock clock;
    Sim sim;
    auto port = std::make_shared<InMemoryPort>();
    ASSERT_TRUE(port->Open());
    port->SetResponder(sim.Responder());
    TVark_v2 model(port, "");
    model.Initialize(nullptr);
    ASSERT_FALSE(model.Connect());
    model.GetMainQueue().SetRefuseResult();

    Scalar(model, 106).SetValue(1.2);
    model.Process(); // the write goes out; nobody runs the port until the read below
    ASSERT_TRUE(model.GetMainQueue().HasPendingPackets());

    EXPECT_TRUE(model.ReadSettings());
    ASSERT_EQ(port->WrittenFrames().size(), 2u);
    EXPECT_EQ(port->WrittenFrames()[0], (TBytes{0xF0, 0x2B, 120, 0x93}));
    EXPECT_EQ(port->WrittenFrames()[1], (TBytes{0xF0, 0x0C, 0x00, 0xFC}));
    EXPECT_DOUBLE_EQ(Scalar(model, 106).GetValue(), 1.2);
}

} // namespace
