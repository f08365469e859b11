// The generation-7 model: its parameters and requests, the settings image, live block and map
// answers it decodes, and all of it against a simulated generation-7 controller.

#include "KontrolerVark_v2TestRig.h"
#include "LaterGenerationsTestRig.h"
#include "ParamTableV7.h"
#include "RealLogicCreatorV4.h"
#include "RealLogicCreatorV7.h"
#include "RegisterTestRig.h"
#include "SimulatedVarkV2.h"
#include "TVVPar_template1OffsetByteWithDisable.h"
#include "TVVPar_template3DMap.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v4.h"
#include "TVark_v7.h"
#include "TVirtVarkParamBucket.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkParamWithString.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using V7Sim = SimulatedVarkV7Part;
using later_generations::AddedNumbers;
using later_generations::DataOf;
using later_generations::OptionTexts;
using later_generations::RawByte;
using later_generations::TWriteCase;

// The comparison with the previous generation is exact in both directions: a number that
// generation 7 adds but this set lacks fails the test just as a missing one does, so a new
// parameter has to be entered here too.
TEST(Vark_v7Model, AddsItsParametersAndRetiresTheTwoDimensionalMapUpdates) {
    TVark_v7::TBase v6(nullptr, "");
    TVark_v7 v7(nullptr, "");
    const std::set<int> expected = {806,  807,  808,  811,  813,  815,  1220, 1221, 1230, 1232, 1320,
                                    1322, 1324, 1326, 1328, 1330, 1333, 1334, 1336, 1340, 1350, 1351,
                                    1352, 1353, 1355, 1356, 1357, 1360, 1361, 1362, 1380, 1381, 1512};
    EXPECT_EQ(AddedNumbers(v6, v7), expected);
    // Retired means taken out of the registry, not destroyed. FindParam no longer finds the
    // number, while GetParamObject still returns an object for it, so code that asks the model
    // directly does not get null.
    for (const int number : {1200, 1201, 1202, 1203}) {
        TVirtualVarkInternalParam* object = nullptr;
        EXPECT_FALSE(v7.GetRegistry().FindParam(static_cast<std::uint32_t>(number), object)) << number;
        EXPECT_NE(v7.GetParamObject(number), nullptr) << "the object still exists";
    }
    v7.Process();
    EXPECT_DOUBLE_EQ(ScalarOf(v7, 1).GetValue(), 7.0);

    // The previous generation's texts are the base and the new ones are appended, so the test also
    // fixes the order: an entry inserted among the inherited ones would shift the rest and fail.
    std::vector<std::string> injectors = OptionTexts(v6, 112);
    injectors.emplace_back("REG-RAIL-SL (Fast REG)");
    injectors.emplace_back("HANA 2000/2001 RED");
    EXPECT_EQ(OptionTexts(v7, 112), injectors);
    std::vector<std::string> sensors = OptionTexts(v6, 162);
    sensors.emplace_back("REG RAIL SL");
    EXPECT_EQ(OptionTexts(v7, 162), sensors);
    std::vector<double> values;
    std::vector<std::string> texts;
    dynamic_cast<TVirtualVarkParamWithString&>(*v7.GetParamObject(1512)).GetOptions(values, texts);
    EXPECT_EQ(values, std::vector<double>{1.0}) << "a value of 0 has no text";
    // The map has 228 cells, counted from 0, so 227 is the last one and its Y value is the upper
    // end of that axis.
    EXPECT_EQ(v7.GetPetrolMap3D().GetCellCount(), 228);
    EXPECT_EQ(v7.GetGasMap3D().GetXStart(), 10.0);
    EXPECT_EQ(v7.GetGasMap3D().GetY(227), 6000.0);
}

