// The parameter rules of the generation-2 logic: the presets that follow a value the user sets,
// the cylinder lists that follow the hardware, the parameter set of each hardware variant, and
// that a settings read sends nothing but what a restricting variant asks for.

#include "KontrolerVark_v2TestRig.h"
#include "TVVPar_template1ByteCustomParam.h"
#include "TVirtualVarkInternalParam.h"
#include "TVirtualVarkParamWithString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// An offline model with the real logic and writing allowed: every write is confirmed unsent.
class OfflineV2 : public testing::Test {
protected:
    // Writing must be allowed before the tests set values, and one Process call lets the model
    // take up its starting state.
    void SetUp() override {
        model.Initialize(nullptr);
        Logic().AllowWriting();
        model.Process();
    }
    [[nodiscard]] TKontrolerVark_v2& Logic() const { return LogicOf(model); }
    [[nodiscard]] TAVirtualVarkScalarParam& Par(int number) const { return ScalarOf(model, number); }
    [[nodiscard]] bool Enabled(int number) const { return model.GetParamObject(number)->IsAvailable(); }
    // Returns the values in the order the parameter offers them and drops the texts, which these
    // tests do not compare.
    [[nodiscard]] std::vector<double> Options(int number) const {
        std::vector<double> values;
        std::vector<std::string> texts;
        dynamic_cast<TVirtualVarkParamWithString&>(*model.GetParamObject(number)).GetOptions(values, texts);
        return values;
    }
    [[nodiscard]] std::vector<std::pair<int, double>> Codes(int number) const {
        return CodesOf(model, number);
    }
    // Hands the identity straight to the logic, as no controller is there to send one. The Process
    // call after it lets the option lists and parameters follow before the test looks at them.
    void ShowIdentity(int controllerModel, int type, int board, int capability) {
        THardwareIdentityRecord record;
        record.controllerModel = controllerModel;
        record.controllerType = type;
        record.boardVersion = board;
        record.cylinderCapability = capability;
        Logic().ApplyIdentityRecord(record);
        model.Process();
    }

    // Declared before the model, so it exists when the model is built and is destroyed after it.
    RealLogicCreator creator;
    TVark_v2 model{nullptr, ""};
};

TEST_F(OfflineV2, PressuresNeverLeaveTheWorkingPressureBelowTheMinimum) {
    // Parameter 107 is the minimum and 106 the working pressure. The minimum goes down first so
    // that 1.2 is a valid working pressure whatever the defaults are.
    Par(107).SetValue(0.6);
    Par(106).SetValue(1.2);
    // A minimum of 1.5 would pass the working pressure of 1.2, so it is held at 1.2. The check
    // comes before any Process call: the correction happens while the value is being set.
    Par(107).SetValue(1.5);
    EXPECT_DOUBLE_EQ(Par(107).GetValue(), 1.2);
    Par(107).SetValue(0.6);
    // The other direction: 0.5 lies below the minimum of 0.6, so the working pressure is raised to
    // 0.6 and the minimum stays where it is.
    Par(106).SetValue(0.5);
    EXPECT_DOUBLE_EQ(Par(106).GetValue(), 0.6);
    // A further cycle must not bring back the refused values or move the pair again.
    model.Process();
    EXPECT_DOUBLE_EQ(Par(106).GetValue(), 0.6);
    EXPECT_DOUBLE_EQ(Par(107).GetValue(), 0.6);
}

TEST_F(OfflineV2, LedThresholdsFollowTheLevelSensorType) {
    // The row is the sensor type and the column the LED. Types 2 and 3 are types 0 and 1 in
    // reverse order, for sensors whose reading falls where the others rise.
    const std::array<std::array<double, 4>, 4> expected = {{
        {0.6, 1.2, 1.8, 2.4},
        {1, 2, 3, 4},
        {2.4, 1.8, 1.2, 0.6},
        {4, 3, 2, 1},
    }};
    // Neighbouring types in this order differ in all four thresholds, so a value left over from
    // the type before fails the check.
    for (int type : {1, 0, 3, 2}) {
        SCOPED_TRACE(type);
        Par(160).SetValue(type);
        model.Process();
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(Par(150 + i).GetValue(),
                        expected[static_cast<std::size_t>(type)][static_cast<std::size_t>(i)], 1e-9);
        }
    }
}

