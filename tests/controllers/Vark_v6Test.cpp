// The generation-6 model and logic: the lambda-probe emulation and its threshold converter,
// the target corrections and their accepted ranges, the second lambda voltage, the writes a
// connection may make, the factory defaults and the settings-file section, and all of it
// against a simulated generation-6 controller.

#include "KontrolerVark_v2TestRig.h"
#include "LaterGenerationsTestRig.h"
#include "ParamTableV4.h"
#include "ParamTableV6.h"
#include "RealLogicCreatorV4.h"
#include "RealLogicCreatorV5.h"
#include "RealLogicCreatorV6.h"
#include "RegisterTestRig.h"
#include "SimulatedVarkV2.h"
#include "TAVirtualVarkParamHandler.h"
#include "TKontrolerVark_v6.h"
#include "TVVPar_ProgEmulacjiSondyLambda.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v4.h"
#include "TVark_v5.h"
#include "TVark_v6.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace later_generations;

constexpr double kTargetStep = 0.7812;
// This is -128 * 0.7812, so byte 128 stands for a target of exactly 0, and each byte above or
// below it for one step of 0.7812.
constexpr double kTargetOffset = -99.9936;

TEST(LambdaEmulationThreshold, TheByteNeverPassesTheTopOfItsRange) {
    TVVPar_ProgEmulacjiSondyLambda threshold(nullptr, 0.0, 1.25, 1.25 / 256);
    const struct {
        double set;
        std::uint8_t byte;
    } cases[] = {{1.25, 255}, {2.0, 255}, {0.5, 102}, {-0.1, 0}, {0.0, 0}, {1.2451171875, 255}, {0.003, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        threshold.SetValue(c.set);
        EXPECT_EQ(threshold.GetByte(0), c.byte);
        // Re-encoding the stored value when the request is built keeps the same byte.
        threshold.EncodeValues();
        EXPECT_EQ(threshold.GetByte(0), c.byte);
    }
    threshold.SetByte(0, 255);
    threshold.DecodeBytes();
    // The highest value a byte can give back is 255 * 1.25 / 256, a little under the nominal top
    // of 1.25.
    EXPECT_DOUBLE_EQ(threshold.GetValue(), 1.2451171875);
    // The reported name is that of the general one-byte converter, so it cannot identify this
    // class. The model test below uses a dynamic_cast for that.
    EXPECT_EQ(threshold.GetClassName(), "TVVPar_template1ByteParam");
    // Hardware without the emulation: limits [0, 0].
    threshold.SetLimits(0.0, 0.0);
    threshold.SetValue(0.5);
    EXPECT_DOUBLE_EQ(threshold.GetValue(), 0.0);
    EXPECT_EQ(threshold.GetByte(0), 0);
}

TEST(Vark_v6Model, AddsTheEmulationTargetsRangesAndLoopFlagAndFourInjectorTypes) {
    TVark_v5 v5(nullptr, "");
    TVark_v6 v6(nullptr, "");
    EXPECT_EQ(AddedNumbers(v5, v6), (std::set<int>{687, 900, 901, 910, 911, 914, 915, 916, 917}));
    v6.Process();
    EXPECT_DOUBLE_EQ(ScalarOf(v6, 1).GetValue(), 6.0);
    EXPECT_NE(dynamic_cast<TVVPar_ProgEmulacjiSondyLambda*>(v6.GetParamObject(901)), nullptr);
    // Generation 5 ends its list with types 15 and 16, so the four appended names become 17 to 20,
    // the numbers used by the preset test further down.
    std::vector<std::string> injectors = OptionTexts(v5, 112);
    for (const char* name :
         {"VALTEK TYPE 30 BFC (2 Ohm)", "VALTEK TYPE 30 BFC (3 Ohm)", "ILX-NELDA 3", "ILX-NELDA 3 BFC"}) {
        injectors.emplace_back(name);
    }
    EXPECT_EQ(OptionTexts(v6, 112), injectors);
    EXPECT_EQ(OptionTexts(v6, 900), (std::vector<std::string>{"ParCustom2_No", "ParCustom3_Yes"}));

    for (const std::uint8_t command : {0x55, 0x58, 0x59}) {
        // The cast to int makes the failure message print a number; a std::uint8_t would be
        // streamed as a character.
        ASSERT_NE(v6.GetWriteRequest(command), nullptr) << int{command};
        EXPECT_TRUE(v6.GetWriteRequest(command)->GetParamCheckFlag());
    }
    // Three bytes more than generation 5: the emulation threshold at 1347 and the two targets at
    // 1348 and 1349. The settings again start at offset 339, and 1350 - 339 = 1011.
    EXPECT_EQ(v6.GetAllSettingsWritePacket()->GetByteCount(), 2 + 1011);
    EXPECT_EQ(v6.GetSettingsReadPacket()->GetAnswerPayloadLength(), 1350);
    EXPECT_EQ(v6.GetFactorySettingsPacket()->GetAnswerPayloadLength(), 1350);
    // The two bytes of this answer are the target corrections, which the calibration test below
    // sees arriving in 910 and 911.
    EXPECT_EQ(v6.GetRequest({0x02, std::nullopt})->GetAnswerPayloadLength(), 2);
    EXPECT_EQ(v6.GetQueuedLiveDataPacket()->GetAnswerPayloadLength(), 81);
}

TEST(Vark_v6Model, DecodesTheEmulationTargetsAndLoopFlagAndTakesNoShortImage) {
    TVark_v6 model(nullptr, "");
    TBytes image(kSettingsImageLengthV6, 0);
    // 0xC1 sets three bits of a byte shared by eight switches. The three parameters expected at 1
    // and the five at 0, with 224 checked by its raw bit, show that each one picks out its own
    // bit.
    image[630] = 0xC1;
    image[1346] = 3;
    image[1347] = 102;
    image[1348] = 128;
    image[1349] = 160;
    ASSERT_TRUE(model.DecodeSettingsImage(image));
    model.Process();
    for (const auto& [number, value] : {std::pair{900, 1.0},
                                        {725, 1.0},
                                        {220, 1.0},
                                        {720, 0.0},
                                        {715, 0.0},
                                        {170, 0.0},
                                        {221, 0.0}}) {
        EXPECT_DOUBLE_EQ(ScalarOf(model, number).GetValue(), value) << number;
    }
    // The heater switch has its codes only from a controller logic.
    EXPECT_EQ(model.GetHardParam(224)->GetBit(0), 0);
    // Byte 102 gives 102 * 1.25 / 256 = 0.498046875. The targets count from 128: byte 128 is 0,
    // and byte 160 is 32 steps above it, 32 * 0.7812 = 24.9984.
    EXPECT_DOUBLE_EQ(ScalarOf(model, 901).GetValue(), 0.498046875);
    EXPECT_NEAR(ScalarOf(model, 910).GetValue(), 0.0, 1e-9);
    EXPECT_NEAR(ScalarOf(model, 911).GetValue(), 24.9984, 1e-9);
    EXPECT_EQ(RawByte(model, 730), 3);

    // A generation-5 image is short here: nothing of it is taken, 730 included.
    TBytes shortImage(kSettingsImageLengthV6 - 3, 0);
    // Offset 1346 exists in both generations, so this 9 could be read from the shorter image. It
    // must not be: an image is taken whole or not at all.
    shortImage[1346] = 9;
    EXPECT_FALSE(model.DecodeSettingsImage(shortImage));
    model.Process();
    EXPECT_EQ(RawByte(model, 730), 3);
    EXPECT_DOUBLE_EQ(ScalarOf(model, 900).GetValue(), 1.0);

    TBytes live(kLiveBlockLengthV4, 0);
    // 0x40 is the open-loop flag 686, as in generation 5, which leaves 0x80 for the new flag 687.
    live[69] = 0xC0;
    model.DecodeLiveData(live);
    model.Process();
    EXPECT_DOUBLE_EQ(ScalarOf(model, 686).GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(ScalarOf(model, 687).GetValue(), 1.0);
    // A block of the generation-2 length changes neither.
    live[69] = 0x00;
    // Cutting the block to 68 bytes removes byte 69 itself. Both flags then have no source and
    // must keep their last state; reading on regardless would go past the end of the block.
    live.resize(68);
    model.DecodeLiveData(live);
    model.Process();
    EXPECT_DOUBLE_EQ(ScalarOf(model, 687).GetValue(), 1.0);
}

// An image of this hardware (controller model and board, type 0) with the emulation switch
// and its threshold at 0.5 V, both targets 0.
TBytes HardwareImage(std::uint8_t controllerModel, std::uint8_t board, bool emulation,
                     std::uint8_t lambdaType = 0) {
    TBytes image(kSettingsImageLengthV6, 0);
    image[0] = 6;
    // The firmware's and the bootloader's record of the hardware.
    image[9] = controllerModel;
    image[11] = board;
    image[21] = controllerModel;
    image[23] = board;
    image[630] = emulation ? 0x80 : 0x00;
    image[645] = lambdaType;
    image[1347] = 102;
    // The targets need 128 to mean 0. Left at byte 0 like the rest of the image, they would read
    // as -99.9936.
    image[1348] = 128;
    image[1349] = 128;
    return image;
}

// The generation-6 logic on an offline model, writing allowed; the hardware comes with the
// images it decodes.
class OfflineLogicV6 : public OfflineLogicOf<TVark_v6, TKontrolerVark_v6, RealLogicCreatorV6> {
protected:
    void Decode(std::uint8_t controllerModel, std::uint8_t board, bool emulation,
                std::uint8_t lambdaType = 0) {
        // A failed ASSERT leaves only this helper, not the test that called it. The test would go
        // on with the hardware of the previous image, so look at the first failure reported.
        ASSERT_TRUE(model.DecodeSettingsImage(HardwareImage(controllerModel, board, emulation, lambdaType)));
        model.Process();
    }
    void Ignition(bool on) {
        TBytes live(kLiveBlockLengthV4, 0);
        // Ignition is bit 0x01 of live byte 1. All other live values are sent as 0.
        live[1] = on ? 0x01 : 0x00;
        model.DecodeLiveData(live);
        model.Process();
    }
};

TEST_F(OfflineLogicV6, TheEmulationIsOfferedOnlyWhereTheHardwareHasIt) {
    // Neither the model nor the board decides alone: model 3 has the emulation on board 1 but not
    // on board 2, and board 1 lacks it with models 8 and 2.
    const struct {
        const char* name;
        std::uint8_t controllerModel, board;
        bool supported;
    } cases[] = {{"Variant3Board1", 3, 1, true},  {"Variant4Board1", 5, 1, true},
                 {"Variant6Board1", 6, 1, true},  {"Variant3Board2", 3, 2, false},
                 {"Variant5Board1", 8, 1, false}, {"Variant1Board1", 2, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Decode(c.controllerModel, c.board, false, 0);
        EXPECT_EQ(Logic().IsEmulationSupported(), c.supported);
        EXPECT_EQ(IsOffered(model, 900), c.supported);
        EXPECT_EQ(IsOffered(model, 901), c.supported);
        EXPECT_DOUBLE_EQ(Par(901).GetMax(), c.supported ? 1.25 : 0.0);
        // Both values are set whether or not the hardware allows them. Without the emulation, the
        // threshold's limits of [0, 0] turn 0.5 into byte 0, and the switch is back at 0 after the
        // next step.
        Par(901).SetValue(0.5);
        Par(900).SetValue(1);
        model.Process();
        EXPECT_EQ(RawByte(model, 901), c.supported ? 102 : 0);
        EXPECT_DOUBLE_EQ(Par(900).GetValue(), c.supported ? 1.0 : 0.0);
        // Generation 6 narrows the range of 730 to 3.0, from 15.0 in generation 5, on every
        // hardware of the table.
        EXPECT_DOUBLE_EQ(Par(730).GetMax(), 3.0);
        if (c.supported) {
            // Where the emulation exists, the lambda-probe type has its first choice only.
            EXPECT_EQ(OptionTexts(model, 120), std::vector<std::string>{"Par120_V1"});
            EXPECT_EQ(CodesOf(model, 120), (std::vector<std::pair<int, double>>{{0, 0.0}}));
        } else {
            // Without the emulation the full choice of probe types must remain. Controller model 8
            // is only required to have some choice, the others more than one.
            EXPECT_GT(OptionTexts(model, 120).size(), c.controllerModel == 8 ? 0U : 1U);
        }
        Par(900).SetValue(0);
        model.Process();
    }
}

TEST_F(OfflineLogicV6, TheSecondLambdaVoltageIsShownWhileEmulationAndIgnitionAreOn) {
    // With the emulation, the voltage needs both the switch and the ignition. Without it the
    // ignition plays no part: it is shown on model 1 and on model 3 with board 2, yet never in the
    // row for model 8. The rows share one model, so BackOn also checks the return from hidden to
    // shown.
    const struct {
        const char* name;
        std::uint8_t controllerModel, board;
        bool emulation, ignition, shown;
    } cases[] = {
        {"EmulationAndIgnitionOn", 3, 1, true, true, true},
        {"IgnitionOff", 3, 1, true, false, false},
        {"EmulationOff", 3, 1, false, true, false},
        {"BackOn", 3, 1, true, true, true},
        {"NoEmulationVariant5", 8, 1, true, true, false},
        {"NoEmulationVariant2", 1, 10, false, true, true},
        {"NoEmulationVariant3Board2", 3, 2, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Decode(c.controllerModel, c.board, c.emulation);
        Ignition(c.ignition);
        model.Process();
        EXPECT_EQ(IsOffered(model, 1041), c.shown);
    }
    // A state that stays as it is is not announced again on every step.
    Decode(3, 1, true);
    Ignition(true);
    // The counter is attached after the parameter has reached its shown state, so it counts
    // repeated announcements only and not the change itself.
    EventCount announced;
    announced.Attach(dynamic_cast<TAVirtualVarkParamHandler&>(*model.GetParamObject(1041)).OnValueChanged);
    for (int i = 0; i < 50; ++i) {
        model.Process();
    }
    EXPECT_EQ(announced.count, 0);
    EXPECT_TRUE(IsOffered(model, 1041));
}

TEST_F(OfflineLogicV6, TheAcceptedRangesFollowTheTargetsAndTheThreshold) {
    const auto setRaw = [this](int number, std::uint8_t byte) {
        model.GetHardParam(number)->SetByte(0, byte);
    };
    // Each range is the rounded target plus and minus the rounded threshold; 914 and 915 belong to
    // target 910, 916 and 917 to target 911. In the last row byte 160 is 24.9984, rounded to 25,
    // and byte 3 is 2.34, rounded to 2, which gives 23 to 27. Byte 96 mirrors this below zero.
    const struct {
        const char* name;
        std::uint8_t target1, target2, threshold;
        std::array<double, 4> range; // 914, 915, 916, 917
    } cases[] = {
        {"WholeTargets", 131, 128, 2, {0.0, 4.0, -2.0, 2.0}},    // 2.34 -> 2, 1.56 -> 2
        {"NegativeTarget", 127, 128, 3, {-3.0, 1.0, -2.0, 2.0}}, // -0.78 -> -1, 2.34 -> 2
        {"ThresholdAloneChanges", 127, 128, 1, {-2.0, 0.0, -1.0, 1.0}},
        {"ClampedAtThirty", 160, 96, 3, {23.0, 27.0, -27.0, -23.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setRaw(910, c.target1);
        setRaw(911, c.target2);
        setRaw(730, c.threshold);
        // Two steps are run before checking, so the test asks for the settled ranges and does not
        // promise them after the first step.
        model.Process();
        model.Process();
        for (int i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(Par(914 + i).GetValue(), c.range[static_cast<std::size_t>(i)]) << 914 + i;
        }
    }
}

TEST_F(OfflineLogicV6, ChosenInjectorTypesPresetTheirTiming) {
    const struct {
        int type;
        std::array<double, 4> timing; // 111, 116, 119, 226
    } cases[] = {{17, {0.6, 4.5, 40.0, 1.0}}, {18, {0.9, 4.8, 50.0, 2.0}}, {20, {1.0, 5.0, 40.0, 2.0}}};
    // Setting the type by hand is what triggers the preset. The four numbers are checked in the
    // order 111, 116, 119, 226, the same as for the generation-5 types.
    for (const auto& c : cases) {
        ExpectInjectorPreset(c.type, c.timing);
    }
}

TEST_F(OfflineLogicV6, FactoryDefaultsZeroTheGenerationSixValuesAndClampTheThreshold) {
    Decode(3, 1, true);
    for (const int number : {910, 911, 914, 915, 916, 917}) {
        // 140 lies above the zero point of 128, so a parameter the defaults miss cannot pass as
        // zeroed.
        model.GetHardParam(number)->SetByte(0, 140);
    }
    model.Process();
    Logic().ApplyFactoryDefaults();
    // Checked before the next step on purpose: that step works out 914 to 917 again from the
    // targets and the threshold, and their zeros are gone.
    for (const int number : {910, 911, 914, 915, 916, 917}) {
        EXPECT_EQ(RawByte(model, number), 128) << number;
    }
    EXPECT_EQ(model.GetHardParam(900)->GetBit(0), 0);
    EXPECT_EQ(RawByte(model, 901), 0);
    // 3.0 / 0.7812 = 3.84 is rounded to 4. Byte 4 reads as 3.1248, rounded to 3, which is where
    // the -3 and 3 of the ranges below come from.
    EXPECT_EQ(RawByte(model, 730), 4); // 5.0 clamped to 3.0
    // The next step centres the ranges on the new targets, 3 either side.
    model.Process();
    for (const auto& [number, value] : {std::pair{914, -3.0}, {915, 3.0}, {916, -3.0}, {917, 3.0}}) {
        EXPECT_DOUBLE_EQ(Par(number).GetValue(), value) << number;
    }
}

// The raw state of everything the generation-6 section carries.
std::vector<std::uint8_t> SectionV6(const TVark_v2& model) {
    // The order matters to a caller that picks single entries: the switch is at 0, the emulation
    // threshold at 1, the four ranges at 2 to 5 and the two targets at 6 and 7. Raw bytes are
    // compared so that no scaling can hide a difference.
    std::vector<std::uint8_t> state = {model.GetHardParam(900)->GetBit(0)};
    for (const int number : {901, 914, 915, 916, 917, 910, 911}) {
        state.push_back(RawByte(model, number));
    }
    return state;
}

TEST_F(OfflineLogicV6, TheSettingsFileSectionComesBackByteForByte) {
    Decode(3, 1, true);
    std::uint8_t next = 0x3D;
    for (const int number : {901, 914, 915, 916, 917, 910, 911}) {
        model.GetHardParam(number)->SetByte(0, next);
        // The rule gives seven different bytes (61, 172, 181, 244 and so on), so two parameters
        // exchanged between saving and loading would show.
        next = static_cast<std::uint8_t>(next * 7 + 1);
    }
    model.Process();
    // Taken after the step and not from the bytes set above, because a step may work out the
    // ranges anew. This is the state the file is saved from.
    const std::vector<std::uint8_t> saved = SectionV6(model);
    const TBytes file = SavedSettings(Logic());

    RealLogicCreatorV6 again;
    TVark_v6 other(nullptr, "");
    other.Initialize(nullptr);
    ASSERT_EQ(LoadInto(LogicOf(other), file), TKontrolerVark_v2::kLoaded);
    EXPECT_EQ(SectionV6(other), saved);
    EXPECT_EQ(LogicOf(other).GetLoadedFileVersion(), 6);

    TBytes cut = file;
    // One missing byte at the end must refuse the whole file. The third model is compared with its
    // own earlier state, so a section applied in part would be noticed.
    cut.pop_back();
    TVark_v6 third(nullptr, "");
    third.Initialize(nullptr);
    third.Process();
    const std::vector<std::uint8_t> before = SectionV6(third);
    EXPECT_EQ(LoadInto(LogicOf(third), cut), TKontrolerVark_v2::kUnreadable);
    EXPECT_EQ(SectionV6(third), before);
}

TEST_F(OfflineLogicV6, OlderFilesLeaveTheGenerationSixSectionAlone) {
    const auto fileOf = [](auto& older) {
        older.Initialize(nullptr);
        older.GetHardParam(721)->SetByte(0, 0x42);
        older.Process();
        return SavedSettings(LogicOf(older));
    };
    RealLogicCreatorV4 creatorV4;
    RealLogicCreatorV5 creatorV5;
    TVark_v4 fourth(nullptr, "");
    TVark_v5 fifth(nullptr, "");
    // Byte 2 differs from the 4 that the factory value gives here (5.0 limited to 3.0), so the
    // result tells whether the file's threshold was used.
    fifth.GetHardParam(730)->SetByte(0, 2);
    const struct {
        const char* name;
        TBytes file;
        int version;
        std::uint8_t threshold;
    } cases[] = {{"Generation4", fileOf(fourth), 4, 4}, {"Generation5", fileOf(fifth), 5, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every file meets a model with the emulation on and its threshold at 102. Finding both at
        // 0 afterwards is therefore the work of the load.
        Decode(3, 1, true);
        ASSERT_EQ(LoadInto(Logic(), c.file), TKontrolerVark_v2::kLoaded);
        EXPECT_EQ(Logic().GetLoadedFileVersion(), c.version);
        EXPECT_EQ(RawByte(model, 721), 0x42);
        // The factory settings that come first, and the file's threshold where it has one.
        EXPECT_EQ(RawByte(model, 730), c.threshold);
        // Emulation off and both targets 0 as the factory settings left them.
        const std::vector<std::uint8_t> section = SectionV6(model);
        // The ranges at 2 to 5 are left out because they follow the threshold, which differs
        // between the two files.
        EXPECT_EQ((std::vector<std::uint8_t>{section[0], section[1], section[6], section[7]}),
                  (std::vector<std::uint8_t>{0, 0, 128, 128}));
    }
}

// Connected to a simulated generation-6 controller (variant 3, board 1: with the emulation),
// the image read and the connection recorded.
class ConnectedV6 : public ConnectedAndRecorded<TVark_v6, 6> {
protected:
    RealLogicCreatorV6 creatorV6;
    [[nodiscard]] TKontrolerVark_v6& LogicV6() const {
        return dynamic_cast<TKontrolerVark_v6&>(*model->GetControllerLogic());
    }
    [[nodiscard]] std::vector<std::uint8_t> Commands() const {
        std::vector<std::uint8_t> commands;
        for (const TBytes& frame : Wire()) {
            // The command is the second byte of a frame, after 0xF0. Sorting means that callers
            // check which commands were sent and how often, but not in what order; a repeated
            // command stays in the list.
            commands.push_back(frame.at(1));
        }
        std::sort(commands.begin(), commands.end());
        return commands;
    }
};

struct TWriteCaseV6 {
    const char* name;
    std::vector<std::pair<int, double>> values;
    TBytes frame;                                 // with its sum
    std::vector<std::pair<int, double>> readBack; // after the image is read again
};

class ConnectedV6Writes : public ConnectedV6, public testing::WithParamInterface<TWriteCaseV6> {};

TEST_P(ConnectedV6Writes, AChangedSettingGoesOutAsItsRequestAndComesBack) {
    const TWriteCaseV6& c = GetParam();
    Logic().AllowWriting();
    for (const auto& [number, value] : c.values) {
        // All values of a row are set before the queue runs, so both targets can travel in a
        // single 0x59 request.
        Par(number).SetValue(value);
    }
    RunUntilIdle();
    ASSERT_FALSE(Wire().empty());
    // Only the last frame is compared. The image is then read again, so the values checked are
    // what the controller stored and not what was typed.
    EXPECT_EQ(Wire().back(), c.frame);
    ReadImage();
    for (const auto& [number, value] : c.readBack) {
        EXPECT_NEAR(Par(number).GetValue(), value, 1e-9) << number;
    }
}

// Request 0x58 carries the threshold and the switch together, so changing one sends the other as
// it stands: 0xF0 + 0x58 + 0x66 + 0x80 = 0x22E, sum 0x2E. For the targets, -25.0 is 32 steps below
// 128, so 96, and 30.0 is held at 25, 32 steps above, so 160.
INSTANTIATE_TEST_SUITE_P(
    Requests, ConnectedV6Writes,
    testing::Values(
        TWriteCaseV6{"EmulationOn", {{900, 1}}, {0xF0, 0x58, 0x66, 0x80, 0x2E}, {{900, 1.0}}},
        TWriteCaseV6{"EmulationThreshold", {{901, 0.5}}, {0xF0, 0x58, 0x66, 0x00, 0xAE}, {{900, 0.0}}},
        TWriteCaseV6{"TopThreshold", {{901, 1.25}}, {0xF0, 0x58, 0xFF, 0x00, 0x47}, {{901, 1.2451171875}}},
        TWriteCaseV6{"Targets",
                     {{910, -25.0}, {911, 30.0}},
                     {0xF0, 0x59, 96, 160, 0x49},
                     {{910, 96 * kTargetStep + kTargetOffset}, {911, 160 * kTargetStep + kTargetOffset}}},
        TWriteCaseV6{"Threshold", {{730, 3.0}}, {0xF0, 0x55, 4, 0x49}, {{730, 4 * kTargetStep}}}),
    [](const testing::TestParamInfo<TWriteCaseV6>& row) { return std::string(row.param.name); });

TEST_F(ConnectedV6, TheEndOfACalibrationBringsTheTargetCorrections) {
    // Changed in the controller after the image was read and not read again, so the new targets
    // can reach the model only through the answer to request 0x02. 0x7F is one step below 128,
    // 0x81 one step above.
    sim.SetImageBytes(1348, {0x7F, 0x81});
    Logic().AllowWriting();
    (void)model->GetRequest({0x02, std::nullopt})->Enqueue();
    RunUntilIdle();
    EXPECT_NEAR(Par(910).GetValue(), -0.7812, 1e-9);
    EXPECT_NEAR(Par(911).GetValue(), 0.7812, 1e-9);
    // The ranges follow at once: -1 and 1, with the threshold of 3.1 rounded to 3.
    EXPECT_DOUBLE_EQ(Par(914).GetValue(), -4.0);
    EXPECT_DOUBLE_EQ(Par(917).GetValue(), 4.0);
}

TEST_F(ConnectedV6, SendingAllSettingsGivesBackEveryByteAsItCame) {
    for (std::size_t offset = 1021; offset < kSettingsImageLengthV6; ++offset) {
        // 13 is odd, so the bytes repeat only after 256 offsets. Offset 1346 gets 91, while the
        // program's own limit of 3.0 is byte 4; sending all settings must return the 91 and not a
        // limited value.
        sim.SetImageByte(offset, static_cast<std::uint8_t>(offset * 13 + 1));
    }
    sim.SetImageByte(630, 0xF5); // the emulation switch on, with every other bit of its byte
    ReadImage();
    const TBytes before = sim.Settings();
    Logic().AllowWriting();
    sim.ClearRequests();
    Logic().SendSettings();
    RunUntilIdle();
    EXPECT_EQ(AllSettingsWrites(sim), std::vector<TBytes>{before});
}

struct TConnectCase {
    const char* name;
    std::uint8_t board;
    // Each kind of hardware needs a different correction: with the emulation, 0x39 sets the
    // lambda-probe type to its only choice, 0; without it, 0x58 clears the emulation switch.
    std::uint8_t written;     // the one command the connection writes
    std::uint8_t lambdaAfter; // image byte 645
    std::uint8_t switchAfter; // image byte 630, bit 0x80
};

class ConnectingV6 : public ConnectedV6, public testing::WithParamInterface<TConnectCase> {};

TEST_P(ConnectingV6, WritesWhatTheHardwareRequiresOnceAndOnlyWhenWritingIsAllowed) {
    const TConnectCase& c = GetParam();
    // A lambda-probe type and an emulation switch that not every piece of hardware keeps, and
    // an emulation threshold the program would never write.
    sim.SetImageByte(image::kBootloaderBoard, c.board);
    sim.SetImageByte(image::kLambdaType, 2);
    sim.SetImageByte(630, static_cast<std::uint8_t>(sim.ImageByte(630) | 0x80U));
    sim.SetImageByte(1347, 0xF7);
    // While writing is not allowed the logic must not even try. A write that was queued and turned
    // away would leave the wire clean but raise this count.
    EventCount refused;
    refused.Attach(model->GetMainQueue().OnRefused);
    port->ClearLog();
    ReadImage();
    Ticks(50);
    EXPECT_EQ(Commands(), std::vector<std::uint8_t>{0x0C});
    EXPECT_EQ(refused.count, 0);
    EXPECT_EQ(sim.ImageByte(image::kLambdaType), 2);

    Logic().AllowWriting();
    port->ClearLog();
    ReadImage();
    Ticks(50);
    // The read 0x0C sorts before either write. An exact match of the list also rules out a second
    // write during the 50 ticks.
    EXPECT_EQ(Commands(), (std::vector<std::uint8_t>{0x0C, c.written}));
    EXPECT_EQ(sim.ImageByte(image::kLambdaType), c.lambdaAfter);
    EXPECT_EQ(sim.ImageByte(630) & 0x80, c.switchAfter);
    // The controller's own threshold goes back as it came.
    EXPECT_EQ(sim.ImageByte(1347), 0xF7);

    // The third reading finds the image already corrected, so nothing is left to write. A
    // correction repeated here would be repeated on every reading.
    port->ClearLog();
    ReadImage();
    Ticks(50);
    EXPECT_EQ(Commands(), std::vector<std::uint8_t>{0x0C});
}

INSTANTIATE_TEST_SUITE_P(Hardware, ConnectingV6,
                         testing::Values(TConnectCase{"WithEmulation", 1, 0x39, 0, 0x80},
                                         TConnectCase{"WithoutEmulation", 2, 0x58, 2, 0x00}),
                         [](const testing::TestParamInfo<TConnectCase>& row) {
                             return std::string(row.param.name);
                         });

// Connected as above, on a clock that moves whenever it is read, so that the blocking
// exchanges of loading a settings file reach their ends.
class ConnectedV6Loading : public ConnectedV2On<WalkingClock, TVark_v6, 6> {
protected:
    void SetUp() override {
        Connect();
        ReadImage();
    }
    RealLogicCreatorV6 creatorV6;
    [[nodiscard]] TKontrolerVark_v6& LogicV6() const {
        return dynamic_cast<TKontrolerVark_v6&>(*model->GetControllerLogic());
    }
};

TEST_F(ConnectedV6Loading, AFilesEmulationIsNotPutIntoHardwareWithoutIt) {
    // A file of hardware with the emulation, switched on at 0.5 V.
    RealLogicCreatorV6 again;
    TVark_v6 source(nullptr, "");
    source.Initialize(nullptr);
    ASSERT_TRUE(source.DecodeSettingsImage(HardwareImage(3, 1, true)));
    source.Process();
    const TBytes file = SavedSettings(LogicOf(source));

    // The connected controller's board has no emulation.
    sim.SetImageByte(image::kBootloaderBoard, 2);
    // 0x11 differs from the file's 102, so neither the old byte nor the file's can be mistaken for
    // the factory one at the end.
    sim.SetImageByte(1347, 0x11);
    ReadImage();
    ASSERT_FALSE(LogicV6().IsEmulationSupported());
    Logic().AllowWriting();
    // Needed because the file was saved for board 1 while the controller now reports board 2.
    Logic().AllowVariantMismatchOnce();
    ASSERT_EQ(LoadInto(Logic(), file), TKontrolerVark_v2::kLoaded);
    RunUntilIdle();
    EXPECT_GT(FramesOfCommand(0x1A), 0);
    EXPECT_EQ(sim.ImageByte(630) & 0x80, 0);
    // The threshold is the controller's factory one, not the file's.
    EXPECT_EQ(sim.ImageByte(1347), sim.FactorySettings()[1347 - 339]);
}

TEST_F(ConnectedV6, FactoryDefaultsSendNothingOfGenerationsFiveAndSix) {
    // As in generation 5, writing is allowed so that the lock cannot be the reason for the
    // silence. The defaults do change the values behind these three requests, but only in the
    // model.
    Logic().AllowWriting();
    port->ClearLog();
    LogicV6().ApplyFactoryDefaults();
    RunUntilIdle();
    for (const std::uint8_t command : {0x55, 0x58, 0x59}) {
        EXPECT_EQ(FramesOfCommand(command), 0) << int{command};
    }
}

} // namespace