// The two bytes that stand in each length are the 0xF0 head and the command. A sub-number adds one
// more, and a write adds its data: command 91 is 2 + 257 = 259 bytes long. Reads expect a payload
// and have the check flag clear; writes expect no payload and have it set, except 109, which
// expects nothing and has the flag clear as well.
TEST(Vark_v7Model, RequestsCarryTheirCommandsAndBytes) {
    TVark_v7 v7(nullptr, "");
    struct Case {
        TOwnRequestV2 id;
        int payload;
        bool check;
        std::size_t bytes; // on the wire without the sum
    };
    for (const Case& c :
         {Case{{90, 1}, 257, false, 3}, Case{{90, 2}, 257, false, 3},
          Case{{91, std::nullopt}, 0, true, 2 + 257}, Case{{92, std::nullopt}, 0, true, 2 + 257},
          Case{{93, std::nullopt}, 338, false, 2}, Case{{94, std::nullopt}, 43, false, 2},
          Case{{95, std::nullopt}, 0, true, 2 + 43}, Case{{105, 0}, 25, false, 3}, Case{{106, 0}, 0, true, 4},
          Case{{106, 1}, 0, true, 4}, Case{{107, 0}, 1, false, 3}, Case{{109, std::nullopt}, 0, false, 3},
          Case{{110, 0}, 5, false, 3}}) {
        const auto packet = v7.GetRequestV7(c.id);
        ASSERT_NE(packet, nullptr) << int{c.id.command};
        EXPECT_EQ(packet->GetCommandByte(), c.id.command);
        EXPECT_EQ(packet->GetAnswerPayloadLength(), c.payload) << int{c.id.command};
        EXPECT_EQ(packet->GetParamCheckFlag(), c.check) << int{c.id.command};
        EXPECT_EQ(static_cast<std::size_t>(packet->GetByteCount()), c.bytes) << int{c.id.command};
    }
    // A command for which the model has no request of this kind gives null, not an empty packet,
    // so a caller that passes a variable command has to test the result before using it.
    EXPECT_EQ(v7.GetRequestV7({96, std::nullopt}), nullptr);
    // Reading the settings, restoring the factory settings and aborting a calibration are all
    // answered with a whole settings image, so the three lengths must grow together when the image
    // does. The same holds for the two live data packets.
    EXPECT_EQ(v7.GetSettingsReadPacket()->GetAnswerPayloadLength(), 1429);
    EXPECT_EQ(v7.GetFactorySettingsPacket()->GetAnswerPayloadLength(), 1429);
    EXPECT_EQ(v7.GetCalibrationAbortPacket()->GetAnswerPayloadLength(), 1429);
    EXPECT_EQ(v7.GetLiveDataPacket()->GetAnswerPayloadLength(), 80);
    EXPECT_EQ(v7.GetQueuedLiveDataPacket()->GetAnswerPayloadLength(), 80);

    // The reset carries the limit, not the count.
    v7.GetHardParam(1355)->SetByte(0, 9);
    // The count gets a value different from the limit so that a mix-up would show: sending the
    // count would give {1, 4} where {1, 9} is expected. The first data byte is the request's
    // sub-number.
    v7.GetHardParam(1356)->SetByte(0, 4);
    EXPECT_EQ(DataOf(*v7.GetRequestV7({106, 1})), (TBytes{1, 9}));
    EXPECT_EQ(DataOf(*v7.GetRequestV7({106, 0})), (TBytes{0, 9}));
}

// Request 77 packs several flags into one byte. Setting the bit of 813 adds 0x04, which turns 0x03
// into 0x07. That bit is inverted against the parameter's meaning: it is set when the assistant is
// off.
TEST(Vark_v7Model, TheAdaptationFlagsAndTheSettingsWriteCarryTheGenerationSevenBits) {
    TVark_v7::TBase before(nullptr, "");
    TVark_v7 v7(nullptr, "");
    v7.GetHardParam(813)->SetBit(0, 0); // assistant on: the controller's bit is 0
    v7.GetHardParam(1232)->SetBit(0, 1);
    v7.GetHardParam(720)->SetBit(0, 1);
    EXPECT_EQ(DataOf(*v7.GetWriteRequestV4(77)), TBytes{0x03});
    v7.GetHardParam(813)->SetBit(0, 1);
    EXPECT_EQ(DataOf(*v7.GetWriteRequestV4(77)), TBytes{0x07});
    // The older model gets the same flag as the newer one, since the inherited part of both writes
    // is compared byte by byte further down and would differ otherwise.
    before.GetHardParam(720)->SetBit(0, 1);

    // The settings write grows by the 79 bytes of the generation-7 image, in its order.
    const TBytes inherited = DataOf(*before.GetAllSettingsWritePacket());
    const TBytes all = DataOf(*v7.GetAllSettingsWritePacket());
    // The length is asserted before the bytes are looked at, because the comparison and the
    // indexes below would run past the end of a shorter write.
    ASSERT_EQ(all.size(), inherited.size() + 79);
    EXPECT_TRUE(std::equal(inherited.begin(), inherited.end(), all.begin()));
    // The added bytes start at image offset 1350, so index 43 among them is image byte 1393, the
    // flag byte. Both flags are still set from the steps above, which gives 0x20 + 0x01 = 0x21.
    EXPECT_EQ(all[inherited.size() + 43], 0x21) << "bit 7 is 0; 813 off is 0x20, 1232 is 0x01";
    v7.GetHardParam(1380)->SetByte(0, 17);
    v7.GetHardParam(1381)->SetByte(11, 99);
    const TBytes changed = DataOf(*v7.GetAllSettingsWritePacket());
    // The write ends with two tables of twelve bytes, 1380 and then 1381. The first byte of 1380
    // therefore lies 24 from the end, and entry 11 of 1381 is the last byte of all.
    EXPECT_EQ(changed[changed.size() - 24], 17);
    EXPECT_EQ(changed.back(), 99);
}