TEST_F(OfflineV2, InjectorTypeSetsItsTimingAsEachConverterStoresIt) {
    struct TCase {
        int type;
        double opening, limitationStart, duty, heating;
    };
    // The columns after the type are parameters 111, 116, 119 and 226. The duty comes back rounded
    // to its step: 50 is stored as 128 steps and reads 50.176, and 35 as 89 steps and reads
    // 34.888, both within half a step.
    const TCase cases[] = {
        {0, 0.0, 0.0, 100, 0.1}, {1, 0.6, 3.0, 40, 1.0}, {2, 1.0, 0.0, 100, 2.0}, {3, 0.9, 4.8, 50, 2.0},
        {4, 0.6, 4.5, 50, 2.0},  {5, 0.6, 5.0, 50, 2.0}, {6, 0.6, 3.0, 40, 1.0},  {7, 0.6, 3.0, 40, 1.0},
        {8, 0.6, 3.0, 35, 2.0},  {9, 0.6, 4.5, 40, 1.0}, {10, 0.9, 4.5, 50, 2.0}, {11, 0.9, 4.5, 50, 2.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.type);
        // Start from values no preset gives, so that every one must be written.
        Par(111).SetValue(7);
        Par(116).SetValue(7);
        Par(119).SetValue(70);
        Par(226).SetValue(7);
        // Another type is set first, so that setting the wanted one is a change even if the
        // parameter already held it. Type 0 is reached from 1, the others from 0.
        Par(112).SetValue(c.type == 0 ? 1 : 0);
        Par(112).SetValue(c.type);
        model.Process();
        EXPECT_NEAR(Par(111).GetValue(), c.opening, 1e-9);
        EXPECT_NEAR(Par(116).GetValue(), c.limitationStart, 1e-9);
        // The duty is kept in steps of 0.392 %.
        EXPECT_NEAR(Par(119).GetValue(), c.duty, 0.392 / 2);
        EXPECT_NEAR(Par(226).GetValue(), c.heating, 1e-9);
    }
    // A type the table lacks is refused and changes nothing.
    Par(112).SetValue(12);
    model.Process();
    // 11 is the type of the last row, and the limitation start below is still that row's 4.5.
    EXPECT_DOUBLE_EQ(Par(112).GetValue(), 11);
    EXPECT_NEAR(Par(116).GetValue(), 4.5, 1e-9);
}

TEST_F(OfflineV2, CylinderListsFollowTheCapability) {
    struct TCase {
        int capability;
        std::vector<double> cylinders;
        std::vector<std::pair<int, double>> cylinderCodes;
        std::vector<double> perCoil;
        std::vector<std::pair<int, double>> perCoilCodes;
    };
    // Codes count from 0, so code 3 means four cylinders. The list per coil leaves out 7, and with
    // capability 8 its code 6 therefore means 8, not 7. Capability 3 offers nothing at all.
    const TCase cases[] = {
        {3, {}, {}, {}, {}},
        {4, {1, 2, 3, 4}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, {1, 2, 3, 4}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
        {6,
         {1, 2, 3, 4, 5, 6},
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}},
         {1, 2, 3, 4, 5, 6},
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}}},
        {8,
         {1, 2, 3, 4, 5, 6, 7, 8},
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}},
         {1, 2, 3, 4, 5, 6, 8},
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 8}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.capability);
        // The controller model stays the same throughout, so the capability alone changes the
        // lists. The same model is used for all rows, so a list must also recover from being empty
        // after the first one.
        ShowIdentity(3, 0, 0, c.capability);
        EXPECT_EQ(Options(102), c.cylinders);
        EXPECT_EQ(Codes(102), c.cylinderCodes);
        EXPECT_EQ(Options(101), c.perCoil);
        EXPECT_EQ(Codes(101), c.perCoilCodes);
    }
}

// Identities that give each variant from the bootloader information; 7 is forced offline.
struct TVariantCase {
    int variant;
    int controllerModel, type, board;
};
// The model alone does not always decide: variant 2 is shown here with board 9 and variant 6 with
// type 1. Rows 3 and 7 have the same identity, and the forced choice is what tells them apart.
const TVariantCase kVariants[] = {
    {0, 9, 0, 0}, {1, 2, 0, 0}, {2, 1, 0, 9}, {3, 3, 0, 0},
    {4, 5, 0, 0}, {5, 8, 0, 0}, {6, 6, 1, 0}, {7, 3, 0, 0},
};

