// The generation-5 model and logic: the adaptation threshold with its display twin, the
// open-loop flag, the added sensor and injector types with their presets, the factory
// default, the settings-file byte, and all of it against a simulated generation-5 controller.

#include "KontrolerVark_v2TestRig.h"
#include "LaterGenerationsTestRig.h"
#include "ParamTableV4.h"
#include "ParamTableV5.h"
#include "RealLogicCreatorV4.h"
#include "RealLogicCreatorV5.h"
#include "SimulatedVarkV2.h"
#include "TKontrolerVark_v5.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v4.h"
#include "TVark_v5.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace later_generations;

TEST(Vark_v5Model, AddsTheThresholdItsTwinAndTheOpenLoopFlagAndTheNewTypes) {
    TVark_v4 v4(nullptr, "");
    TVark_v5 v5(nullptr, "");
    EXPECT_EQ(AddedNumbers(v4, v5), (std::set<int>{686, 730, 731}));
    v5.Process();
    EXPECT_DOUBLE_EQ(ScalarOf(v5, 1).GetValue(), 5.0);
    // Builds the expected list from generation 4's own texts with the new ones at the end. The
    // older types must keep their places, because a type is stored as a number: the two new
    // injectors are chosen below as 15 and 16, the new sensors as 10 and 11.
    const auto appended = [&](int number, std::vector<std::string> added) {
        std::vector<std::string> texts = OptionTexts(v4, number);
        texts.insert(texts.end(), added.begin(), added.end());
        return texts;
    };
    EXPECT_EQ(OptionTexts(v5, 112), appended(112, {"VALTEK TYPE 34", "AEB INJR4 I-PLUS"}));
    EXPECT_EQ(OptionTexts(v5, 161), appended(161, {"ILX TEVRO 5"}));
    EXPECT_EQ(OptionTexts(v5, 160), appended(160, {"TAA MSG352370 CNG", "AEB 806 CNG"}));

    ASSERT_NE(v5.GetWriteRequest(0x55), nullptr);
    EXPECT_EQ(v5.GetWriteRequest(0x55)->GetCommandByte(), 0x55);
    EXPECT_TRUE(v5.GetWriteRequest(0x55)->GetParamCheckFlag());
    // Request 0x58 arrives with generation 6, so a generation-5 model must give null for it.
    EXPECT_EQ(v5.GetWriteRequest(0x58), nullptr);
    // The threshold's byte closes the write-all-settings request.
    EXPECT_EQ(v5.GetAllSettingsWritePacket()->GetByteCount(), 2 + 1008);
    // The last image offset is 1346, the threshold's, hence 1347 bytes. The writable settings
    // start at offset 339, which leaves the 1347 - 339 = 1008 bytes counted above.
    for (const auto& packet :
         {v5.GetSettingsReadPacket(), v5.GetFactorySettingsPacket(), v5.GetCalibrationAbortPacket()}) {
        EXPECT_EQ(packet->GetAnswerPayloadLength(), 1347);
    }
    EXPECT_EQ(v5.GetLiveDataPacket()->GetAnswerPayloadLength(), 81);
}

TEST(Vark_v5Model, DecodesTheThresholdAndTheOpenLoopFlagAndTakesNoShortImage) {
    TVark_v5 model(nullptr, "");
    TBytes image(kSettingsImageLengthV5, 0);
    image[1346] = 7;
    ASSERT_TRUE(model.DecodeSettingsImage(image));
    model.Process();
    // One step of the threshold is 0.7812, so byte 7 reads as 7 * 0.7812 = 5.4684. Its twin 731 is
    // not fed from that byte and stays at 0.
    EXPECT_NEAR(ScalarOf(model, 730).GetValue(), 5.4684, 1e-9);
    EXPECT_DOUBLE_EQ(ScalarOf(model, 731).GetValue(), 0.0);

    // A generation-4 image is short here: nothing of it is taken.
    TBytes shortImage(kSettingsImageLengthV4, 0);
    // A value other than 0 that a partly taken image would leave behind. 730 keeping its 7 and 721
    // its 0 show that the length is checked before anything is stored.
    shortImage[1344] = 50;
    EXPECT_FALSE(model.DecodeSettingsImage(shortImage));
    model.Process();
    EXPECT_EQ(RawByte(model, 730), 7);
    EXPECT_EQ(RawByte(model, 721), 0);

    // Only bit 0x40 of live byte 69 may decide: the first value sets that bit alone, the second
    // sets every bit except it.
    for (const auto& [byte69, open] : {std::pair{0x40, 1.0}, std::pair{0xBF, 0.0}}) {
        TBytes live(kLiveBlockLengthV4, 0);
        live[69] = static_cast<std::uint8_t>(byte69);
        model.DecodeLiveData(live);
        model.Process();
        EXPECT_DOUBLE_EQ(ScalarOf(model, 686).GetValue(), open) << byte69;
    }
}