// Decoding by hand, without a controller.
class OfflineV7 : public testing::Test {
protected:
    // Decoding stores raw bytes; this turns them into the values that GetValue returns. Tests that
    // look at raw bytes can do so straight after decoding, but a test of scaled values has to run
    // a cycle first.
    void Cycle() {
        model.GetRegistry().BeginCycleAll();
        model.GetRegistry().ConvertAll();
    }
    // The corrections are centred on 128, so a block of zeros would stand for large negative
    // corrections. Bytes 73 and 74 are left at 0 because they are not corrections of that kind:
    // their parameter, 655, is cleared to 0 and not to 128.
    TBytes Live() const {
        TBytes live(kLiveBlockLengthV7, 0);
        for (const std::size_t trim : {69, 70, 71, 72, 75, 76, 77, 78, 79}) {
            live[trim] = 128;
        }
        return live;
    }
    TVark_v7 model{nullptr, ""};
};

TEST_F(OfflineV7, TheImageFillsTheGenerationSevenSettings) {
    TBytes image(kSettingsImageLengthV7, 0);
    // The lock map holds one bit per point, lowest bit first. Point 337 is bit 337 mod 8 = 1 of
    // byte 1350 + 337 div 8 = 1392, which is why the next line sets 0x02.
    image[1350] = 0x81; // lock map points 0 and 7
    image[1392] = 0x02; // point 337
    image[1393] = 0xFF; // every flag, bit 7 included
    // The pressure is 1.5 plus a hundredth per step, so 10 gives 1.6. The intensity is the
    // reciprocal, 100 divided by the byte: 100 gives 1.0, and a smaller byte gives a larger value.
    image[1395] = 10;   // 1.6 bar
    image[1398] = 100;  // intensity 1.0
    image[1404] = 0;    // limp-home limit switched off
    image[1416] = 33;   // last of 1380
    image[1428] = 77;   // last of 1381
    ASSERT_TRUE(model.DecodeSettingsImage(image));
    Cycle();
    const auto& lock = ScalarOf(model, 1230);
    EXPECT_EQ(lock.GetValueAt(0), 1.0);
    EXPECT_EQ(lock.GetValueAt(1), 0.0);
    EXPECT_EQ(lock.GetValueAt(7), 1.0);
    EXPECT_EQ(lock.GetValueAt(337), 1.0);
    for (const int number : {1232, 1326, 1333, 1336, 1357, 815}) {
        EXPECT_EQ(ScalarOf(model, number).GetValue(), 1.0) << number;
    }
    EXPECT_EQ(ScalarOf(model, 813).GetValue(), 0.0) << "bit set: assistant off";
    EXPECT_NEAR(ScalarOf(model, 1320).GetValue(), 1.6, 1e-9);
    EXPECT_NEAR(ScalarOf(model, 1330).GetValue(), 1.0, 1e-9);
    auto& limit = dynamic_cast<TVVPar_template1OffsetByteWithDisable&>(*model.GetParamObject(1355));
    EXPECT_FALSE(limit.IsEnabled());
    EXPECT_EQ(ScalarOf(model, 1380).GetValueAt(11), 33.0);
    EXPECT_EQ(ScalarOf(model, 1381).GetValueAt(11), 77.0);

    // The same image is decoded again with two bytes changed. Byte 0 of the pressure would be 1.5
    // by the scale but stands for switched off, and 10 in the intensity gives 100 / 10 = 10.0.
    image[1395] = 0;
    image[1398] = 10;
    ASSERT_TRUE(model.DecodeSettingsImage(image));
    Cycle();
    EXPECT_FALSE(
        dynamic_cast<TVVPar_template1OffsetByteWithDisable&>(*model.GetParamObject(1320)).IsEnabled())
        << "emptying switched off, not 1.5 bar";
    EXPECT_NEAR(ScalarOf(model, 1330).GetValue(), 10.0, 1e-9);
}

// The filler 0x55 is not zero, so a byte decoded in spite of the wrong length would show. The
// length has to be checked before the inherited decoding runs, or the model would be left with
// half of a new image.
TEST_F(OfflineV7, AnImageOneByteShortChangesNothing) {
    TBytes image(kSettingsImageLengthV7 - 1, 0x55);
    EXPECT_FALSE(model.DecodeSettingsImage(image));
    Cycle();
    EXPECT_EQ(RawByte(model, 1380, 0), 0);
    EXPECT_EQ(RawByte(model, 1320), 0);
    EXPECT_EQ(model.GetSectionOffsets()[7], 0) << "nor was the inherited image decoded";
}