TEST_F(OfflineV2, EachVariantEnablesItsParametersAndOffersItsChoices) {
    for (const TVariantCase& c : kVariants) {
        SCOPED_TRACE(c.variant);
        RealLogicCreator again;
        // A new model for each row keeps settings and lists of the variant before from hiding a
        // rule that does not run.
        TVark_v2 fresh(nullptr, "");
        fresh.Initialize(nullptr);
        TKontrolerVark_v2& logic = LogicOf(fresh);
        THardwareIdentityRecord record;
        record.controllerModel = c.controllerModel;
        record.controllerType = c.type;
        record.boardVersion = c.board;
        record.cylinderCapability = 4;
        logic.ApplyIdentityRecord(record);
        // The variant is forced after the identity has been applied, because that identity on its
        // own gives variant 3.
        if (c.variant == 7) {
            logic.ForceOfflineVariant();
        }
        fresh.Process();
        // The expectations below are worked out from the variant number, so they mean nothing if
        // the logic chose another one.
        ASSERT_EQ(logic.GetHardwareVariant(), c.variant);

        const int v = c.variant;
        const bool from2To7 = v >= 2;
        // Variants 0 and 5 are the restricted ones: they lose choices in the lists below and
        // cannot turn on parameter 177.
        const bool full = v != 0 && v != 5;
        const bool feature = v == 2 || v == 3 || v == 6 || v == 7;
        const auto enabled = [&fresh](int number) { return fresh.GetParamObject(number)->IsAvailable(); };
        EXPECT_EQ(enabled(121), from2To7);
        EXPECT_EQ(enabled(171), v <= 1);
        EXPECT_EQ(enabled(120), from2To7);
        EXPECT_EQ(enabled(119), from2To7);
        // The same set as from2To7 but without variant 5.
        EXPECT_EQ(enabled(170), v == 2 || v == 3 || v == 4 || v == 6 || v == 7);
        EXPECT_EQ(enabled(177), full);
        EXPECT_EQ(enabled(1041), full);
        EXPECT_EQ(enabled(223), feature);
        EXPECT_EQ(enabled(224), feature);
        EXPECT_EQ(logic.HasRpmCorrection(), feature);
        EXPECT_EQ(logic.HasTemperatureCorrection(), feature);
        // Variant 7 has the corrections of 2, 3 and 6 but does not count as legacy.
        EXPECT_EQ(logic.IsLegacyVariant(), v == 2 || v == 3 || v == 6);

        std::vector<double> values;
        std::vector<std::string> texts;
        dynamic_cast<TVirtualVarkParamWithString&>(*fresh.GetParamObject(120)).GetOptions(values, texts);
        EXPECT_EQ(values, full ? std::vector<double>({0, 1, 2}) : std::vector<double>({0}));
        // The vectors still hold the options of parameter 120, so GetOptions has to replace their
        // content, not add to it.
        dynamic_cast<TVirtualVarkParamWithString&>(*fresh.GetParamObject(160)).GetOptions(values, texts);
        // Sorted because the order in which the sensor types are offered is not part of this rule.
        std::sort(values.begin(), values.end());
        EXPECT_EQ(values, full ? std::vector<double>({0, 1, 2, 3}) : std::vector<double>({1, 3}));
        std::vector<std::int8_t> codes;
        dynamic_cast<TVVPar_template1ByteCustomParam&>(*fresh.GetParamObject(223)).GetCodes(codes, values);
        EXPECT_EQ(values, feature ? std::vector<double>({0, 1, 2}) : std::vector<double>({0}));

        // A variant without plus-side petrol injectors keeps that switch off.
        ScalarOf(fresh, 177).SetValue(1);
        // Read without a Process call in between: on variants 0 and 5 the refused 1 is already
        // back at 0 here.
        EXPECT_EQ(ScalarOf(fresh, 177).GetValue(), full ? 1.0 : 0.0);
    }
}

TEST_F(OfflineV2, ABoardVersionBringsBackTheLevelSensorTypesOfARestrictedVariant) {
    // With board 0 this variant offers two level sensor types. The board version alone, with the
    // variant unchanged, brings back the full four.
    ShowIdentity(9, 0, 1, 4); // variant 0, board 1
    EXPECT_EQ(Options(160).size(), 4u);
    // Going back to board 0 must shorten the list again, so the rule works in both directions on
    // the same model.
    ShowIdentity(9, 0, 0, 4);
    EXPECT_EQ(Options(160).size(), 2u);
    ShowIdentity(3, 0, 0, 4); // variant 3 restores them
    EXPECT_EQ(Options(160).size(), 4u);
}

