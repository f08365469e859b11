// The generation-8 model: its parameters and requests, the settings image, live block and
// answers it decodes.

#include "KontrolerVark_v2TestRig.h"
#include "LaterGenerationsTestRig.h"
#include "ParamTableV7.h"
#include "ParamTableV8.h"
#include "TVVPar_template1ByteCustomParam.h"
#include "TVVPar_template1ByteZnakWithDisable.h"
#include "TVVPar_template1OffsetByteWithDisable.h"
#include "TVVPar_template3DMap.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v8.h"
#include "TVirtVarkParamBucket.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkParamWithString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using later_generations::AddedNumbers;
using later_generations::OptionTexts;
using later_generations::RawByte;

// The data bytes of a request frame as the packet builds it now.
TBytes DataOf(TVVTransmissionCombinedPacket_v2& packet) {
    TBytes payload;
    packet.GetPayload(payload);
    return TBytes(payload.begin() + 2, payload.end());
}

TEST(Vark_v8Model, AddsItsParametersAndChangesTheInjectorTypes) {
    TVark_v8::TBase v7(nullptr, "");
    TVark_v8 v8(nullptr, "");
    const std::set<int> expected = {194,  821,  823,  825,  827,  828,  831,  1216, 1217, 1385, 1400, 1402,
                                    1405, 1513, 2101, 2102, 2103, 2104, 2105, 2120, 2200, 2201, 2202, 2205};
    EXPECT_EQ(AddedNumbers(v7, v8), expected);
    v8.Process();
    EXPECT_DOUBLE_EQ(ScalarOf(v8, 1).GetValue(), 8.0);

    std::vector<std::int8_t> codes;
    std::vector<double> values;
    dynamic_cast<TVVPar_template1ByteCustomParam&>(*v8.GetParamObject(112)).GetCodes(codes, values);
    for (const double withdrawn : {2.0, 4.0, 5.0, 10.0, 14.0}) {
        EXPECT_EQ(std::count(values.begin(), values.end(), withdrawn), 0) << withdrawn;
    }
    for (int added = 23; added <= 30; ++added) {
        EXPECT_EQ(std::count(codes.begin(), codes.end(), static_cast<std::int8_t>(added)), 1) << added;
    }
    std::vector<double> optionValues;
    std::vector<std::string> texts;
    dynamic_cast<TVirtualVarkParamWithString&>(*v8.GetParamObject(112)).GetOptions(optionValues, texts);
    const auto textOf = [&](double value) {
        const auto it = std::find(optionValues.begin(), optionValues.end(), value);
        return it == optionValues.end() ? std::string("<none>")
                                        : texts[static_cast<std::size_t>(it - optionValues.begin())];
    };
    EXPECT_EQ(textOf(2.0), "<none>");
    EXPECT_EQ(textOf(3.0), "ILX KOVEN 7 (3 Ohm)");
    EXPECT_EQ(textOf(27.0), "???") << "until a language is set";
    EXPECT_EQ(textOf(29.0), "Matrix HD544 (2ohm)");

    v8.SetLanguageFile(std::string(ZEMO_SOURCE_DIR) + "/Lang/English.lng");
    dynamic_cast<TVirtualVarkParamWithString&>(*v8.GetParamObject(112)).GetOptions(optionValues, texts);
    EXPECT_EQ(textOf(27.0), std::string("Unknown injector"));
    EXPECT_EQ(textOf(0.0), std::string("None"));
}