// The engine speed is split into hundreds and units, not into a high and a low byte: 8 * 100 + 50
// = 850. Bit 0 of byte 67 is clear here, yet bytes 75 and 79 reach their parameters, so these two
// do not depend on an active OBD link.
TEST_F(OfflineV7, TheLiveBlockKeepsTheEarlyBytesAndTheMovedObdSection) {
    TBytes live = Live();
    live[0] = 0x5A;
    live[2] = 0x08; // started in limp-home mode
    live[3] = 0x50; // emptying in progress, forced petrol
    live[38] = 8;   // 850 rpm
    live[39] = 50;
    live[66] = 61;   // load
    live[67] = 0x80; // no loop information
    live[75] = 140;
    live[79] = 200;
    model.DecodeLiveData(live);
    Cycle();
    EXPECT_EQ(ScalarOf(model, 20).GetValue(), 90.0);
    EXPECT_EQ(ScalarOf(model, 1512).GetValue(), 1.0);
    EXPECT_EQ(ScalarOf(model, 1340).GetValue(), 1.0);
    EXPECT_EQ(ScalarOf(model, 811).GetValue(), 1.0);
    EXPECT_EQ(ScalarOf(model, 1030).GetValue(), 850.0);
    EXPECT_EQ(ScalarOf(model, 719).GetValue(), 61.0);
    EXPECT_EQ(RawByte(model, 800), 140);
    EXPECT_EQ(RawByte(model, 806), 200);
    EXPECT_EQ(ScalarOf(model, 680).GetValue(), 0.0);
    EXPECT_EQ(ScalarOf(model, 687).GetValue(), 1.0);
    EXPECT_EQ(ScalarOf(model, 686).GetValue(), 0.0);

    // One byte too few makes the decoder drop the whole block. If it took what was there,
    // parameter 20 would read 0x11, which is 17, and not the 90 of the block before.
    TBytes shortBlock(kLiveBlockLengthV7 - 1, 0x11);
    model.DecodeLiveData(shortBlock);
    Cycle();
    EXPECT_EQ(ScalarOf(model, 20).GetValue(), 90.0) << "a short block changes nothing";
}

TEST_F(OfflineV7, InactiveObdClearsTheCarsValuesButKeepsTheMilStatus) {
    // Byte 68 holds the MIL in its top bit and the number of codes below it, so 0x83 is the MIL on
    // with 3 codes. This first block has the link active and fills the values that the second one
    // must clear.
    TBytes live = Live();
    live[67] = 0x01;
    live[68] = 0x83; // MIL on, three codes
    live[69] = 150;
    live[73] = 0x40;
    model.DecodeLiveData(live);
    Cycle();
    EXPECT_EQ(ScalarOf(model, 650).GetValue(), 1.0);
    EXPECT_EQ(ScalarOf(model, 651).GetValue(), 3.0);
    EXPECT_EQ(RawByte(model, 653), 150);

    // The second block still carries values, but with bit 0 of byte 67 clear they must not be
    // taken. The code count becomes 0 and not the 5 of byte 68, and the corrections go back to
    // their centre, 128, and not to the 99 sent.
    live[67] = 0x00;
    live[68] = 0x05;
    live[70] = 99;
    live[74] = 7;
    model.DecodeLiveData(live);
    Cycle();
    EXPECT_EQ(ScalarOf(model, 650).GetValue(), 1.0) << "the MIL status keeps its last value";
    EXPECT_EQ(ScalarOf(model, 651).GetValue(), 0.0);
    for (const int number : {653, 654, 660, 661, 665, 666}) {
        EXPECT_EQ(RawByte(model, number), 128) << number;
    }
    EXPECT_EQ(RawByte(model, 655, 0), 0);
    EXPECT_EQ(RawByte(model, 655, 1), 0);
}

TEST_F(OfflineV7, ANarrowedDecodingStoresItsParametersAndWhatTheObdValuesNeedOnly) {
    // A narrowed list names the wanted parameters, but decoding 653 also needs the link flag in
    // byte 67, which is not in the list. Without it the decoder could not tell a correction to
    // store from one to clear.
    model.NarrowLiveDecoding({1030, 653});
    TBytes live = Live();
    live[38] = 8; // 850 rpm
    live[39] = 50;
    live[66] = 61;   // load, not kept
    live[67] = 0x01; // OBD link active: the flag is kept for the OBD values
    live[69] = 150;
    model.DecodeLiveData(live);
    Cycle();
    EXPECT_EQ(ScalarOf(model, 1030).GetValue(), 850.0);
    EXPECT_EQ(RawByte(model, 653), 150);
    EXPECT_EQ(RawByte(model, 719), 0) << "a parameter not kept stays as it was";

    live[67] = 0x00;
    model.DecodeLiveData(live);
    EXPECT_EQ(RawByte(model, 653), 128) << "no OBD link: the car's values cleared";
}

// The resultant is the product of the two corrections, shortTerm * longTerm / 128, held at 255.
// For example, 64 * 64 / 128 = 32, and 255 * 255 / 128 is far above 255. With the reverse switch
// on, the short-term value is first mirrored to 256 minus itself: 138 becomes 118, and 0 becomes
// 256, which again saturates.
TEST_F(OfflineV7, TheResultantCorrectionFollowsTheReverseSwitchAndSaturates) {
    struct Case {
        bool reverse;
        std::uint8_t shortTerm;
        std::uint8_t longTerm;
        std::uint8_t resultant;
    };
    for (const Case& c : {Case{true, 138, 128, 118}, Case{false, 138, 128, 138}, Case{false, 255, 255, 255},
                          Case{true, 0, 255, 255}, Case{true, 10, 200, 255}, Case{false, 64, 64, 32}}) {
        // The reverse switch is a setting, so it comes from the image and has to be decoded before
        // the live block, whose decoding works out the resultant. The raw bytes are final without
        // another cycle.
        TBytes image(kSettingsImageLengthV7, 0);
        image[1393] = c.reverse ? 0x08 : 0x00;
        ASSERT_TRUE(model.DecodeSettingsImage(image));
        Cycle();
        TBytes live = Live();
        // The link flag has to be set, or the decoder would clear the corrections to 128 and the
        // cases would say nothing about the formula.
        live[67] = 0x01;
        live[69] = c.shortTerm;
        live[70] = c.longTerm;
        live[71] = c.shortTerm;
        live[72] = c.longTerm;
        model.DecodeLiveData(live);
        EXPECT_EQ(RawByte(model, 665), c.resultant)
            << c.reverse << " " << int{c.shortTerm} << " " << int{c.longTerm};
        EXPECT_EQ(RawByte(model, 666), c.resultant);
    }
}