TEST_F(OfflineV2, GeneralPetrolInjectionTimeIsTheFirstCylinderThatInjects) {
    EXPECT_DOUBLE_EQ(Par(1010).GetValue(), 0);
    auto& third = dynamic_cast<TVirtualVarkHardParameter&>(*model.GetParamObject(1003));
    auto& fifth = dynamic_cast<TVirtualVarkHardParameter&>(*model.GetParamObject(1005));
    // The third and fifth times are set as raw bytes, the way a controller's answer would fill
    // them. With the fifth alone running, the general time has to skip the four cylinders before
    // it.
    fifth.SetByte(0, 40);
    model.Process();
    const double fifthTime = Par(1005).GetValue();
    // Without this the comparison below could pass with both times at 0.
    ASSERT_GT(fifthTime, 0);
    EXPECT_DOUBLE_EQ(Par(1010).GetValue(), fifthTime);
    // The fifth still injects, so this shows that the lower cylinder number wins and not the one
    // that started first.
    third.SetByte(0, 20);
    model.Process();
    EXPECT_DOUBLE_EQ(Par(1010).GetValue(), Par(1003).GetValue());
    // With no cylinder injecting, the general time returns to 0 instead of keeping the last value.
    third.SetByte(0, 0);
    fifth.SetByte(0, 0);
    model.Process();
    EXPECT_DOUBLE_EQ(Par(1010).GetValue(), 0);
}

TEST_F(OfflineV2, GeneralPetrolInjectionTimeChangesInTheCycleOfTheTimeItFollows) {
    auto& first = dynamic_cast<TVirtualVarkHardParameter&>(*model.GetParamObject(1001));
    // Two cycles let earlier changes run out, so the counts taken next start from a quiet model.
    model.Process();
    model.Process();
    const std::uint64_t cycles = model.GetRegistry().GetFullCycleCount();
    const std::uint64_t partial = model.GetRegistry().GetPartialCycleCount();
    first.SetByte(0, 30);
    model.Process();
    EXPECT_TRUE(Par(1001).IsChanged());
    EXPECT_TRUE(Par(1010).IsChanged()) << "with the time it follows, not a cycle later";
    EXPECT_DOUBLE_EQ(Par(1010).GetValue(), Par(1001).GetValue());
    // The change state lasts one cycle, and this call ends it although no new value came.
    model.Process();
    EXPECT_FALSE(Par(1010).IsChanged());
    // Nothing is left to do here: three Process calls since the counts were taken add up to two
    // partial cycles and no full one.
    model.Process();
    EXPECT_EQ(model.GetRegistry().GetFullCycleCount() - cycles, 0u) << "no cycle over every parameter";
    EXPECT_EQ(model.GetRegistry().GetPartialCycleCount() - partial, 2u)
        << "the answer's cycle and the one that ends its change states, over what the answer changed";
}

// ---------------------------------------------------------------------------------------------
// What a settings read may send.

class SettingsRead : public ConnectedV2 {
protected:
    // Controller values that every rule has an opinion on: a cylinder count beyond the
    // capability, the plus-side switch on, lambda type 2, level sensor type 0, control type 2.
    void FillDisputedValues(int controllerModel, int type, int board) {
        sim.SetImageByte(image::kBootloaderModel, static_cast<std::uint8_t>(controllerModel));
        sim.SetImageByte(image::kBootloaderType, static_cast<std::uint8_t>(type));
        sim.SetImageByte(image::kBootloaderBoard, static_cast<std::uint8_t>(board));
        sim.SetImageByte(image::kCylinderCapability, 4);
        sim.SetImageByte(image::kCylinders, 5);        // six cylinders
        sim.SetImageByte(image::kCylindersPerCoil, 6); // eight per coil
        // Sets the top bit, the plus-side switch, and keeps the other switches as the image has
        // them.
        sim.SetImageByte(image::kSwitches, static_cast<std::uint8_t>(sim.ImageByte(image::kSwitches) | 0x80));
        sim.SetImageByte(image::kLambdaType, 2);
        // The level sensor type sits in the low two bits. Clearing them gives type 0, which
        // variants 0 and 5 do not offer, and leaves the rest of the byte alone.
        sim.SetImageByte(347, static_cast<std::uint8_t>(sim.ImageByte(347) & ~0x03));
        sim.SetImageByte(image::kControlType, 2);
    }
    // The command is the second byte of a frame. A frame too short to have one throws from at()
    // and fails the test.
    [[nodiscard]] std::vector<std::uint8_t> Commands() const {
        std::vector<std::uint8_t> commands;
        for (const TBytes& frame : Wire()) {
            commands.push_back(frame.at(1));
        }
        return commands;
    }
};