TEST(Vark_v8Model, RequestsCarryTheirCommandsAndBytes) {
    TVark_v8 v8(nullptr, "");
    struct Case {
        std::uint8_t command;
        int payload;
        bool check;
        std::size_t bytes; // on the wire without the sum
    };
    for (const Case& c :
         {Case{111, 96, false, 3}, Case{112, 0, true, 3}, Case{113, 1, false, 3}, Case{115, 0, true, 2 + 136},
          Case{116, 0, true, 3}, Case{117, 0, true, 3}, Case{118, 5, false, 3}, Case{119, 0, true, 3},
          Case{120, 0, true, 2 + 96}, Case{121, 1, false, 3}, Case{122, 1, false, 3}, Case{123, 0, true, 2},
          Case{124, 0, true, 3}}) {
        const auto packet = v8.GetRequestV8(c.command);
        ASSERT_NE(packet, nullptr) << int{c.command};
        EXPECT_EQ(packet->GetCommandByte(), c.command);
        EXPECT_EQ(packet->GetAnswerPayloadLength(), c.payload) << int{c.command};
        EXPECT_EQ(packet->GetParamCheckFlag(), c.check) << int{c.command};
        EXPECT_EQ(static_cast<std::size_t>(packet->GetByteCount()), c.bytes) << int{c.command};
    }
    EXPECT_EQ(v8.GetRequestV8(114), nullptr);
    EXPECT_EQ(v8.GetRequestV8(115)->GetAnswerTime(), 500);
    EXPECT_EQ(v8.GetSettingsReadPacket()->GetAnswerPayloadLength(), 1567);
    EXPECT_EQ(v8.GetFactorySettingsPacket()->GetAnswerPayloadLength(), 1567);
    EXPECT_EQ(v8.GetCalibrationAbortPacket()->GetAnswerPayloadLength(), 1567);
    EXPECT_EQ(DataOf(*v8.GetSettingsReadPacket()), TBytes{0x01});

    // One-bit writes put the bit in bit 0.
    v8.GetHardParam(825)->SetBit(0, 1);
    EXPECT_EQ(DataOf(*v8.GetRequestV8(116)), TBytes{0x01});
    // The calibration end carries the manifold pressure last.
    v8.GetHardParam(194)->SetByte(0, 0x77);
    EXPECT_EQ(DataOf(*v8.GetRequest({0x02, std::nullopt})).back(), 0x77);
    EXPECT_EQ(DataOf(*v8.GetRequest({0x02, std::nullopt})).size(), 6U);
}

TEST(Vark_v8Model, TheSettingsWriteCarriesTheGenerationEightBytes) {
    TVark_v8 v8(nullptr, "");
    v8.GetHardParam(1405)->SetBit(0, 1);
    v8.GetHardParam(823)->SetByte(0, 0x23);
    v8.GetHardParam(1402)->SetByte(0, 60);
    v8.GetHardParam(2202)->SetByte(0, 40);
    v8.GetHardParam(1216)->SetByte(0, 0x11);
    v8.GetHardParam(1217)->SetByte(9, 0x22);
    v8.GetHardParam(194)->SetByte(0, 0x33);
    for (const int number : {2205, 2120, 825}) {
        v8.GetHardParam(number)->SetBit(0, 1);
    }
    const TBytes all = DataOf(*v8.GetAllSettingsWritePacket());
    ASSERT_EQ(all.size(), 1228U);
    EXPECT_EQ(all[1054] & 0x80, 0x80);
    EXPECT_EQ(all[1055], 0x23);
    EXPECT_EQ(all[1061], 60);
    EXPECT_EQ(all[1064], 40);
    EXPECT_EQ(all[1090], 0x11);
    EXPECT_EQ(all[1225], 0x22);
    EXPECT_EQ(all[1226], 0x33);
    EXPECT_EQ(all[1227], 0x15) << "2205, 2120 and 825; bits 7 to 5 are 0";
}

// Decoding by hand, without a controller.
class OfflineV8 : public testing::Test {
protected:
    void Cycle() {
        model.GetRegistry().BeginCycleAll();
        model.GetRegistry().ConvertAll();
    }
    TVark_v8 model{nullptr, ""};
};