TEST_F(OfflineV7, TheChunkHeaderSetsTheIndexAndTheStatusOfEachMap) {
    Cycle(); // the maps' empty images first, as a model's first cycle does
    TBytes live = Live();
    // The low six bits of the header are the chunk index, and a chunk is four cells, so index 1
    // starts at cell 4. Bit 6 is the petrol map's status and bit 7 the gas map's; an even index
    // carries status A and an odd one status B. Four petrol cells and four gas cells follow, in
    // tenths, so 10 reads as 1.0.
    live[56] = 0x41; // index 1, odd: status B; petrol set, gas clear
    live[57] = 10;
    live[60] = 40;
    live[61] = 50;
    live[65] = 0x42; // petrol position 3 and gas position 0 marked
    model.DecodeLiveData(live);
    TVVPar_template3DMap& petrol = model.GetPetrolMap3D();
    TVVPar_template3DMap& gas = model.GetGasMap3D();
    EXPECT_EQ(petrol.GetChunkStart(), 4);
    EXPECT_EQ(gas.GetChunkStart(), 4);
    EXPECT_TRUE(petrol.GetStatusB());
    EXPECT_FALSE(gas.GetStatusB());
    EXPECT_FALSE(petrol.GetStatusA());
    Cycle();
    EXPECT_NEAR(petrol.GetCellValue(4), 1.0, 1e-9);
    EXPECT_NEAR(petrol.GetCellValue(7), 4.0, 1e-9);
    EXPECT_NEAR(gas.GetCellValue(4), 5.0, 1e-9);
    EXPECT_TRUE(petrol.IsCellMarked(7));
    EXPECT_FALSE(petrol.IsCellMarked(4));
    EXPECT_TRUE(gas.IsCellMarked(4));

    live[56] = 0x80; // index 0, even: status A of the gas map
    model.DecodeLiveData(live);
    EXPECT_EQ(gas.GetChunkStart(), 0);
    EXPECT_TRUE(gas.GetStatusA());
    EXPECT_FALSE(petrol.GetStatusA());

    // Chunk 63 would start at cell 63 * 4 = 252, beyond the last cell, 227. It must not be stored,
    // and the start is still 0 afterwards.
    live[56] = 0x3F; // index 63: past both maps
    model.DecodeLiveData(live);
    EXPECT_EQ(petrol.GetChunkStart(), 0);
}

// Connected to a simulated generation-7 controller, the image read and the connection
// recorded.
class ConnectedV7 : public ConnectedAndRecorded<TVark_v7, 7> {
protected:
    // As members, the creators are built before SetUp runs and last until the fixture is
    // destroyed, so they are there whenever the connection needs its logic made.
    RealLogicCreatorV4 creatorV4;
    RealLogicCreatorV7 creatorV7;
    [[nodiscard]] TVark_v7& V7() const { return dynamic_cast<TVark_v7&>(*model); }
    // The request is used without a null check, so the id must be one the model knows. On return
    // the queue has run dry and the answer has been decoded.
    void Read(const TOwnRequestV2& id) {
        V7().GetRequestV7(id)->Enqueue();
        RunUntilIdle();
    }
};

TEST_F(ConnectedV7, AModelThatTalksToTheControllerKeepsDecodingTheWholeLiveBlock) {
    // Narrowing is for a model without a controller. Here it has no effect: 719 is not in the list
    // and is stored all the same.
    V7().NarrowLiveDecoding({1030});
    TBytes live(kLiveBlockLengthV7, 0);
    live[66] = 61; // load
    V7().DecodeLiveData(live);
    EXPECT_EQ(RawByte(V7(), 719), 61);
}

