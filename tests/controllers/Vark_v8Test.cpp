// The generation-8 model: its parameters and requests, the settings image, live block and
// answers it decodes.

#include "KontrolerVark_v2TestRig.h"
#include "LaterGenerationsTestRig.h"
#include "ParamTableV7.h"
#include "ParamTableV8.h"
#include "RealLogicCreatorV4.h"
#include "RealLogicCreatorV7.h"
#include "RealLogicCreatorV8.h"
#include "RecordingDialogPresenter.h"
#include "RegisterTestRig.h"
#include "SimulatedVarkV2.h"
#include "TDialogBox.h"
#include "TKontrolerVark_v8.h"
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
using later_generations::DataOf;
using later_generations::OptionTexts;
using later_generations::RawByte;
using later_generations::TWriteCase;

// The set is compared exactly, as for generation 7, but the injector types cannot be checked by
// appending texts: types are withdrawn from the middle of the list as well as added at its end.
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
    // GetCodes gives the bytes and their values side by side. The withdrawn types are looked for
    // among the values, where they must not occur, and the new ones among the codes, where each
    // has to occur exactly once, so a doubled entry fails too.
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
    // The lambda captures the two vectors by reference, so after the second GetOptions it searches
    // the new lists. It takes the first match, which means that the second call must replace the
    // old entries and not append to them.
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
    // These requests have no sub-number, so the shortest that carries a byte of data is three
    // bytes long. 115 writes a table of 136 bytes and 120 one of 96, the same 96 that 111 reads.
    // 123 is a bare command here; how many limits it carries depends on the firmware, as the
    // firmware rules further down show.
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
    // 114 lies in the middle of the range and still has no request, so the lookup cannot be taken
    // as complete from 111 to 124.
    EXPECT_EQ(v8.GetRequestV8(114), nullptr);
    EXPECT_EQ(v8.GetRequestV8(115)->GetAnswerTime(), 500);
    EXPECT_EQ(v8.GetSettingsReadPacket()->GetAnswerPayloadLength(), 1567);
    EXPECT_EQ(v8.GetFactorySettingsPacket()->GetAnswerPayloadLength(), 1567);
    EXPECT_EQ(v8.GetCalibrationAbortPacket()->GetAnswerPayloadLength(), 1567);
    EXPECT_EQ(DataOf(*v8.GetSettingsReadPacket()), TBytes{0x01});

    // One-bit writes put the bit in bit 0.
    v8.GetHardParam(825)->SetBit(0, 1);
    // The place of a flag in the image does not matter for its own request. 2120, for instance, is
    // 0x04 in the option flags of the image but goes out as 0x01 when it is written alone.
    EXPECT_EQ(DataOf(*v8.GetRequestV8(116)), TBytes{0x01});
    // The calibration end carries the manifold pressure last.
    v8.GetHardParam(194)->SetByte(0, 0x77);
    EXPECT_EQ(DataOf(*v8.GetRequest({0x02, std::nullopt})).back(), 0x77);
    EXPECT_EQ(DataOf(*v8.GetRequest({0x02, std::nullopt})).size(), 6U);
}