TEST_F(SettingsRead, SendsNothingButTheReadForAVariantWithEveryChoice) {
    // The pass without writing goes first, since nothing here takes the permission back. The
    // second pass shows that the logic sends nothing because it has nothing to write, not because
    // it is barred.
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        if (allowed) {
            Logic().AllowWriting();
        }
        FillDisputedValues(3, 0, 0); // variant 3
        // Cleared right before the read, so that traffic from connecting or from the pass before
        // is not counted.
        port->ClearLog();
        ReadImage();
        // Gives a write that the rules might start after the read time to show up on the wire.
        Ticks(50);
        EXPECT_EQ(Commands(), std::vector<std::uint8_t>({0x0C}));
        EXPECT_EQ(Logic().GetHardwareVariant(), 3);
        // The controller's values stay as they came.
        EXPECT_EQ(sim.ImageByte(image::kCylinders), 5);
        EXPECT_EQ(sim.ImageByte(image::kLambdaType), 2);
    }
}

// The parameter is the controller model, not the variant number.
class RestrictingVariant : public SettingsRead, public testing::WithParamInterface<int> {};

TEST_P(RestrictingVariant, WritesItsDefaultsOnceAndOnlyWhenWritingIsAllowed) {
    {
        const int controllerModel = GetParam();
        FillDisputedValues(controllerModel, 0, 0);
        port->ClearLog();
        ReadImage();
        Ticks(50);
        // Writing is not allowed yet: the read only, the controller's values untouched.
        EXPECT_EQ(Commands(), std::vector<std::uint8_t>({0x0C}));
        EXPECT_EQ(sim.ImageByte(image::kLambdaType), 2);

        Logic().AllowWriting();
        port->ClearLog();
        // The image still holds the disputed values, so with writing now allowed the same read
        // gives the rules their first chance to correct them.
        ReadImage();
        Ticks(50);
        std::vector<std::uint8_t> commands = Commands();
        // Sorted because the test does not fix the order of the two writes that join the read.
        std::sort(commands.begin(), commands.end());
        // Two writes and no more: lambda type back to 0 and the plus-side switch off, as the image
        // shows below. The level sensor type and the cylinder counts raise no write.
        EXPECT_EQ(commands, std::vector<std::uint8_t>({0x0C, 0x2D, 0x39}));
        EXPECT_EQ(sim.ImageByte(image::kLambdaType), 0);
        EXPECT_EQ(sim.ImageByte(image::kSwitches) & 0x80, 0);
        // Everything else the rules disagree with stays the controller's.
        EXPECT_EQ(sim.ImageByte(image::kCylinders), 5);
        EXPECT_EQ(sim.ImageByte(image::kControlType), 2);

        // The next read finds nothing to write.
        port->ClearLog();
        // The image now holds the defaults, so a repeated write here would mean that the rule
        // sends them on every read and not just on a difference.
        ReadImage();
        Ticks(50);
        EXPECT_EQ(Commands(), std::vector<std::uint8_t>({0x0C}));
    }
}

// Controller models 9 and 8 are variants 0 and 5.
INSTANTIATE_TEST_SUITE_P(Variants0And5, RestrictingVariant, testing::Values(9, 8));

TEST_F(SettingsRead, ValuesFromTheControllerNeverTriggerThePresets) {
    Logic().AllowWriting();
    // One step is 0.01, so the pair arrives as 0.5 under a minimum of 1.2. Set by the user, the
    // working pressure would be raised to the minimum.
    sim.SetImageByte(354, 50);  // working pressure 0.5
    sim.SetImageByte(358, 120); // minimum 1.2
    sim.SetImageByte(347,
                     static_cast<std::uint8_t>((sim.ImageByte(347) & ~0x03) | 0x02)); // level sensor type 2
    // One step is 0.02, so 100 reads 2.0. The preset of sensor type 2 would be 2.4, 1.8, 1.2 and
    // 0.6, so a preset that ran would show.
    sim.SetImageByte(343, 100);                                                       // thresholds 2, 2, 2, 2
    sim.SetImageByte(344, 100);
    sim.SetImageByte(345, 100);
    sim.SetImageByte(346, 100);
    // Chosen by the user, injector type 0 would set the duty to 100; the 128 steps below read
    // 50.176 and have to stay.
    sim.SetImageByte(363, 0);   // injector type 0
    sim.SetImageByte(644, 128); // duty about 50 %
    port->ClearLog();
    ReadImage();
    Ticks(50);
    // The permission to write was given, so a preset triggered by the read would appear here as a
    // further command.
    EXPECT_EQ(Commands(), std::vector<std::uint8_t>({0x0C}));
    EXPECT_DOUBLE_EQ(Par(106).GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(Par(107).GetValue(), 1.2);
    EXPECT_NEAR(Par(150).GetValue(), 2.0, 1e-9);
    EXPECT_NEAR(Par(119).GetValue(), 128 * 0.392, 1e-9);
}

} // namespace