// The generation-5 logic on an offline model, writing allowed.
class OfflineLogicV5 : public OfflineLogicOf<TVark_v5, TKontrolerVark_v5, RealLogicCreatorV5> {};

TEST_F(OfflineLogicV5, TheFirmwareDecidesWhetherTheThresholdOrItsGreyedTwinIsOffered) {
    // The twin takes over from 5.4 upwards, but only within major version 5. The rows 6.0 and 4.9
    // guard against comparing the minor number alone, or the version as one growing number.
    const struct {
        std::uint8_t major, minor;
        bool fixed;
    } cases[] = {{5, 3, false}, {5, 4, true}, {5, 9, true}, {6, 0, false}, {4, 9, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        SetFirmware(model, c.major, c.minor);
        EXPECT_EQ(IsOffered(model, 730), !c.fixed);
        EXPECT_EQ(IsOffered(model, 731), c.fixed);
        EXPECT_TRUE(IsOffered(model, 686));
        // The range belongs to the parameter and not to the firmware: 730 keeps its maximum of
        // 15.0 even where it is not offered.
        EXPECT_DOUBLE_EQ(Par(730).GetMax(), 15.0);
    }
}

TEST_F(OfflineLogicV5, ChosenTypesPresetTheirValuesButDecodedOnesDoNot) {
    const struct {
        int injector;
        std::array<double, 4> timing; // 111, 116, 119, 226
    } injectors[] = {{15, {0.4, 3.0, 30.0, 2.0}}, {16, {0.5, 4.0, 35.0, 2.4}}};
    for (const auto& c : injectors) {
        ExpectInjectorPreset(c.injector, c.timing);
    }
    // Type 16 arriving in an image presets nothing.
    Par(111).SetValue(1.5);
    model.Process();
    TBytes image(kSettingsImageLengthV5, 0);
    image[363] = 16;
    ASSERT_TRUE(model.DecodeSettingsImage(image));
    model.Process();
    EXPECT_DOUBLE_EQ(Par(112).GetValue(), 16.0);
    EXPECT_NEAR(Par(111).GetValue(), 1.5, 1e-9);

    const struct {
        double sensor;
        std::array<double, 4> leds;
    } sensors[] = {{10, {3.2, 1.7, 0.9, 0.4}}, {11, {2.8, 1.4, 0.85, 0.4}}};
    for (const auto& c : sensors) {
        SCOPED_TRACE(c.sensor);
        Par(160).SetValue(c.sensor);
        model.Process();
        for (int i = 0; i < 4; ++i) {
            // The tolerance is half a step of 0.02, since a preset such as 0.85 is rounded when it
            // is stored in its byte.
            EXPECT_NEAR(Par(150 + i).GetValue(), c.leds[static_cast<std::size_t>(i)], 0.02 / 2 + 1e-9)
                << 150 + i;
        }
    }
}

TEST_F(OfflineLogicV5, TheSettingsFileCarriesTheThresholdsRawByte) {
    // A byte the program would never write: above the threshold's range.
    model.GetHardParam(730)->SetByte(0, 0xE3);
    model.Process();
    const TBytes file = SavedSettings(Logic());

    RealLogicCreatorV5 again;
    // A second model with its own logic, so the byte can only have come from the file.
    TVark_v5 other(nullptr, "");
    other.Initialize(nullptr);
    ASSERT_EQ(LoadInto(LogicOf(other), file), TKontrolerVark_v2::kLoaded);
    EXPECT_EQ(RawByte(other, 730), 0xE3);
    EXPECT_EQ(LogicOf(other).GetLoadedFileVersion(), 5);

    // Cut before the threshold's byte: refused, nothing changes.
    TBytes cut = file;
    cut.pop_back();
    // 9 differs from the file's 0xE3 and from the factory byte 6. Finding it afterwards proves
    // that a refused file neither delivers its values nor gets as far as applying the factory
    // settings.
    model.GetHardParam(730)->SetByte(0, 9);
    model.Process();
    EXPECT_EQ(LoadInto(Logic(), cut), TKontrolerVark_v2::kUnreadable);
    EXPECT_EQ(RawByte(model, 730), 9);
}

TEST_F(OfflineLogicV5, AGenerationFourFileLeavesTheThresholdAsItWas) {
    RealLogicCreatorV4 creatorV4;
    TVark_v4 older(nullptr, "");
    older.Initialize(nullptr);
    // A mark in a parameter that generation 4 already has. Its arrival below shows that the older
    // file was really read and not just accepted.
    older.GetHardParam(721)->SetByte(0, 0x42);
    older.Process();
    const TBytes file = SavedSettings(LogicOf(older));

    // Chosen to differ from the factory byte, so the final check can tell a value left standing
    // from one the load has set.
    model.GetHardParam(730)->SetByte(0, 9);
    model.Process();
    ASSERT_EQ(LoadInto(Logic(), file), TKontrolerVark_v2::kLoaded);
    EXPECT_EQ(Logic().GetLoadedFileVersion(), 4);
    EXPECT_EQ(RawByte(model, 721), 0x42);
    // The factory settings come first (5.0, byte 6); the file had no threshold to give.
    EXPECT_EQ(RawByte(model, 730), 6);
}

// Connected to a simulated generation-5 controller with firmware 5.3, the image read and the
// connection recorded.
class ConnectedV5 : public ConnectedAndRecorded<TVark_v5, 5> {
protected:
    void SetUp() override {
        // The version has to be in the image before the base class connects and reads it. With 5.3
        // the threshold itself is offered; 5.4 would offer the twin and the write test would have
        // nothing to set.
        sim.SetImageBytes(0, {5, 3});
        ConnectedAndRecorded<TVark_v5, 5>::SetUp();
    }
    RealLogicCreatorV5 creatorV5;
    [[nodiscard]] TKontrolerVark_v5& LogicV5() const {
        // A cast to a reference throws std::bad_cast if the model was given another logic, so a
        // wrong creator ends the test at once.
        return dynamic_cast<TKontrolerVark_v5&>(*model->GetControllerLogic());
    }
};

TEST_F(ConnectedV5, TheThresholdIsReadWrittenByItsOwnRequestAndReadBack) {
    EXPECT_DOUBLE_EQ(Par(1).GetValue(), 5.0);
    EXPECT_NEAR(Par(730).GetValue(), 4 * 0.7812, 1e-9);
    EXPECT_TRUE(IsOffered(*model, 730));
    Logic().AllowWriting();
    Par(730).SetValue(15.0);
    RunUntilIdle();
    ASSERT_FALSE(Wire().empty());
    // 15.0 / 0.7812 = 19.2 is rounded to 19, or 0x13. The last byte is the sum of those before it,
    // cut to eight bits: 0xF0 + 0x55 + 0x13 = 0x158, so 0x58. Reading back then gives 14.8428 and
    // not the 15.0 that was set.
    EXPECT_EQ(Wire().back(), (TBytes{0xF0, 0x55, 0x13, 0x58}));
    EXPECT_EQ(sim.ImageByte(1346), 19);
    ReadImage();
    EXPECT_NEAR(Par(730).GetValue(), 19 * 0.7812, 1e-9);
}

TEST_F(ConnectedV5, SendingAllSettingsGivesBackEveryByteAsItCame) {
    for (std::size_t offset = 1021; offset < kSettingsImageLengthV5; ++offset) {
        // Since 11 is odd, the pattern runs through all 256 byte values before it repeats, and a
        // shifted or swapped byte shows. Offset 1346 gets 219, far above the threshold's top byte
        // of 19, and must still go back unchanged.
        sim.SetImageByte(offset, static_cast<std::uint8_t>(offset * 11 + 5));
    }
    // Bit 0x80 of byte 630 is no parameter's before generation 6: it goes back as it came.
    sim.SetImageByte(630, 0xF5);
    ReadImage();
    const TBytes before = sim.Settings();
    Logic().AllowWriting();
    sim.ClearRequests();
    Logic().SendSettings();
    RunUntilIdle();
    EXPECT_EQ(AllSettingsWrites(sim), std::vector<TBytes>{before});
}

TEST_F(ConnectedV5, FactoryDefaultsSetTheThresholdAndSendNothing) {
    // Writing is allowed on purpose: the missing 0x55 frame must come from the defaults themselves
    // and not from the write lock. The model moves to 6 while the controller keeps its 4.
    Logic().AllowWriting();
    port->ClearLog();
    LogicV5().ApplyFactoryDefaults();
    RunUntilIdle();
    EXPECT_EQ(RawByte(*model, 730), 6); // 5.0 / 0.7812 = 6.4
    EXPECT_EQ(FramesOfCommand(0x55), 0);
    EXPECT_EQ(sim.ImageByte(1346), 4);
}

} // namespace