TEST_F(ConnectedV7, TheImageAndLiveBlockOfTheControllerAreRead) {
    ASSERT_NE(V7().GetKontrolerVark_v7(), nullptr);
    // Model and logic refer to each other, and the comparison by address shows that the logic
    // belongs to this very model and not to another of the same type.
    EXPECT_EQ(dynamic_cast<TKontrolerVark_v7&>(*model->GetControllerLogic()).GetModelV7(), &V7());
    EXPECT_DOUBLE_EQ(Par(1).GetValue(), 7.0);
    EXPECT_DOUBLE_EQ(Par(41).GetValue(), 7.0);
    EXPECT_NEAR(Par(1320).GetValue(), 2.0, 1e-9);
    EXPECT_DOUBLE_EQ(Par(1324).GetValue(), 1000.0);
    EXPECT_DOUBLE_EQ(Par(1232).GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(Par(1381).GetValueAt(11), 71.0);
    // Bytes 66 to 70 are the load, the active link, two codes and the two corrections. The
    // resultant is 0x90 * 0xA0 / 128, that is 144 * 160 / 128 = 180.
    sim.SetLiveBytes(66, {77, 0x01, 0x02, 0x90, 0xA0});
    ASSERT_TRUE(model->RequestLiveData());
    RunUntilIdle();
    EXPECT_DOUBLE_EQ(Par(719).GetValue(), 77.0);
    EXPECT_DOUBLE_EQ(Par(651).GetValue(), 2.0);
    EXPECT_EQ(RawByte(*model, 665), 180);
}

TEST_F(ConnectedV7, MapReadsAndTheLiveStreamGiveTheControllersMaps) {
    TBytes petrol(V7Sim::kMapImageSize, 0);
    TBytes gas(V7Sim::kMapImageSize, 0);
    // A map image starts with 29 bytes of marks, one bit per cell, followed by the 228 cells. 0x05
    // marks cells 0 and 2, and 0x08 in byte 28 marks cell 28 * 8 + 3 = 227. A cell counts as
    // filled only when it is marked and its value is not 0.
    petrol[0] = 0x05;
    for (std::size_t cell = 0; cell < V7Sim::kMapCells; ++cell) {
        petrol[29 + cell] = static_cast<std::uint8_t>(cell);
        gas[29 + cell] = static_cast<std::uint8_t>(255 - cell);
    }
    gas[28] = 0x08;
    sim.SetMap3D(V7Sim::kPetrol, petrol);
    sim.SetMap3D(V7Sim::kGas, gas);
    Read({90, 1});
    Read({90, 2});
    TVVPar_template3DMap& p = V7().GetPetrolMap3D();
    TVVPar_template3DMap& g = V7().GetGasMap3D();
    EXPECT_NEAR(p.GetCellValue(2), 0.2, 1e-9);
    EXPECT_TRUE(p.IsCellFilled(2));
    EXPECT_FALSE(p.IsCellFilled(0)) << "marked but 0";
    EXPECT_NEAR(g.GetCellValue(227), 2.8, 1e-9);
    EXPECT_TRUE(g.IsCellMarked(227));

    // The stream then follows the controller's changes four cells at a time.
    petrol[29 + 5] = 200;
    // Cell 5 gets its mark as well as its value: 0x05 with bit 5 added is 0x25.
    petrol[0] = 0x25;
    sim.SetMap3D(V7Sim::kPetrol, petrol);
    sim.SetMap3DStatus(V7Sim::kPetrol, true, true);
    // The controller sends its chunks in turn, so blocks are requested until chunk 1, which holds
    // cells 4 to 7 and with them cell 5, is the next to come. The request after the loop fetches
    // it.
    while (sim.NextMapChunk() != 1) {
        ASSERT_TRUE(model->RequestLiveData());
        RunUntilIdle();
    }
    ASSERT_TRUE(model->RequestLiveData());
    RunUntilIdle();
    EXPECT_EQ(p.GetChunkStart(), 4);
    EXPECT_NEAR(p.GetCellValue(5), 20.0, 1e-9);
    EXPECT_TRUE(p.IsCellFilled(5));
    EXPECT_TRUE(p.GetStatusB());
    EXPECT_FALSE(g.GetStatusB());
    EXPECT_EQ(p.GetByte(29 + 5), 200) << "the image follows the stream";
}

TEST_F(ConnectedV7, TheOtherReadsFillTheirParameters) {
    // The controller's data are changed after the connection has read the image, so the values
    // expected below can have come only from the single reads.
    sim.SetImageBytes(647, TBytes(338, 131));
    sim.SetImageByte(1350, 0x03);
    TBytes limits(V7Sim::kLimitsSize);
    // The 25 limits are numbered 1 to 25 so that a shifted split shows: 1360 takes the first
    // twelve, 1361 the next twelve, whose last is 24, and 1362 the one that remains.
    for (std::size_t i = 0; i < limits.size(); ++i) {
        limits[i] = static_cast<std::uint8_t>(i + 1);
    }
    sim.SetAdaptationMapLimits(limits);
    sim.SetEmergencyStartCount(3);
    sim.SetImageBytes(343, {10, 20, 30, 40, 0x81});
    for (const TOwnRequestV2 id : {TOwnRequestV2{93, std::nullopt}, TOwnRequestV2{94, std::nullopt},
                                   TOwnRequestV2{105, 0}, TOwnRequestV2{107, 0}, TOwnRequestV2{110, 0}}) {
        Read(id);
    }
    EXPECT_EQ(RawByte(*model, 1210, 337), 131);
    EXPECT_DOUBLE_EQ(Par(1230).GetValueAt(1), 1.0);
    EXPECT_DOUBLE_EQ(Par(1230).GetValueAt(2), 0.0);
    EXPECT_DOUBLE_EQ(Par(1360).GetValueAt(0), 1.0);
    EXPECT_DOUBLE_EQ(Par(1361).GetValueAt(11), 24.0);
    EXPECT_DOUBLE_EQ(Par(1362).GetValue(), 25.0);
    EXPECT_DOUBLE_EQ(Par(1356).GetValue(), 3.0);
    EXPECT_EQ(RawByte(*model, 150), 10);
    EXPECT_EQ(RawByte(*model, 153), 40);
    const TVirtualVarkHardParameter& sensor = *model->GetHardParam(160);
    // The fifth byte of the answer is a bit field, and 0x81 sets its first and last entry, which
    // are the two that would be exchanged if the bits were read in the wrong order.
    for (unsigned entry = 0; entry < 8; ++entry) {
        EXPECT_EQ(sensor.GetBit(entry), entry == 0 || entry == 7 ? 1 : 0) << entry;
    }
}

class ConnectedV7Writes : public ConnectedV7, public testing::WithParamInterface<TWriteCase> {};

TEST_P(ConnectedV7Writes, AChangedSettingGoesOutAsItsRequestAndLandsInTheImage) {
    ExpectWrittenAs(GetParam().values, GetParam().frame);
}

// The frames are given without the sum. 2.2 goes out as (2.2 - 1.5) / 0.01 = 70, the threshold in
// hundreds as 15, and the intensity as 100 / 4 = 25. StartLimit has a sub-number, 0, before its
// value. AssistantOff sends 0x06 and not 0x04 because request 77 carries its neighbours' flags
// too, and 1232 is on at the controller.
INSTANTIATE_TEST_SUITE_P(Requests, ConnectedV7Writes,
                         testing::Values(TWriteCase{"EmptyingPressure", {{1320, 2.2}}, {0xF0, 97, 70}},
                                         TWriteCase{"ObdThreshold", {{1324, 1500}}, {0xF0, 98, 15}},
                                         TWriteCase{"Wankel", {{1326, 1}}, {0xF0, 99, 0x01}},
                                         TWriteCase{"Deviation", {{1328, 3.125}}, {0xF0, 100, 4}},
                                         TWriteCase{"Intensity", {{1330, 4}}, {0xF0, 101, 25}},
                                         TWriteCase{"CamshaftPulses", {{1333, 1}}, {0xF0, 102, 0x01}},
                                         TWriteCase{"PulseCount", {{1334, 4}}, {0xF0, 103, 4}},
                                         TWriteCase{"ReverseCorrection", {{1336, 1}}, {0xF0, 104, 0x01}},
                                         TWriteCase{"StartLimit", {{1355, 5}}, {0xF0, 106, 0, 5}},
                                         TWriteCase{"OpenLoopAdaptation", {{1357, 1}}, {0xF0, 108, 0x01}},
                                         TWriteCase{"AssistantLed", {{815, 0}}, {0xF0, 109, 0x00}},
                                         TWriteCase{"AssistantOff", {{813, 0}}, {0xF0, 77, 0x06}}),
                         [](const testing::TestParamInfo<TWriteCase>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(ConnectedV7, SendingAllSettingsGivesBackEveryByteAsItCame) {
    // Values the program would never write, in the bytes generation 7 adds.
    for (std::size_t offset = 1350; offset < kSettingsImageLengthV7; ++offset) {
        // The factor 7 is odd, so no two of these 79 bytes are equal, and a byte sent from a wrong
        // offset is noticed.
        sim.SetImageByte(offset, static_cast<std::uint8_t>(offset * 7 + 3));
    }
    // Every flag but the assistant LED's, which the program always writes back as 0, and the
    // top bit that no parameter owns.
    sim.SetImageByte(1393, 0xBF);
    ReadImage();
    const TBytes before = sim.Settings();
    const std::vector<TBytes> writes = SendAllSettings();
    ASSERT_EQ(writes.size(), 1U);
    ASSERT_EQ(writes[0].size(), before.size());
    // The settings write begins at image byte 339, so image offset 1350 is index 1350 - 339 in it.
    // The comparison starts there and covers just the bytes that generation 7 adds.
    EXPECT_TRUE(std::equal(writes[0].begin() + (1350 - 339), writes[0].end(), before.begin() + (1350 - 339)));
    EXPECT_EQ(sim.ImageByte(1393), 0xBF);
}

// The top bit of the flag byte is no parameter's: beside a flag the user changed it goes back
// as the controller sent it last, set or clear.
TEST_F(ConnectedV7, TheSpareFlagBitGoesBackAsTheControllerSentItLast) {
    sim.SetImageByte(1393, 0x80);
    ReadImage();
    Logic().AllowWriting();
    Par(1336).SetValue(1); // reverse OBD correction, bit 0x08
    RunUntilIdle();
    std::vector<TBytes> writes = SendAllSettings();
    ASSERT_EQ(writes.size(), 1U);
    EXPECT_EQ(writes[0][1393 - 339], 0x88);

    // A second image with the spare bit clear and the same flag set shows that the bit is taken
    // anew from each image: a bit remembered from the first would give 0x88 again.
    sim.SetImageByte(1393, 0x08);
    ReadImage();
    writes = SendAllSettings();
    ASSERT_EQ(writes.size(), 1U);
    EXPECT_EQ(writes[0][1393 - 339], 0x08);
}

// Blocking requests need a clock that moves while they wait.
class ConnectedV7Waiting : public ConnectedV2On<WalkingClock, TVark_v7, 7> {
protected:
    // The log is emptied after connecting, so the frames that a test finds in it are its own.
    void SetUp() override {
        ConnectAndRecord();
        port->ClearLog();
    }
    RealLogicCreatorV4 creatorV4;
    RealLogicCreatorV7 creatorV7;
};

TEST_F(ConnectedV7Waiting, FactorySettingsClearBothLearnedMapsOnceRestored) {
    sim.SetMap3D(V7Sim::kPetrol, TBytes(V7Sim::kMapImageSize, 9));
    sim.SetMap3D(V7Sim::kGas, TBytes(V7Sim::kMapImageSize, 9));
    Logic().AllowWriting();
    ASSERT_TRUE(model->RestoreFactorySettings());
    RunUntilIdle();
    std::vector<TBytes> frames;
    // The other traffic is left out and three commands are kept: 0x26 restores the factory
    // settings, 0x2A clears a map and 90 reads one. The order among them is what the test is
    // about.
    for (const TBytes& frame : Wire()) {
        if (frame[1] == 0x2A || frame[1] == 0x26 || frame[1] == 90) {
            frames.push_back(frame);
        }
    }
    ASSERT_EQ(frames.size(), 5U);
    EXPECT_EQ(frames[0][1], 0x26) << "the factory settings first";
    EXPECT_EQ(frames[1], SimulatedVarkV2::RequestFrame({0xF0, 0x2A, 0x01}));
    EXPECT_EQ(frames[2], SimulatedVarkV2::RequestFrame({0xF0, 0x2A, 0x02}));
    EXPECT_EQ(frames[3][1], 90) << "the maps are read once cleared";
    EXPECT_EQ(frames[4][1], 90);
    EXPECT_EQ(sim.Map3D(V7Sim::kPetrol), TBytes(V7Sim::kMapImageSize, 0));
    EXPECT_EQ(sim.Map3D(V7Sim::kGas), TBytes(V7Sim::kMapImageSize, 0));
}

TEST_F(ConnectedV7Waiting, FactorySettingsThatFailClearNoMap) {
    const TBytes learned(V7Sim::kMapImageSize, 9);
    sim.SetMap3D(V7Sim::kPetrol, learned);
    sim.SetMap3D(V7Sim::kGas, learned);
    TVark_v7& v7 = dynamic_cast<TVark_v7&>(*model);
    // The petrol map is read first so that the program holds a copy that could be lost. The filler
    // 9 has bit 0 set, which marks cell 0, and is also that cell's value, so the cell counts as
    // filled.
    v7.GetRequestV7({90, 1})->Enqueue();
    RunUntilIdle();
    ASSERT_TRUE(v7.GetPetrolMap3D().IsCellFilled(0));
    Logic().AllowWriting();
    // The simulated controller's own responder is wrapped: command 0x26 gets no answer, and
    // everything else is answered as before. The restore therefore ends in a timeout, which must
    // stop the two clears from following it.
    port->SetResponder([inner = sim.Responder()](const TBytes& request) -> std::optional<TBytes> {
        if (request.size() > 1 && request[1] == 0x26) {
            return std::nullopt;
        }
        return inner(request);
    });
    port->ClearLog();
    EXPECT_FALSE(model->RestoreFactorySettings());
    RunUntilIdle();
    EXPECT_EQ(FramesOfCommand(0x2A), 0);
    EXPECT_EQ(sim.Map3D(V7Sim::kPetrol), learned);
    EXPECT_EQ(sim.Map3D(V7Sim::kGas), learned);
    EXPECT_TRUE(v7.GetPetrolMap3D().IsCellFilled(0)) << "the program's own copy kept";
}

TEST_F(ConnectedV7Waiting, FactorySettingsInUpdateOnlyModeClearNoMap) {
    // In this mode the restore is refused at once, and the map clears must be refused with it.
    Logic().EnterUpdateOnlyMode();
    port->ClearLog();
    EXPECT_FALSE(model->RestoreFactorySettings());
    RunUntilIdle();
    EXPECT_EQ(FramesOfCommand(0x2A), 0);
}

TEST(Vark_v7Offline, FactorySettingsWithoutALinkQueueNoMapClear) {
    TVark_v7 v7(nullptr, "");
    v7.Initialize(nullptr);
    // A clear left in the queue would go out on a later connection and erase maps that nobody
    // asked to erase then, so a refused restore has to leave the queue empty.
    EXPECT_FALSE(v7.RestoreFactorySettings());
    EXPECT_TRUE(v7.GetMainQueue().IsListEmpty()) << "nothing waits to go out once a link comes up";
}

} // namespace