TEST(Vark_v8Model, TheSettingsWriteCarriesTheGenerationEightBytes) {
    TVark_v8 v8(nullptr, "");
    // Each parameter gets a value of its own, so that two bytes exchanged in the write cannot go
    // unnoticed.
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
    // The write holds the image from byte 339 to its end, 1567 - 339 = 1228 bytes. An index here
    // is therefore the image offset less 339: 1054 is the flag byte 1393, and 1227 the option
    // flags at 1566.
    ASSERT_EQ(all.size(), 1228U);
    // Just the top bit is compared, since the other seven belong to the generation-7 flags. In
    // generation 7 no parameter owned this bit; here it is that of 1405.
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
    // The decoded bytes become values only here, so a test that reads scaled values calls this
    // after decoding.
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
    // Two different bytes stand for switched off: 0 for the limit and 0x7D for its temperature. A
    // change to either scale has to keep its special byte out of the ordinary values.
    image[1401] = 0;    // the limit switched off
    image[1402] = 0x7D; // its temperature switched off
    image[1403] = 30;   // 3000 rpm
    // The tables start here: 128 is the centre and reads as 0, and the last entry of 1217, at
    // 1564, has 0.02 to the step, so 150 gives 3.0.
    image[1429] = 128;  // 0 %
    image[1564] = 150;  // 3.0 bar
    image[1565] = 101;  // 1.01 bar
    image[1566] = 0xFF;
    ASSERT_TRUE(model.DecodeSettingsImage(image));
    Cycle();
    EXPECT_DOUBLE_EQ(ScalarOf(model, 1405).GetValue(), 1.0);
    // A step is about 0.0196, so 51 steps come close to 1.0 without meeting it, which is why the
    // tolerance is wider here than for the other values.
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
    // This image is longer than a whole generation-7 one, so the inherited decoder alone would
    // accept it. The length for generation 8 must be checked first, or the older settings would
    // change while the new ones stayed. 0x55 has bit 0 set, so a decoded 825 would show as 1.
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
    // The bit of 1513 is set in this block like those of the three parameters above, but it reads
    // the other way round and gives 0.
    EXPECT_DOUBLE_EQ(ScalarOf(model, 1513).GetValue(), 0.0) << "inverted";

    TVVPar_template3DMap& petrol = model.GetPetrolMap3D();
    TVVPar_template3DMap& gas = model.GetGasMap3D();
    struct Case {
        std::uint8_t header;
        int assistantBit; // -1: left as it was
        bool gasStatusA;
        std::uint8_t chunkIndex;
    };
    // The cases build on one another, so their order matters. 0x82 turns 813 from 0 to 1 and
    // leaves the gas map's status A clear although the index is even. 0x80 then sets status A and
    // leaves 813 as it was. 0x83 has an odd index and changes neither. The chunk starts are 8, 0
    // and 12.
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
    // The handlers are called with no answer received, so there is nothing for them to read. They
    // must look at the length first and leave their parameters as they are; 95 is the last index
    // of the 96-byte map.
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

// ---------------------------------------------------------------------------------------------
// Against a simulated generation-8 controller.

namespace {

using later_generations::AllSettingsWrites;

// Connected to a simulated generation-8 controller of firmware 8.<minor>, the image read and
// the connection recorded.
class ConnectedV8 : public ConnectedV2On<FakeClock, TVark_v8, 8> {
protected:
    // The minor version is byte 1 of the image and has to be set before connecting, because the
    // rules for the firmware are applied to the image read then. The log and the recorded requests
    // are emptied afterwards, so a test counts its own frames alone. There is no SetUp here: a
    // test or a derived fixture chooses the version.
    void ConnectAt(std::uint8_t minor) {
        sim.SetImageByte(1, minor);
        ConnectAndRecord();
        port->ClearLog();
        sim.ClearRequests();
    }
    [[nodiscard]] TVark_v8& V8() const { return dynamic_cast<TVark_v8&>(*model); }
    // The cast is to a reference, so a logic of an older generation throws and fails the test here
    // instead of giving a null that is used later.
    [[nodiscard]] TKontrolerVark_v8& LogicV8() const {
        return dynamic_cast<TKontrolerVark_v8&>(*model->GetControllerLogic());
    }
    // The call returns once the answer has been handled. The command must be one the model has,
    // since the request is not checked for null.
    void Read(std::uint8_t command) {
        (void)V8().GetRequestV8(command)->Enqueue();
        RunUntilIdle();
    }

    RealLogicCreatorV4 creatorV4;
    RealLogicCreatorV7 creatorV7;
    RealLogicCreatorV8 creatorV8;
};

class ConnectedV8At85 : public ConnectedV8 {
protected:
    // Firmware 8.5 lies just below the version that takes limits in request 123, so tests on this
    // fixture see that request as a bare command.
    void SetUp() override { ConnectAt(5); }
};

TEST_F(ConnectedV8At85, TheImageIsReadAndTheLogicIsOfGenerationEight) {
    ASSERT_NE(V8().GetKontrolerVark_v8(), nullptr);
    EXPECT_EQ(LogicV8().GetModelV8(), &V8());
    EXPECT_TRUE(LogicV8().HasPressureCorrection());
    EXPECT_DOUBLE_EQ(Par(1).GetValue(), 8.0);
    EXPECT_DOUBLE_EQ(Par(1402).GetValue(), 60.0);
    EXPECT_NEAR(Par(2200).GetValue(), 10.0, 1e-9);
    EXPECT_NEAR(Par(194).GetValue(), 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(Par(825).GetValue(), 1.0);
}

TEST_F(ConnectedV8At85, TheReadsFillTheirParameters) {
    // The bytes run 1, 3, 5 up to 191, all different and none of them 0, so neither a shifted map
    // nor one that was not read can pass.
    TBytes openLoop(SimulatedVarkV8Part::kOpenLoopMapSize);
    for (std::size_t i = 0; i < openLoop.size(); ++i) {
        openLoop[i] = static_cast<std::uint8_t>(i * 2 + 1);
    }
    sim.SetOpenLoopMap(openLoop);
    sim.SetInjectorCharacteristics({0x01, 0x00, 0x00, 0x00, 0x80});
    sim.SetImageByte(1394, 77);
    // 0x1E sets the four options that are expected as 1 and clears bit 0, which is 825. That one
    // was 1 after connecting, so its change to 0 also comes from the read.
    sim.SetImageByte(SimulatedVarkV8Part::kOptionFlags, 0x1E);
    for (const std::uint8_t command : {111, 113, 118, 121, 122}) {
        Read(command);
    }
    for (std::size_t i = 0; i < openLoop.size(); ++i) {
        ASSERT_EQ(RawByte(*model, 828, static_cast<unsigned>(i)), openLoop[i]) << i;
    }
    EXPECT_EQ(RawByte(*model, 823), 77);
    for (const int number : {1400, 2120, 831, 2205}) {
        EXPECT_DOUBLE_EQ(Par(number).GetValue(), 1.0) << number;
    }
    EXPECT_DOUBLE_EQ(Par(825).GetValue(), 0.0);
    // Characteristic c is bit c mod 8 of byte c div 8.
    for (int n = -1; n <= 40; ++n) {
        EXPECT_EQ(LogicV8().HasInjectorCharacteristic(n), n == 0 || n == 39) << n;
    }

    // The open-loop map goes back as it came.
    LogicV8().AllowWriting();
    // The controller's map is zeroed before the write, otherwise the comparison would hold even if
    // nothing had been sent.
    sim.SetOpenLoopMap(TBytes(SimulatedVarkV8Part::kOpenLoopMapSize, 0));
    (void)V8().GetRequestV8(120)->Enqueue();
    RunUntilIdle();
    EXPECT_EQ(sim.OpenLoopMap(), openLoop);
}

class ConnectedV8Writes : public ConnectedV8At85, public testing::WithParamInterface<TWriteCase> {};

TEST_P(ConnectedV8Writes, AChangedSettingGoesOutAsItsRequestAndLandsInTheImage) {
    ExpectWrittenAs(GetParam().values, GetParam().frame);
}

// The threshold is given as 51 steps of 0.019607, so the byte expected is 51. The other three are
// single flags, which travel in bit 0 whatever their place in the image.
INSTANTIATE_TEST_SUITE_P(
    Requests, ConnectedV8Writes,
    testing::Values(TWriteCase{"LambdaThreshold", {{823, 51 * 0.019607}}, {0xF0, 112, 51}},
                    TWriteCase{"AutoStopOff", {{825, 0}}, {0xF0, 116, 0x00}},
                    TWriteCase{"HotStart", {{1400, 1}}, {0xF0, 117, 0x01}},
                    TWriteCase{"ObdReduction", {{2120, 1}}, {0xF0, 119, 0x01}}),
    [](const testing::TestParamInfo<TWriteCase>& row) { return std::string(row.param.name); });

TEST_F(ConnectedV8At85, SendingAllSettingsGivesBackEveryByteAsItCame) {
    // Values the program would never write, in the bytes generations 7 and 8 add.
    for (std::size_t offset = 1350; offset < kSettingsImageLengthV8; ++offset) {
        // From 1350 to the end there are 217 bytes, fewer than the 256 after which this pattern
        // repeats, so no two of them are equal apart from the option flags set below.
        sim.SetImageByte(offset, static_cast<std::uint8_t>(offset * 7 + 3));
    }
    // The three top bits of the option flags are no parameter's: they go back as they came.
    sim.SetImageByte(SimulatedVarkV8Part::kOptionFlags, 0xF5);
    // The type shown and the byte kept are two things here: 4 is displayed as 27, but writing all
    // settings has to send the 4 back, or saving without a change would alter the controller.
    sim.SetImageByte(363, 4); // a withdrawn injector type
    ReadImage();
    EXPECT_DOUBLE_EQ(Par(112).GetValue(), 27.0) << "shown as its replacement";
    const TBytes before = sim.Settings();
    const std::vector<TBytes> writes = SendAllSettings();
    ASSERT_EQ(writes.size(), 1U);
    ASSERT_EQ(writes[0].size(), 1228U);
    // The bytes are compared one at a time so that a failure names the image offset. The first
    // byte of the write is image byte 339.
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(writes[0][i], before[i]) << "settings byte " << 339 + i;
    }
    EXPECT_EQ(sim.ImageByte(363), 4);
    EXPECT_EQ(sim.ImageByte(SimulatedVarkV8Part::kOptionFlags), 0xF5);
}

// Beside an option the user changed, the spare bits of the option flags go back as the
// controller sent them last, set or clear.
TEST_F(ConnectedV8At85, TheSpareOptionBitsGoBackAsTheControllerSentThemLast) {
    constexpr std::size_t kFlags = SimulatedVarkV8Part::kOptionFlags;
    // 0xA0 sets two of the three spare bits and no option. Switching 2120 on adds 0x04, which
    // makes 0xA4.
    sim.SetImageByte(kFlags, 0xA0);
    ReadImage();
    Logic().AllowWriting();
    Par(2120).SetValue(1); // OBD correction reduction, bit 0x04
    RunUntilIdle();
    std::vector<TBytes> writes = SendAllSettings();
    ASSERT_EQ(writes.size(), 1U);
    EXPECT_EQ(writes[0][kFlags - 339], 0xA4);

    // Now the third spare bit is set and the two others are clear, with the same option on. The
    // answer must be 0x44: spare bits kept from the first image would give 0xE4.
    sim.SetImageByte(kFlags, 0x44);
    ReadImage();
    writes = SendAllSettings();
    ASSERT_EQ(writes.size(), 1U);
    EXPECT_EQ(writes[0][kFlags - 339], 0x44);
}

TEST_F(ConnectedV8At85, WithdrawnInjectorTypesAreShownAsTheirReplacementsAndNothingIsWritten) {
    LogicV8().AllowWriting();
    struct Case {
        std::uint8_t code;
        double shown;
    };
    // Type 2 is shown as 0 and the other four withdrawn ones as 27, while 3 is still in use and
    // shown as itself. Being last, it also leaves the model at 3, so the choice of 27 below is a
    // real change.
    for (const Case& c :
         {Case{2, 0.0}, Case{4, 27.0}, Case{5, 27.0}, Case{10, 27.0}, Case{14, 27.0}, Case{3, 3.0}}) {
        sim.SetImageByte(363, c.code);
        sim.ClearRequests();
        ReadImage();
        // A few ticks pass after the read so that a write set off by the replacement would have
        // time to go out. The raw byte has to keep the controller's code throughout.
        Ticks(3);
        EXPECT_DOUBLE_EQ(Par(112).GetValue(), c.shown) << int{c.code};
        EXPECT_EQ(RawByte(*model, 112), c.code);
        EXPECT_EQ(FramesOfCommand(0x0E), 0) << int{c.code};
    }
    // Choosing type 27 presets its timing and sends the type's own code.
    Par(112).SetValue(27.0);
    // Unlike the mere display, a choice by the user is written, and it brings the type's own
    // presets along: the four parameters below change with it.
    RunUntilIdle();
    EXPECT_EQ(sim.ImageByte(363), 27);
    EXPECT_NEAR(Par(111).GetValue(), 0.9, 1e-9);
    EXPECT_NEAR(Par(116).GetValue(), 4.8, 1e-9);
    EXPECT_NEAR(Par(119).GetValue(), 50.0, 0.4);
    EXPECT_NEAR(Par(226).GetValue(), 2.0, 1e-9);
}

TEST_F(ConnectedV8At85, TheLedThresholdReadIsBracketedByItsEvents) {
    int sent = 0;
    int finished = 0;
    TAKontrolerVark_v8& face = *V8().GetKontrolerVark_v8();
    struct Counter {
        int* count;
        void Count() { ++*count; }
    } onSent{&sent}, onFinished{&finished};
    // Both counters live on the stack of this test, so the handlers have to be removed at its end,
    // before the counters are gone.
    face.OnLedThresholdsReadSent.Add(&onSent, &Counter::Count);
    face.OnLedThresholdsReadFinished.Add(&onFinished, &Counter::Count);

    sim.SetImageBytes(343, {10, 20, 30, 40, 0x00});
    LogicV8().ReadLedThresholds();
    RunUntilIdle();
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(RawByte(*model, 151), 20);

    // The fast gas-level read asks for them too; a read that fails still finishes.
    LogicV8().AllowWriting();
    // The controller goes silent, so the read set off by 1091 can end only by giving up. A
    // listener that waits for the finishing event would hang if a failed read did not raise it.
    sim.SetSilent(true);
    Par(1091).SetValue(1.0);
    // The number of ticks is bounded, so a missing event ends in a failed expectation and not in
    // an endless loop.
    for (int i = 0; i < 400 && finished < 2; ++i) {
        Tick(100);
    }
    EXPECT_EQ(finished, 2);
    face.OnLedThresholdsReadSent.Remove(&onSent, &Counter::Count);
    face.OnLedThresholdsReadFinished.Remove(&onFinished, &Counter::Count);
}

TEST_F(ConnectedV8At85, TheIgnitionComingOnReadsTheLedThresholdsOnce) {
    // A first block with the ignition off gives the logic a known state to change from, and it
    // must not set off a read itself.
    sim.SetLiveBytes(1, {0x00});
    ASSERT_TRUE(model->RequestLiveData());
    RunUntilIdle();
    EXPECT_EQ(FramesOfCommand(110), 0);
    // Switched on: read once, however many blocks then say it is on.
    sim.SetLiveBytes(1, {0x05});
    // The read is tied to the change from off to on and not to the state: three blocks in a row
    // say on, and command 110 goes out once.
    for (int i = 0; i < 3; ++i) {
        (void)model->GetLiveDataPacket()->Enqueue();
        RunUntilIdle();
    }
    EXPECT_EQ(FramesOfCommand(110), 1);
    // Switched off and on again: read again.
    sim.SetLiveBytes(1, {0x00});
    (void)model->GetLiveDataPacket()->Enqueue();
    RunUntilIdle();
    sim.SetLiveBytes(1, {0x05});
    (void)model->GetLiveDataPacket()->Enqueue();
    // Going off in between has armed the read again, so this second change brings the count to 2.
    RunUntilIdle();
    EXPECT_EQ(FramesOfCommand(110), 2);
}

// The rules that follow the firmware version, on each side of every version named.
struct TFirmwareCase {
    std::uint8_t minor;
    // A bare command is 2 bytes long. The limit and its temperature make it 4, and the engine
    // speed makes it 5.
    std::size_t limitRequestBytes; // command 123 on the wire without the sum
    bool limitOffered;             // 2200 and 2201
    bool rpmOffered;               // 2202
    bool valveOffered;             // 2205
    double intensityMax;           // 1330
};

class FirmwareRules : public ConnectedV8, public testing::WithParamInterface<TFirmwareCase> {
protected:
    void SetUp() override { ConnectAt(GetParam().minor); }
};

// Availability and the length of request 123 have to agree: a parameter offered to the user but
// not carried by the request could never be written.
TEST_P(FirmwareRules, OfferWhatTheFirmwareHasAndFillTheLimitRequest) {
    const TFirmwareCase& c = GetParam();
    EXPECT_EQ(static_cast<std::size_t>(V8().GetRequestV8(123)->GetByteCount()), c.limitRequestBytes);
    EXPECT_EQ(model->GetParamObject(2200)->IsAvailable(), c.limitOffered);
    EXPECT_EQ(model->GetParamObject(2201)->IsAvailable(), c.limitOffered);
    EXPECT_EQ(model->GetParamObject(2202)->IsAvailable(), c.rpmOffered);
    EXPECT_EQ(model->GetParamObject(2205)->IsAvailable(), c.valveOffered);
    EXPECT_DOUBLE_EQ(Par(1330).GetMax(), c.intensityMax);
    // The rebuild keeps what the controller holds.
    EXPECT_EQ(RawByte(*model, 2200), 50);
    // The parameters are rebuilt to suit the firmware after the image has been read, so their raw
    // bytes must be carried over. They are kept even where the parameter is not offered.
    EXPECT_EQ(RawByte(*model, 2201), 40);
    EXPECT_EQ(RawByte(*model, 2202), 40);
}

// The rules change at four places: 8.5 raises the intensity limit from 10 to 50, 8.6 brings the
// limit and its temperature, 8.7 the engine speed, and 8.9 the valve option. 8.8 is there to show
// that the valve does not come earlier.
INSTANTIATE_TEST_SUITE_P(Versions, FirmwareRules,
                         testing::Values(TFirmwareCase{4, 2, false, false, false, 10.0},
                                         TFirmwareCase{5, 2, false, false, false, 50.0},
                                         TFirmwareCase{6, 4, true, false, false, 50.0},
                                         TFirmwareCase{7, 5, true, true, false, 50.0},
                                         TFirmwareCase{8, 5, true, true, false, 50.0},
                                         TFirmwareCase{9, 5, true, true, true, 50.0}),
                         [](const testing::TestParamInfo<TFirmwareCase>& row) {
                             return "Firmware8_" + std::to_string(row.param.minor);
                         });

TEST_F(ConnectedV8, TheLimitRequestCarriesWhatTheFirmwareTakes) {
    ConnectAt(6);
    // One value was changed, but the request carries both: 50 is the limit as the controller had
    // it, and 60 the new temperature.
    ExpectWrittenAs({{2201, 60.0}}, {0xF0, 123, 50, 60});
}

TEST_F(ConnectedV8, AboveEightSixTheLimitRequestCarriesTheRpmToo) {
    ConnectAt(7);
    // The engine speed comes last and is sent in hundreds, so 3000 goes out as 30. The 50 and 40
    // before it are the values left unchanged.
    ExpectWrittenAs({{2202, 3000.0}}, {0xF0, 123, 50, 40, 30});
}

TEST_F(ConnectedV8, BelowEightSixTheEmptyLimitRequestIsRefusedAndRolledBack) {
    ConnectAt(5);
    int asked = 0;
    struct Counter {
        int* count;
        void Count() { ++*count; }
    } onAsked{&asked};
    Logic().OnWriteRequested.Add(&onAsked, &Counter::Count);
    bool lost = false;
    struct Flag {
        bool* flag;
        void Set() { *flag = true; }
    } onLost{&lost};
    Logic().OnLinkLost.Add(&onLost, &Flag::Set);
    // Forced in (a file, a window that ignores availability): neither the gate is asked nor
    // does a bare command go out, with or without writing allowed.
    for (const bool allowed : {false, true}) {
        if (allowed) {
            Logic().AllowWriting();
        }
        Par(2201).SetValue(60.0);
        RunUntilIdle();
        EXPECT_EQ(FramesOfCommand(123), 0) << allowed;
        EXPECT_EQ(RawByte(*model, 2201), 40) << "rolled back";
        EXPECT_EQ(sim.ImageByte(1402), 40);
    }
    // No permission was asked for in either pass, and the refusal is not taken for a broken link,
    // so the connection stays up.
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(lost);
    EXPECT_TRUE(model->IsConnected());
    Logic().OnWriteRequested.Remove(&onAsked, &Counter::Count);
    Logic().OnLinkLost.Remove(&onLost, &Flag::Set);
}

// The emptying pressure's limits follow the working pressure; on connecting the controller's
// value is written only when it lies outside them.
TEST_F(ConnectedV8, TheEmptyingPressureIsWrittenOnConnectingOnlyOutsideItsLimits) {
    ConnectAt(5);
    Logic().AllowWriting();
    // Working pressure 1.0: limits 1.6 to 2.5; the controller's 2.0 stays and nothing goes out.
    ReadImage();
    // The limits agree with 1.25 times the working pressure and a floor of 1.6: at 1.0 the product
    // is 1.25, so the floor applies, while at 1.5 it is 1.875.
    EXPECT_EQ(FramesOfCommand(97), 0);
    EXPECT_DOUBLE_EQ(Par(1320).GetMin(), 1.6);

    // Working pressure 1.5: the lower limit 1.875 lies between two steps of the byte and is
    // taken at the step above it, 1.88; the controller's 1.7 is raised to it, once.
    sim.SetImageByte(354, 150);
    // The byte 20 is 1.5 + 0.20 = 1.7, below the new limit. Raised to 1.88, it becomes (1.88 -
    // 1.5) / 0.01 = 38.
    sim.SetImageByte(1395, 20);
    ReadImage();
    EXPECT_NEAR(Par(1320).GetMin(), 1.88, 1e-9);
    EXPECT_EQ(FramesOfCommand(97), 1);
    EXPECT_EQ(sim.ImageByte(1395), 38);
    // The limit is taken at the step above and not the one below, so the value written lies inside
    // it when it is read back. Otherwise this second read would write again.
    ReadImage();
    EXPECT_EQ(FramesOfCommand(97), 1) << "the raised value lies inside its limits";

    // A working pressure the user sets moves an emptying pressure below the new limit (2.375,
    // taken as 2.38).
    Par(106).SetValue(1.9);
    RunUntilIdle();
    EXPECT_NEAR(Par(1320).GetMin(), 2.38, 1e-9);
    // The byte for 2.38 is 88. The change of the working pressure caused this one write of the
    // emptying pressure, and the count includes the one made on connecting.
    EXPECT_EQ(sim.ImageByte(1395), 88);
    EXPECT_EQ(FramesOfCommand(97), 2);
    ReadImage();
    EXPECT_EQ(FramesOfCommand(97), 2);
}

TEST(Vark_v8Logic, FactoryDefaultsSwitchTheLimitOffAndChangeTheModelOnly) {
    RealLogicCreatorV8 creator;
    TVark_v8 model(nullptr, "");
    model.Initialize(nullptr);
    // Writing is allowed on purpose: if no packet is waiting at the end, that is because the
    // defaults change the model alone and not because a write was held back.
    LogicOf(model).AllowWriting();
    model.GetControllerLogic()->ApplyFactoryDefaults();
    model.Process();
    EXPECT_FALSE(
        dynamic_cast<TVVPar_template1OffsetByteWithDisable&>(*model.GetParamObject(2200)).IsEnabled());
    // For the limit the byte 0 means switched off, which is the default. Its temperature and
    // engine speed still get ordinary values, 40 and 4000.
    EXPECT_EQ(RawByte(model, 2200), 0);
    EXPECT_DOUBLE_EQ(ScalarOf(model, 2201).GetValue(), 40.0);
    EXPECT_DOUBLE_EQ(ScalarOf(model, 2202).GetValue(), 4000.0);
    EXPECT_FALSE(model.GetMainQueue().HasPendingPackets());
}

// The rules are checked when the program is built, so a wrong one stops the build. From includes
// the version named and Above does not. The major number decides first: 9.0 is above 8.6 although
// its minor number is smaller, and 8.6 counts as from 7.9 on.
TEST(FirmwareVersion, TheThreeFormsOfARule) {
    constexpr TFirmwareVersion v86{8, 6};
    static_assert(v86.From(8, 6) && v86.From(8, 5) && !v86.From(8, 7) && v86.From(7, 9));
    static_assert(v86.Exactly(8, 6) && !v86.Exactly(8, 5));
    static_assert(v86.Above(8, 5) && !v86.Above(8, 6) && TFirmwareVersion{9, 0}.Above(8, 6));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The settings upload and the adaptation reads of generation 8.

namespace {

using later_generations::LoadInto;
using later_generations::SavedSettings;

// The command is the second byte of a frame. A frame too short to have one gives -1 and keeps its
// place, so the positions in the result match those on the wire.
std::vector<int> CommandsOf(const std::vector<TBytes>& frames) {
    std::vector<int> commands;
    for (const TBytes& frame : frames) {
        commands.push_back(frame.size() > 1 ? frame[1] : -1);
    }
    return commands;
}

// Loading a settings file: the blocking waits need a clock that moves while they wait.
class LoadingV8 : public ConnectedV2On<WalkingClock, TVark_v8, 8> {
protected:
    // The counters are attached once the connection stands, so they count uploads that a test
    // starts. Without permission to write, an upload could not send its requests.
    void SetUp() override {
        ConnectAndRecord();
        Logic().AllowWriting();
        done.Attach(Logic().OnSettingsUploaded);
        failed.Attach(Logic().OnSettingsUploadFailed);
        port->ClearLog();
    }
    // The answers of one command spoilt by a wrong sum.
    void SpoilAnswersOf(std::uint8_t command) {
        // The last byte of an answer is its sum, and adding 1 makes it wrong while the length and
        // the contents stay right. The responder is copied into the lambda together with the
        // command, so both outlive this call.
        port->SetResponder(
            [inner = sim.Responder(), command](const TBytes& request) -> std::optional<TBytes> {
                std::optional<TBytes> answer = inner(request);
                if (answer && request.size() > 1 && request[1] == command) {
                    answer->back() = static_cast<std::uint8_t>(answer->back() + 1);
                }
                return answer;
            });
    }
    RealLogicCreatorV4 creatorV4;
    RealLogicCreatorV7 creatorV7;
    RealLogicCreatorV8 creatorV8;
    EventCount done;
    EventCount failed;
};

TEST_F(LoadingV8, TheUploadIsDoneOnceTheOpenLoopMapIsAcknowledged) {
    const TBytes file = SavedSettings(Logic());
    // kLoaded says that the file was accepted, not that it has reached the controller. The
    // requests go out afterwards, and the events tell how they ended.
    ASSERT_EQ(LoadInto(Logic(), file), TKontrolerVark_v2::kLoaded);
    RunUntilIdle();
    EXPECT_EQ(done.count, 1);
    EXPECT_EQ(failed.count, 0);
    EXPECT_FALSE(Logic().IsSettingsUploadPending());
    const std::vector<int> commands = CommandsOf(Wire());
    // This is the distance of a command's last occurrence from the end of the list, so a smaller
    // number means later on the wire. A command that was not sent gives the length of the list, so
    // a missing 120 fails the first comparison.
    const auto at = [&commands](int command) {
        return std::find(commands.rbegin(), commands.rend(), command) - commands.rbegin();
    };
    // From the end: 120 is last, then 79, before them the generation-7 writes.
    EXPECT_LT(at(120), at(79));
    EXPECT_LT(at(79), at(91));
    EXPECT_LT(at(91), at(0x1A));
}

TEST_F(LoadingV8, AFailedOpenLoopMapWriteEndsTheUploadAsFailed) {
    const TBytes file = SavedSettings(Logic());
    SpoilAnswersOf(120);
    ASSERT_EQ(LoadInto(Logic(), file), TKontrolerVark_v2::kLoaded);
    // The spoilt write is the last one of the upload, after the others have been acknowledged.
    // Even so the upload must count as failed, exactly once, and must not stay pending.
    RunUntilIdle();
    EXPECT_EQ(done.count, 0) << "never shown as done";
    EXPECT_EQ(failed.count, 1);
    EXPECT_FALSE(Logic().IsSettingsUploadPending());
}

TEST_F(ConnectedV8At85, PollingTakesThreeStepsWithThreeDimensionalAdaptationOn) {
    auto& logic = dynamic_cast<TKontrolerVark_v7&>(LogicV8());
    // The order of the polls depends on this setting, so the test first makes sure that the
    // simulated controller has it on.
    ASSERT_DOUBLE_EQ(Par(1232).GetValue(), 1.0);
    std::vector<int> polled;
    for (int tick = 0; tick < 4; ++tick) {
        // The log is emptied before each poll, so the first frame in it is the one that this poll
        // sent. The fourth poll is 93 again, which shows that the cycle closes after three steps.
        port->ClearLog();
        logic.PollAdaptationData();
        RunUntilIdle();
        const std::vector<int> commands = CommandsOf(Wire());
        polled.push_back(commands.empty() ? -1 : commands.front());
    }
    EXPECT_EQ(polled, (std::vector<int>{93, 105, 94, 93}));
}

TEST_F(ConnectedV8At85, TheAdaptationMapsAreReadWithTheGenerationEightData) {
    port->ClearLog();
    LogicV8().ReadAdaptationMaps();
    RunUntilIdle();
    std::vector<int> commands = CommandsOf(Wire());
    // Just the presence of these commands is checked, not their order, with one exception: the
    // injector characteristics, command 118, have to be asked for first.
    for (const int command : {118, 107, 90, 105, 94, 111, 121}) {
        EXPECT_NE(std::find(commands.begin(), commands.end(), command), commands.end()) << command;
    }
    EXPECT_EQ(commands.front(), 118);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The petrol map checked before 3-D adaptation starts.

namespace {

class PetrolMapCheck : public ConnectedV8 {
protected:
    // The invalid flag is set in the simulated controller before connecting, as bit 0x08 of the
    // option flags.
    void Arrange(std::uint8_t minor, bool mapInvalid) {
        sim.SetImageByte(SimulatedVarkV8Part::kOptionFlags, mapInvalid ? 0x08 : 0x00);
        ConnectAt(minor);
        // A fatal assertion inside ConnectAt leaves only that function. Without this check the
        // lines below would go on and use a model that may not be connected.
        if (HasFatalFailure()) {
            return;
        }
        // The image said nothing of the map; only the controller's answer does.
        model->GetHardParam(831)->SetBit(0, 0);
        Logic().AllowWriting();
        ready.Attach(dynamic_cast<TKontrolerVark_v7&>(LogicV8()).OnAdaptationReady);
        // The dialog box takes ownership of the presenter, so its address is noted before the
        // move. The pointer is good for as long as the dialog box is installed, which TearDown
        // ends.
        auto owned = std::make_unique<RecordingDialogPresenter>();
        presenter = owned.get();
        SetDialogBox(std::make_shared<TDialogBox>(std::move(owned)));
        port->ClearLog();
    }
    // The dialog box is set for the whole program and not for this fixture, so it is taken out
    // again, or later tests would get the answers prepared here.
    void TearDown() override { SetDialogBox(nullptr); }
    void Notify() {
        dynamic_cast<TKontrolerVark_v7&>(LogicV8()).NotifyAdaptationReady();
        RunUntilIdle();
    }
    EventCount ready;
    RecordingDialogPresenter* presenter = nullptr;
};

TEST_F(PetrolMapCheck, UpToFirmwareEightFourAdaptationMayStartAtOnce) {
    // The map is marked as invalid, but for this firmware no question is sent about it, so the
    // flag goes unnoticed and adaptation is reported ready.
    Arrange(4, true);
    Notify();
    EXPECT_EQ(ready.count, 1);
    EXPECT_EQ(FramesOfCommand(122), 0);
    EXPECT_TRUE(presenter->boxes.empty());
}

TEST_F(PetrolMapCheck, AValidMapLetsAdaptationStartAfterTheAnswer) {
    Arrange(5, false);
    // From 8.5 on the controller is asked with command 122 first, and the ready event has to wait
    // for its answer. A valid map raises no question to the user.
    Notify();
    EXPECT_EQ(FramesOfCommand(122), 1);
    EXPECT_EQ(ready.count, 1);
    EXPECT_TRUE(presenter->boxes.empty());
}

TEST_F(PetrolMapCheck, AnInvalidMapIsClearedOnlyWhenTheUserSaysYes) {
    Arrange(5, true);
    // The answers are the button codes 7 for No and 6 for Yes. After No the map is left as it is,
    // so 3-D adaptation must not stay on, and the setting is switched off.
    presenter->Answer(7); // No
    Notify();
    EXPECT_EQ(presenter->boxes.size(), 1U);
    EXPECT_EQ(ready.count, 0);
    EXPECT_EQ(FramesOfCommand(0x2A), 0);
    EXPECT_DOUBLE_EQ(Par(1232).GetValue(), 0.0) << "3-D adaptation switched off again";

    // Switched on again at the controller.
    sim.SetImageByte(1393, static_cast<std::uint8_t>(sim.ImageByte(1393) | 0x01));
    ReadImage();
    ASSERT_DOUBLE_EQ(Par(1232).GetValue(), 1.0);
    port->ClearLog();
    presenter->Answer(6); // Yes
    Notify();
    // The count covers the whole test, so 1 also says that the refusal above raised no event.
    EXPECT_EQ(ready.count, 1);
    EXPECT_EQ(FramesOfCommand(0x2A), 1);
    EXPECT_DOUBLE_EQ(Par(1232).GetValue(), 1.0);
}

// Adaptation may start only on a cleared map: a clear the controller never confirms starts
// nothing.
TEST_F(PetrolMapCheck, AClearThatFailsLetsNoAdaptationStart) {
    Arrange(5, true);
    presenter->Answer(6); // Yes
    // The clear goes unanswered while the rest of the traffic runs as usual, so the question is
    // still asked and answered with Yes before the failure comes.
    port->SetResponder([inner = sim.Responder()](const TBytes& request) -> std::optional<TBytes> {
        if (request.size() > 1 && request[1] == 0x2A) {
            return std::nullopt;
        }
        return inner(request);
    });
    Notify();
    EXPECT_EQ(presenter->boxes.size(), 1U);
    // At least one clear has to be seen and the exact number is left open, as a request without an
    // answer may be sent again.
    EXPECT_GE(FramesOfCommand(0x2A), 1);
    EXPECT_EQ(ready.count, 0);
}

TEST_F(PetrolMapCheck, AFailedAnswerAsksNothingAndStartsNothing) {
    Arrange(5, true);
    // The controller falls silent only after Arrange, which needs it for the connection. With no
    // answer about the map there is nothing to ask the user, and a missing answer must not be
    // taken for a valid map.
    sim.SetSilent(true);
    Notify();
    EXPECT_TRUE(presenter->boxes.empty());
    EXPECT_EQ(ready.count, 0);
}

} // namespace
