// The generation-9 and generation-10 models and their logic: the highest injector-type index
// and its read once per connection, the pruned injector types, the characteristics 40 to 63,
// the placeholder type for a file's type that is not offered, presets, LED thresholds, the
// limp-home text and the sensor type "ROCHESTER" by hardware.

#include "KontrolerVark_v2TestRig.h"
#include "LaterGenerationsTestRig.h"
#include "ParamTableV9.h"
#include "RealLogicCreatorV10.h"
#include "RealLogicCreatorV8.h"
#include "RealLogicCreatorV9.h"
#include "RegisterTestRig.h"
#include "SimulatedVarkV2.h"
#include "TKontrolerVark_v10.h"
#include "TKontrolerVark_v9.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v10.h"
#include "TVark_v9.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkParamWithString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

namespace {

using later_generations::AddedNumbers;
using later_generations::DataOf;
using later_generations::LoadInto;
using later_generations::OptionTexts;
using later_generations::RawByte;
using later_generations::SavedSettings;

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

/// The values of the injector-type code table, in order.
std::vector<double> InjectorTypeValues(const TVark_v2& model) {
    std::vector<double> values;
    for (const auto& [code, value] : CodesOf(model, 112)) {
        values.push_back(value);
    }
    return values;
}

/// The value a gas-level sensor code reads as once decoded; an unknown code keeps the value of
/// the code before, `before`.
double SensorValueOfCode(TVark_v2& model, std::uint8_t code, std::uint8_t before = 0) {
    TVirtualVarkHardParameter& sensor = *model.GetHardParam(160);
    // Another code first, so that the code asked for always arrives as a change; decoded by
    // hand, since a hardware without some sensor choices takes the parameter out of the cycle.
    for (const std::uint8_t arriving : {before, code}) {
        for (unsigned i = 0; i < 8; ++i) {
            sensor.SetBitFromByte(i, arriving, static_cast<std::uint8_t>(1U << i));
        }
        model.GetParamObject(160)->DecodeBytes();
    }
    return ScalarOf(model, 160).GetValue();
}

TEST(Vark_v9Model, AddsItsParametersRequestAndTypes) {
    TVark_v8 v8(nullptr, "");
    TVark_v9 v9(nullptr, "");
    TVark_v10 v10(nullptr, "");
    EXPECT_EQ(AddedNumbers(v8, v9), (std::set<int>{2106, 2107, 2108, 2301}));
    EXPECT_TRUE(AddedNumbers(v9, v10).empty());
    v9.Process();
    v10.Process();
    EXPECT_DOUBLE_EQ(ScalarOf(v9, 1).GetValue(), 9.0);
    EXPECT_DOUBLE_EQ(ScalarOf(v10, 1).GetValue(), 10.0);

    TVVTransmissionCombinedPacket_v2& maxIndex = *v9.GetMaxInjectorIndexRequest();
    EXPECT_EQ(maxIndex.GetCommandByte(), 125);
    EXPECT_EQ(maxIndex.GetAnswerPayloadLength(), 1);
    EXPECT_FALSE(maxIndex.GetParamCheckFlag());
    EXPECT_EQ(DataOf(maxIndex), TBytes{0x00});
    EXPECT_EQ(v8.GetRequestV8(118)->GetAnswerPayloadLength(), 5);
    EXPECT_EQ(v9.GetRequestV8(118)->GetAnswerPayloadLength(), 8);

    const std::vector<std::string> added9 = {"MED GREEN", "LOVATO KP", "DYMCO", "HANA 2000/2001 BLACK"};
    for (const std::string& text : added9) {
        EXPECT_TRUE(Contains(OptionTexts(v9, 112), text)) << text;
        EXPECT_FALSE(Contains(OptionTexts(v8, 112), text)) << text;
    }
    EXPECT_FALSE(Contains(OptionTexts(v9, 112), "AEBINJ RP4SC"));
    EXPECT_TRUE(Contains(OptionTexts(v10, 112), "AEBINJ RP4SC"));
    const std::vector<std::pair<int, double>> injector10 = CodesOf(v10, 112);
    for (int type = 31; type <= 35; ++type) {
        EXPECT_EQ(std::count(injector10.begin(), injector10.end(), std::pair<int, double>{type, type}), 1)
            << type;
    }
    // The sensor codes are not the values.
    for (const auto& [code, value] :
         {std::pair<std::uint8_t, double>{91, 14.0}, {97, 15.0}, {107, 16.0}, {115, 17.0}, {122, 18.0}}) {
        EXPECT_DOUBLE_EQ(SensorValueOfCode(v10, code), value) << int{code};
        EXPECT_NE(SensorValueOfCode(v9, code), value) << int{code};
    }
}

TEST(Vark_v9Model, AnInjectorTypeCodeNotInTheTableReadsMinusOneAndKeepsItsByte) {
    TVark_v9 v9(nullptr, "");
    for (const auto& [code, value] : {std::pair<std::uint8_t, double>{99, -1.0}, {31, 31.0}, {200, -1.0}}) {
        v9.GetHardParam(112)->SetByte(0, code);
        v9.Process();
        EXPECT_DOUBLE_EQ(ScalarOf(v9, 112).GetValue(), value) << int{code};
        EXPECT_EQ(RawByte(v9, 112), code);
    }
}

TEST(Vark_v9Model, AnswersThatNeverCameChangeNothing) {
    RealLogicCreatorV9 creator;
    TVark_v9 v9(nullptr, "");
    v9.Initialize(nullptr);
    v9.OnMaxInjectorIndexAnswer();
    v9.OnInjectorCharacteristicsAnswer();
    v9.Process();
    EXPECT_DOUBLE_EQ(ScalarOf(v9, 2301).GetValue(), 0.0);
    EXPECT_EQ(v9.GetHardParam(2108)->GetBit(7), 0);
    const std::vector<double> values = InjectorTypeValues(v9);
    EXPECT_EQ(std::count(values.begin(), values.end(), 34.0), 1);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Against a simulated generation-9 controller.

namespace {

// Connected to a simulated generation-9 controller; the settings image is read by each test.
class ConnectedV9 : public ConnectedV2On<FakeClock, TVark_v9, 9> {
protected:
    [[nodiscard]] TVark_v9& V9() const { return dynamic_cast<TVark_v9&>(*model); }
    [[nodiscard]] TKontrolerVark_v9& LogicV9() const {
        return dynamic_cast<TKontrolerVark_v9&>(*model->GetControllerLogic());
    }
    void ConnectAndRead() {
        Connect();
        if (HasFatalFailure()) {
            return;
        }
        ReadImage();
    }
    void ReadCharacteristics() {
        (void)V9().GetRequestV8(118)->Enqueue();
        RunUntilIdle();
    }

    RealLogicCreatorV8 creatorV8;
    RealLogicCreatorV9 creatorV9;
};

// What the queue and the model hold at the moment the settings read's own completion is
// told: the logic's step after connecting has run by then.
struct CompletionWitness {
    ConnectedV9* test = nullptr;
    InMemoryPort* port = nullptr;
    TVark_v2* model = nullptr;
    int looks = 0;
    std::size_t framesWritten = 0;
    bool pending = false;
    double highestIndex = -1.0;
    void Look() {
        ++looks;
        framesWritten = port->WrittenFrames().size();
        pending = model->GetMainQueue().HasPendingPackets();
        highestIndex = ScalarOf(*model, 2301).GetValue();
    }
};

TEST_F(ConnectedV9, TheHighestIndexIsQueuedInsideTheCompletionAndSentByALaterTick) {
    sim.SetMaxInjectorIndex(30);
    Connect();
    CompletionWitness witness{this, port.get(), model.get()};
    // Subscribed after the logic: it sees what the logic's step left behind.
    model->GetSettingsReadPacket()->OnSucceeded.Add(&witness, &CompletionWitness::Look);
    (void)model->GetSettingsReadPacket()->Enqueue();
    RunUntilIdle();
    model->GetSettingsReadPacket()->OnSucceeded.Remove(&witness, &CompletionWitness::Look);

    ASSERT_EQ(witness.looks, 1);
    EXPECT_EQ(witness.framesWritten, 1U) << "only the settings read was on the line";
    EXPECT_TRUE(witness.pending) << "the index read waits in the queue";
    EXPECT_DOUBLE_EQ(witness.highestIndex, 0.0);
    EXPECT_EQ(FramesOfCommand(125), 1);
    EXPECT_DOUBLE_EQ(Par(2301).GetValue(), 30.0);
    EXPECT_TRUE(LogicV9().IsMaxInjectorIndexAsked());

    // Called by hand, the step returns at once and asks nothing more in this connection.
    LogicV9().AfterConnect();
    EXPECT_FALSE(model->GetMainQueue().HasPendingPackets());
}

TEST_F(ConnectedV9, TheHighestIndexIsReadOncePerConnection) {
    ConnectAndRead();
    EXPECT_EQ(FramesOfCommand(125), 1);
    ReadImage();
    ReadImage();
    (void)model->GetBootloaderInfoPacket()->Enqueue();
    RunUntilIdle();
    EXPECT_EQ(FramesOfCommand(125), 1) << "later reads of the same connection ask nothing";

    (void)model->Disconnect();
    Tick();
    EXPECT_FALSE(LogicV9().IsMaxInjectorIndexAsked()) << "the next connection asks again";
}

TEST_F(ConnectedV9, AMissingAnswerEndsAfterItsTriesAndChangesNothing) {
    Connect();
    const std::vector<double> before = InjectorTypeValues(*model);
    port->SetResponder([inner = sim.Responder()](const TBytes& request) -> std::optional<TBytes> {
        if (request.size() > 1 && request[1] == 125) {
            return std::nullopt;
        }
        return inner(request);
    });
    EventCount lost;
    lost.Attach(Logic().OnLinkLost);
    ReadImage();
    EXPECT_FALSE(model->GetMainQueue().HasPendingPackets()) << "the wait has its bound";
    EXPECT_GE(FramesOfCommand(125), 1);
    // Firmware that leaves the index unanswered keeps its session.
    EXPECT_EQ(lost.count, 0);
    EXPECT_TRUE(model->IsConnected());
    Logic().OnLinkLost.Remove(&lost, &EventCount::Hit);
    EXPECT_DOUBLE_EQ(Par(2301).GetValue(), 0.0);
    EXPECT_EQ(InjectorTypeValues(*model), before);
}

struct TPruneCase {
    std::uint8_t highest;
    double lastOffered;
};

class PrunedInjectorTypes : public ConnectedV9, public testing::WithParamInterface<TPruneCase> {};

TEST_P(PrunedInjectorTypes, OnlyTheTypesUpToTheHighestIndexAreOffered) {
    sim.SetMaxInjectorIndex(GetParam().highest);
    ConnectAndRead();
    const std::vector<double> values = InjectorTypeValues(*model);
    EXPECT_DOUBLE_EQ(*std::max_element(values.begin(), values.end()), GetParam().lastOffered);
    EXPECT_EQ(std::count(values.begin(), values.end(), GetParam().lastOffered), 1);
    EXPECT_EQ(std::count(values.begin(), values.end(), 1.0), 1);
    EXPECT_EQ(Contains(OptionTexts(*model, 112), "DYMCO"), GetParam().lastOffered >= 33.0);
    EXPECT_EQ(Contains(OptionTexts(*model, 112), "MED GREEN"), GetParam().lastOffered >= 31.0);
}

INSTANTIATE_TEST_SUITE_P(Index, PrunedInjectorTypes,
                         testing::Values(TPruneCase{0, 34.0}, TPruneCase{30, 30.0}, TPruneCase{33, 33.0},
                                         TPruneCase{34, 34.0}),
                         [](const testing::TestParamInfo<TPruneCase>& row) {
                             return "Highest" + std::to_string(row.param.highest);
                         });

TEST_F(ConnectedV9, TheCharacteristicsAnswerOfEightBytesFillsCharacteristicsUpTo63) {
    ConnectAndRead();
    sim.SetInjectorCharacteristics({0, 0, 0, 0, 0, 0, 0, 0x80});
    ReadCharacteristics();
    for (int n = -1; n <= 64; ++n) {
        EXPECT_EQ(LogicV9().HasInjectorCharacteristic(n), n == 63) << n;
    }
    for (int number = 2101; number <= 2108; ++number) {
        for (unsigned bit = 0; bit < 8; ++bit) {
            EXPECT_EQ(model->GetHardParam(number)->GetBit(bit), number == 2108 && bit == 7 ? 1 : 0)
                << number << " bit " << bit;
        }
    }
    sim.SetInjectorCharacteristics({0x01, 0, 0, 0, 0x80, 0x01, 0x80, 0x80});
    ReadCharacteristics();
    for (int n = -1; n <= 64; ++n) {
        EXPECT_EQ(LogicV9().HasInjectorCharacteristic(n), n == 0 || n == 39 || n == 40 || n == 55 || n == 63)
            << n;
    }
}

TEST_F(ConnectedV9, AnInjectorTypeTheTableLacksIsShownAsMinusOneAndNothingIsWritten) {
    Connect();
    LogicV9().AllowWriting();
    sim.SetImageByte(363, 99);
    ReadImage();
    Ticks(3);
    EXPECT_DOUBLE_EQ(Par(112).GetValue(), -1.0);
    EXPECT_EQ(RawByte(*model, 112), 99);
    EXPECT_EQ(FramesOfCommand(0x0E), 0);
    EXPECT_EQ(sim.ImageByte(363), 99);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Settings files: an injector type that is not offered becomes the placeholder type 27.

namespace {

struct TFileTypeCase {
    const char* name;
    std::uint8_t inFile;
    std::uint8_t highest; // 0: nothing pruned
    std::uint8_t loaded;
    bool seenBefore = false; // the loading model showed the type as its controller's first
};

class FileInjectorType : public testing::TestWithParam<TFileTypeCase> {};

TEST_P(FileInjectorType, ATypeNotOfferedBecomesTheUnknownInjectorAndTheTimingStays) {
    const TFileTypeCase& c = GetParam();
    RealLogicCreatorV9 creator;
    const auto offline = [] {
        auto built = std::make_unique<TVark_v9>(nullptr, "");
        built->Initialize(nullptr);
        LogicOf(*built).AllowWriting();
        built->Process();
        return built;
    };
    // The file is written elsewhere, so that the loading model has never seen its type.
    const std::unique_ptr<TVark_v9> writer = offline();
    ScalarOf(*writer, 111).SetValue(1.5);
    ScalarOf(*writer, 116).SetValue(5.0);
    writer->Process();
    writer->GetHardParam(112)->SetByte(0, c.inFile);
    const TBytes file = SavedSettings(LogicOf(*writer));

    const std::unique_ptr<TVark_v9> model = offline();
    auto& logic = dynamic_cast<TKontrolerVark_v9&>(*model->GetControllerLogic());
    if (c.seenBefore) {
        model->GetHardParam(112)->SetByte(0, c.inFile);
        model->Process();
    }
    if (c.highest != 0) {
        model->GetHardParam(2301)->SetByte(0, c.highest);
        model->Process();
        logic.PruneInjectorTypes();
    }
    ASSERT_EQ(LoadInto(logic, file), TKontrolerVark_v2::kLoaded);
    model->Process();
    EXPECT_EQ(RawByte(*model, 112), c.loaded);
    EXPECT_DOUBLE_EQ(ScalarOf(*model, 112).GetValue(), c.loaded);
    // The file's timing, not the preset of the placeholder (0.9 and 4.8).
    EXPECT_NEAR(ScalarOf(*model, 111).GetValue(), 1.5, 1e-9);
    EXPECT_NEAR(ScalarOf(*model, 116).GetValue(), 5.0, 1e-9);
    EXPECT_FALSE(model->GetMainQueue().HasPendingPackets());
}

INSTANTIATE_TEST_SUITE_P(
    Types, FileInjectorType,
    testing::Values(TFileTypeCase{"WithdrawnFourteen", 14, 0, 27}, TFileTypeCase{"WithdrawnFour", 4, 0, 27},
                    TFileTypeCase{"UnknownCode", 99, 0, 27},
                    TFileTypeCase{"WithdrawnFourShownBefore", 4, 0, 27, true},
                    TFileTypeCase{"AboveTheHighestIndex", 33, 30, 27},
                    // Without the placeholder the type stays the one held before the file:
                    // the factory settings' 3.
                    TFileTypeCase{"NeitherTheTypeNorThePlaceholderOffered", 33, 20, 3},
                    TFileTypeCase{"UpToTheHighestIndex", 30, 30, 30}, TFileTypeCase{"Offered", 31, 0, 31}),
    [](const testing::TestParamInfo<TFileTypeCase>& row) { return std::string(row.param.name); });

// A file of generation 9 or 10 read back by the same generation gives the same file; a
// generation-9 file is read by generation 10.
TEST(Vark_v9SettingsFile, RoundTripsAndAGenerationNineFileIntoGenerationTen) {
    RealLogicCreatorV9 creator9;
    RealLogicCreatorV10 creator10;
    // The injector type first: its preset must not replace the timing set after it.
    const auto offline = [](std::unique_ptr<TVark_v2> built, double injectorType) {
        built->Initialize(nullptr);
        LogicOf(*built).AllowWriting();
        built->Process();
        ScalarOf(*built, 112).SetValue(injectorType);
        built->Process();
        ScalarOf(*built, 116).SetValue(5.0);
        ScalarOf(*built, 106).SetValue(1.3);
        built->Process();
        return built;
    };
    const std::unique_ptr<TVark_v2> nine = offline(std::make_unique<TVark_v9>(nullptr, ""), 34.0);
    const std::unique_ptr<TVark_v2> ten = offline(std::make_unique<TVark_v10>(nullptr, ""), 35.0);
    const TBytes nineFile = SavedSettings(LogicOf(*nine));
    const TBytes tenFile = SavedSettings(LogicOf(*ten));

    for (const auto& [file, build] :
         {std::pair<TBytes, int>{nineFile, 9}, std::pair<TBytes, int>{tenFile, 10}, {nineFile, 10}}) {
        SCOPED_TRACE(std::to_string(file == nineFile ? 9 : 10) + " into " + std::to_string(build));
        const std::unique_ptr<TVark_v2> reader =
            build == 9 ? std::unique_ptr<TVark_v2>(std::make_unique<TVark_v9>(nullptr, ""))
                       : std::unique_ptr<TVark_v2>(std::make_unique<TVark_v10>(nullptr, ""));
        reader->Initialize(nullptr);
        LogicOf(*reader).AllowWriting();
        ASSERT_EQ(LoadInto(LogicOf(*reader), file), TKontrolerVark_v2::kLoaded);
        reader->Process();
        if (file == tenFile || build == 9) {
            EXPECT_EQ(SavedSettings(LogicOf(*reader)), file);
        }
        EXPECT_EQ(RawByte(*reader, 112), file == tenFile ? 35 : 34);
        EXPECT_NEAR(ScalarOf(*reader, 116).GetValue(), 5.0, 1e-9);
        EXPECT_NEAR(ScalarOf(*reader, 106).GetValue(), 1.3, 1e-9);
    }
}

// Loading into a connected controller: the placeholder goes out with the file's settings, and
// nothing is sent for it on its own.
class LoadingV9 : public ConnectedV2On<WalkingClock, TVark_v9, 9> {
protected:
    RealLogicCreatorV8 creatorV8;
    RealLogicCreatorV9 creatorV9;
};

TEST_F(LoadingV9, ATypeAboveTheHighestIndexGoesOutAsThePlaceholderWithTheFilesTiming) {
    // The file is saved from the controller as it stands: a type above the highest index the
    // controller reports, and its timing.
    sim.SetMaxInjectorIndex(30);
    sim.SetImageByte(363, 33);
    sim.SetImageByte(632, 50); // 5.0 ms
    Connect();
    ReadImage();
    Logic().AllowWriting();
    const TBytes file = SavedSettings(Logic());
    ASSERT_DOUBLE_EQ(Par(112).GetValue(), -1.0) << "not offered by this controller";
    sim.SetImageByte(363, 3);
    sim.SetImageByte(632, 20);
    port->ClearLog();
    ASSERT_EQ(LoadInto(Logic(), file), TKontrolerVark_v2::kLoaded);
    RunUntilIdle();
    EXPECT_EQ(FramesOfCommand(0x0E), 0) << "the type is not sent on its own";
    EXPECT_EQ(FramesOfCommand(0x30), 0) << "nor a preset";
    EXPECT_EQ(sim.ImageByte(363), 27);
    EXPECT_EQ(sim.ImageByte(632), 50);
    EXPECT_FALSE(Logic().IsSettingsUploadPending());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Presets, factory defaults, LED thresholds and the rules of the hardware, without a controller.

namespace {

using OfflineV9 = later_generations::OfflineLogicOf<TVark_v9, TKontrolerVark_v9, RealLogicCreatorV9>;
using OfflineV10 = later_generations::OfflineLogicOf<TVark_v10, TKontrolerVark_v10, RealLogicCreatorV10>;

TEST_F(OfflineV9, InjectorTypes31To34PresetTheirTiming) {
    ExpectInjectorPreset(31, {0.0, 2.5, 30.0, 1.0});
    ExpectInjectorPreset(32, {0.0, 3.5, 35.0, 1.0});
    ExpectInjectorPreset(33, {0.0, 3.5, 35.0, 1.0});
    ExpectInjectorPreset(34, {0.0, 3.8, 35.0, 1.0});
}

TEST_F(OfflineV9, FactoryDefaultsClearTheHighestIndexInTheModelOnly) {
    model.GetHardParam(2301)->SetByte(0, 30);
    model.Process();
    Logic().ApplyFactoryDefaults();
    model.Process();
    EXPECT_DOUBLE_EQ(Par(2301).GetValue(), 0.0);
    EXPECT_FALSE(model.GetMainQueue().HasPendingPackets());
}

TEST_F(OfflineV10, InjectorType35PresetsItsTimingAndTheEarlierOnesStay) {
    ExpectInjectorPreset(35, {0.0, 4.0, 50.0, 2.0});
    ExpectInjectorPreset(31, {0.0, 2.5, 30.0, 1.0});
}

TEST_F(OfflineV10, GasLevelSensorTypes14To18SetTheirLedThresholds) {
    THardwareIdentityRecord variantOne;
    variantOne.controllerModel = 2; // variant 1: "ROCHESTER" is offered
    Logic().ApplyIdentityRecord(variantOne);
    model.Process();
    struct Case {
        double type;
        std::array<double, 4> thresholds;
    };
    for (const Case& c :
         {Case{14, {2.78, 2.08, 0.72, 0.2}}, Case{15, {1.7, 2.0, 2.4, 2.7}}, Case{16, {3.0, 1.5, 0.75, 0.5}},
          Case{17, {3.0, 1.5, 0.75, 0.45}}, Case{18, {2.4, 1.8, 1.2, 0.6}}}) {
        SCOPED_TRACE(c.type);
        Par(160).SetValue(0);
        model.Process();
        Par(160).SetValue(c.type);
        model.Process();
        ASSERT_DOUBLE_EQ(Par(160).GetValue(), c.type);
        for (std::size_t i = 0; i < c.thresholds.size(); ++i) {
            EXPECT_NEAR(Par(150 + static_cast<int>(i)).GetValue(), c.thresholds[i], 0.011) << 150 + i;
        }
    }
}

TEST_F(OfflineV10, TheHardwareDecidesRochesterAndTheLimpHomeText) {
    struct Case {
        const char* name;
        std::int32_t controllerModel, controllerType, boardVersion;
        bool rochester;
        const char* limpHomeKey;
    };
    // In this order, so that "ROCHESTER" is removed and offered again.
    const Case cases[] = {
        {"Variant5Board0", 8, 0, 0, false, "Par1512_V1"},
        {"Variant5Board1", 8, 0, 1, true, "Par1512_V1"},
        {"Variant0Board0Type1", 9, 1, 0, false, "Par1514_V1"},
        {"Variant6Type1", 6, 1, 0, true, "Par1514_V1"},
        {"Variant1Board0", 2, 0, 0, true, "Par1512_V1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        THardwareIdentityRecord record;
        record.controllerModel = c.controllerModel;
        record.controllerType = c.controllerType;
        record.boardVersion = c.boardVersion;
        Logic().ApplyIdentityRecord(record);
        model.Process();
        EXPECT_EQ(Contains(OptionTexts(model, 160), "ROCHESTER"), c.rochester);
        EXPECT_EQ(SensorValueOfCode(model, 122, 91) == 18.0, c.rochester);
        EXPECT_EQ(OptionTexts(model, 1512), std::vector<std::string>{c.limpHomeKey});
    }
}

TEST_F(OfflineV10, TheFirmwareVersionInWholeNumbers) {
    model.GetHardParam(41)->SetByte(0, 10);
    model.GetHardParam(42)->SetByte(0, 1);
    EXPECT_EQ(Logic().GetFirmwareMajorVersion(), 10);
    EXPECT_EQ(Logic().GetFirmwareMinorVersion(), 1);
}

// A generation-10 controller's sensor code is not the value it stands for.
class ConnectedV10 : public ConnectedAndRecorded<TVark_v10, 10> {
protected:
    RealLogicCreatorV8 creatorV8;
    RealLogicCreatorV10 creatorV10;
};

TEST_F(ConnectedV10, SensorCode107ReadsAsType16) {
    sim.SetImageByte(347, 107);
    ReadImage();
    EXPECT_DOUBLE_EQ(Par(160).GetValue(), 16.0);
    EXPECT_EQ(dynamic_cast<TVirtualVarkParamWithString&>(*model->GetParamObject(160)).GetValueText(),
              "ILX-DUX 5V CNG");
    EXPECT_EQ(sim.ImageByte(347), 107);
}

} // namespace