TEST_F(OfflineV8, TheImageFillsTheGenerationEightSettings) {
    TBytes image(kSettingsImageLengthV8, 0);
    image[1393] = 0x80;
    image[1394] = 51;   // 1.0 V
    image[1400] = 90;   // hot start from 90 degrees
    image[1401] = 0;    // the limit switched off
    image[1402] = 0x7D; // its temperature switched off
    image[1403] = 30;   // 3000 rpm
    image[1429] = 128;  // 0 %
    image[1564] = 150;  // 3.0 bar
    image[1565] = 101;  // 1.01 bar
    image[1566] = 0xFF;
    ASSERT_TRUE(model.DecodeSettingsImage(image));
    Cycle();
    EXPECT_DOUBLE_EQ(ScalarOf(model, 1405).GetValue(), 1.0);
    EXPECT_NEAR(ScalarOf(model, 823).GetValue(), 1.0, 1e-3);
    EXPECT_DOUBLE_EQ(ScalarOf(model, 1402).GetValue(), 90.0);
    EXPECT_FALSE(
        dynamic_cast<TVVPar_template1OffsetByteWithDisable&>(*model.GetParamObject(2200)).IsEnabled());
    EXPECT_FALSE(dynamic_cast<TVVPar_template1ByteZnakWithDisable&>(*model.GetParamObject(2201)).IsEnabled());
    EXPECT_DOUBLE_EQ(ScalarOf(model, 2202).GetValue(), 3000.0);
    EXPECT_NEAR(ScalarOf(model, 1216).GetValueAt(0), 0.0, 1e-9);
    EXPECT_NEAR(ScalarOf(model, 1217).GetValueAt(9), 3.0, 1e-9);
    EXPECT_NEAR(ScalarOf(model, 194).GetValue(), 1.01, 1e-9);
    for (const int number : {825, 1400, 2120, 831, 2205}) {
        EXPECT_DOUBLE_EQ(ScalarOf(model, number).GetValue(), 1.0) << number;
    }
}

TEST_F(OfflineV8, AnImageOneByteShortChangesNothing) {
    TBytes image(kSettingsImageLengthV8 - 1, 0x55);
    EXPECT_FALSE(model.DecodeSettingsImage(image));
    Cycle();
    EXPECT_EQ(RawByte(model, 1216, 0), 0);
    EXPECT_EQ(RawByte(model, 194), 0);
    EXPECT_EQ(model.GetHardParam(825)->GetBit(0), 0);
    EXPECT_EQ(RawByte(model, 1380, 0), 0) << "nor the generation-7 part";
}

TEST_F(OfflineV8, TheLiveBlockAddsItsStatusBitsAndTheAssistantInTheChunkHeader) {
    TBytes live(kLiveBlockLengthV7, 0);
    live[2] = 0x10;
    live[3] = 0x88;
    live[47] = 0x10;
    model.DecodeLiveData(live);
    Cycle();
    for (const int number : {821, 827, 1385}) {
        EXPECT_DOUBLE_EQ(ScalarOf(model, number).GetValue(), 1.0) << number;
    }
    EXPECT_DOUBLE_EQ(ScalarOf(model, 1513).GetValue(), 0.0) << "inverted";

    TVVPar_template3DMap& petrol = model.GetPetrolMap3D();
    TVVPar_template3DMap& gas = model.GetGasMap3D();
    struct Case {
        std::uint8_t header;
        int assistantBit; // -1: left as it was
        bool gasStatusA;
        std::uint8_t chunkIndex;
    };
    model.GetHardParam(813)->SetBit(0, 0);
    for (const Case& c : {Case{0x82, 1, false, 0x02}, Case{0x80, 1, true, 0x00}, Case{0x83, 1, true, 0x03}}) {
        live[56] = c.header;
        model.DecodeLiveData(live);
        EXPECT_EQ(gas.GetChunkStart(), c.chunkIndex * 4) << int{c.header};
        EXPECT_EQ(gas.GetStatusA(), c.gasStatusA) << int{c.header};
        EXPECT_FALSE(petrol.GetStatusA()) << int{c.header};
        EXPECT_EQ(model.GetHardParam(813)->GetBit(0), c.assistantBit) << int{c.header};
    }
}

TEST_F(OfflineV8, ShortAnswersChangeNothing) {
    model.OnInjectorCharacteristicsAnswer();
    model.OnOptionFlagsAnswer();
    model.OnOpenLoopCorrectionMapAnswer();
    model.OnLambdaThresholdAnswer();
    Cycle();
    for (const int number : {2101, 2105, 825}) {
        EXPECT_EQ(model.GetHardParam(number)->GetBit(0), 0) << number;
    }
    EXPECT_EQ(RawByte(model, 828, 95), 0);
    EXPECT_EQ(RawByte(model, 823), 0);
}

} // namespace
