// The generation-7 controller logic: its rules, the writes it makes when a controller
// connects, the adaptation polling, the turbo flag's map clears, the settings upload with the
// learned maps, the generation-7 section of the settings file and the map-update curves.

#include "KontrolerVark_v2TestRig.h"
#include "LaterGenerationsTestRig.h"
#include "ParamTableV7.h"
#include "RealLogicCreatorV4.h"
#include "RealLogicCreatorV7.h"
#include "RegisterTestRig.h"
#include "SimulatedVarkV2.h"
#include "TKontrolerVark_v7.h"
#include "TVVPar_template1OffsetByteWithDisable.h"
#include "TVVPar_template3DMap.h"
#include "TVark_v7.h"
#include "TVirtualVarkHardParameter.h"

#include <cmath>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using V7Sim = SimulatedVarkV7Part;
using later_generations::IsOffered;
using later_generations::LoadInto;
using later_generations::RawByte;
using later_generations::SavedSettings;

constexpr std::size_t kFlagByte = 1393; // 1232 0x01, 1326 0x02, 1333 0x04, 815 0x40

// A learned map whose every cell is marked and holds the raw value.
TBytes FilledMap(std::uint8_t raw) {
    // A map image is 29 mark bytes, one bit per cell, followed by one raw byte per cell. With the
    // 257 bytes SectionV7 reads per map, that leaves 228 cells, and 29 x 8 = 232 bits cover them.
    // Filling everything with the raw value first and then overwriting the marks gives the right
    // layout.
    TBytes image(V7Sim::kMapImageSize, raw);
    std::fill(image.begin(), image.begin() + 29, 0xFF);
    return image;
}

// The command bytes of the frames, in order.
std::vector<int> Commands(const std::vector<TBytes>& frames) {
    std::vector<int> commands;
    for (const TBytes& frame : frames) {
        // The command is the second byte of a frame. A frame too short to have one still gets an
        // entry, -1, so indices here match indices in the frame list.
        commands.push_back(frame.size() > 1 ? frame[1] : -1);
    }
    return commands;
}

// Searching from the back finds the last occurrence. The distance from there to rend() counts the
// elements up to and including the match, hence the - 1: in {26, 92, 26} command 26 gives 3 - 1 =
// 2. A command that is not there gives -1, which is smaller than any real index.
std::ptrdiff_t LastIndexOf(const std::vector<int>& commands, int command) {
    const auto at = std::find(commands.rbegin(), commands.rend(), command);
    return at == commands.rend() ? -1 : std::distance(at, commands.rend()) - 1;
}

// Fixture for a connected generation-7 model. The base supplies port, simulator and stepping; the
// clock type decides whether time moves only by Tick or also when it is read.
template <class TClock> class V7On : public ConnectedV2On<TClock, TVark_v7, 7> {
protected:
    // The cast is to a reference, so a model or logic of another type throws std::bad_cast and
    // fails the test instead of giving a null pointer.
    [[nodiscard]] TVark_v7& V7() const { return dynamic_cast<TVark_v7&>(*this->model); }
    [[nodiscard]] TKontrolerVark_v7& LogicV7() const {
        return dynamic_cast<TKontrolerVark_v7&>(*this->model->GetControllerLogic());
    }
    // One poll period and the requests it queued.
    void PollPeriod() {
        // The log is cleared first so that FramesOfCommand afterwards counts this period alone.
        // One tick just over the interval makes the poll due, and the 20 ms ticks that drain the
        // queue must stay short of a second interval for the exact counts in the tests to hold.
        this->port->ClearLog();
        this->Tick(TKontrolerVark_v7::kPollIntervalMs + 1);
        this->RunUntilIdle();
    }
    // Connected, the image read and the connection recorded, the logs cleared.
    void SetUp() override {
        // A failed connect needs no early return here: the two clears touch the port and the
        // simulator, which exist without a model.
        this->ConnectAndRecord();
        this->port->ClearLog();
        this->sim.ClearRequests();
    }
    // These are fixture members, so they are installed before SetUp builds the model and its
    // logic.
    RealLogicCreatorV4 creatorV4;
    RealLogicCreatorV7 creatorV7;
};

class ConnectedLogicV7 : public V7On<FakeClock> {};

TEST_F(ConnectedLogicV7, PollingAlternatesWhileThreeDAdaptationIsOnAndWaitsForTheLink) {
    ASSERT_EQ(Par(1232).GetValue(), 1.0);
    // Counts since the last ClearLog, as (rpm correction map reads, limits reads). Comparing the
    // pair checks both that the right request went out and that the other did not.
    const auto polled = [this] { return std::pair{FramesOfCommand(93), FramesOfCommand(105)}; };
    PollPeriod();
    EXPECT_EQ(polled(), (std::pair{1, 0})) << "the rpm correction map";
    PollPeriod();
    EXPECT_EQ(polled(), (std::pair{0, 1})) << "then the limits";
    PollPeriod();
    EXPECT_EQ(polled(), (std::pair{1, 0}));

    // Writing has to be allowed before the value is set, because the switch-off is meant to reach
    // the controller.
    Logic().AllowWriting();
    Par(1232).SetValue(0.0);
    RunUntilIdle();
    // Two periods in a row are needed: a single limits read would also fit the alternation seen
    // above.
    for (int i = 0; i < 2; ++i) {
        PollPeriod();
        EXPECT_EQ(polled(), (std::pair{0, 1})) << "without 3-D adaptation every tick reads the limits";
    }

    // Without a link a due poll must neither send nor advance the step, so the alternation goes on
    // from where it stopped.
    const int step = LogicV7().GetPollStep();
    (void)model->Disconnect();
    PollPeriod();
    EXPECT_EQ(polled(), (std::pair{0, 0}));
    EXPECT_EQ(LogicV7().GetPollStep(), step);
}

TEST_F(ConnectedLogicV7, ASettingsReadAlsoReadsTheLearnedMapsAndTheLimpHomeCount) {
    // Both values are put into the simulator after the fixture's first image read, so finding them
    // in the model proves that this second read fetched them.
    sim.SetMap3D(V7Sim::kPetrol, FilledMap(50));
    sim.SetEmergencyStartCount(4);
    ReadImage();
    const std::vector<int> commands = Commands(Wire());
    // In order: the limp-home start count, the two learned maps and the limits.
    const std::vector<int> expected = {107, 90, 90, 105};
    // The four requests must follow one another directly, but may stand anywhere in the log, since
    // the settings read itself comes first. Wire() has already dropped the register traffic that
    // could split the run.
    EXPECT_TRUE(std::search(commands.begin(), commands.end(), expected.begin(), expected.end()) !=
                commands.end());
    EXPECT_TRUE(V7().GetPetrolMap3D().IsCellFilled(3));
    EXPECT_EQ(Par(1356).GetValue(), 4.0);
}

TEST_F(ConnectedLogicV7, TheLimpHomeStartCountShowsZeroOnlyOnceTheControllerResetIt) {
    // Answered first: an unanswered request takes the link down.
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered);
        sim.SetEmergencyStartCount(7);
        // Reading the count back through request 107 puts 7 into the parameter, so a later 0 can
        // come only from the reset. On the second pass it also undoes the 0 left by the first.
        V7().GetRequestV7({107, 0})->Enqueue();
        RunUntilIdle();
        ASSERT_EQ(Par(1356).GetValue(), 7.0);
        // Wraps the simulator and swallows just the reset request, command 106 with argument 1.
        // The inner responder is not called for it, so the simulated controller keeps its 7, as if
        // the request had been lost on the line.
        port->SetResponder([answered, inner = sim.Responder()](const TBytes& request) -> std::optional<TBytes> {
            if (!answered && request.size() > 2 && request[1] == 106 && request[2] == 1) {
                return std::nullopt;
            }
            return inner(request);
        });
        EventCount failures;
        failures.Attach(V7().GetRequestV7({106, 1})->OnFailed);
        V7().GetRequestV7({106, 1})->Enqueue();
        RunUntilIdle();
        Ticks(2);
        // The counter lives for one pass of the loop while the request's event lives on with the
        // model, so it must be detached before it goes out of scope.
        V7().GetRequestV7({106, 1})->OnFailed.RemoveObject(&failures);
        EXPECT_EQ(failures.count, answered ? 0 : 1);
        EXPECT_EQ(sim.EmergencyStartCount(), answered ? 0 : 7);
        // The parameter must agree with the controller in both cases: 0 after a confirmed reset,
        // still 7 when no answer came.
        EXPECT_EQ(Par(1356).GetValue(), answered ? 0.0 : 7.0);
    }
}

TEST_F(ConnectedLogicV7, ChangingTheTurboFlagClearsBothMapsAndMovesTheirPressureAxis) {
    sim.SetMap3D(V7Sim::kPetrol, FilledMap(50));
    sim.SetMap3D(V7Sim::kGas, FilledMap(60));
    ReadImage();
    TVVPar_template3DMap& petrol = V7().GetPetrolMap3D();
    TVVPar_template3DMap& gas = V7().GetGasMap3D();
    ASSERT_TRUE(petrol.IsCellFilled(1));
    // The flag has to start at 0, otherwise setting it to 1 below would be no change and would
    // clear nothing.
    ASSERT_EQ(Par(173).GetValue(), 0.0);
    EXPECT_EQ(petrol.GetXStart(), 10.0);
    EXPECT_EQ(petrol.GetXStep(), 5.0);

    Logic().AllowWriting();
    port->ClearLog();
    Par(173).SetValue(1.0);
    RunUntilIdle();
    std::vector<TBytes> clears;
    for (const TBytes& frame : Wire()) {
        if (frame[1] == 0x2A) {
            clears.push_back(frame);
        }
    }
    // Exactly two clears, told apart by the argument byte: 0x01 for petrol and 0x02 for gas.
    ASSERT_EQ(clears.size(), 2U);
    EXPECT_EQ(clears[0], SimulatedVarkV2::RequestFrame({0xF0, 0x2A, 0x01})) << "petrol first";
    EXPECT_EQ(clears[1], SimulatedVarkV2::RequestFrame({0xF0, 0x2A, 0x02}));
    EXPECT_FALSE(petrol.IsCellFilled(1));
    EXPECT_FALSE(gas.IsCellFilled(1));
    // The simulated controller's map is zero throughout, marks included, so the clear took effect
    // there and not just in the model.
    EXPECT_EQ(sim.Map3D(V7Sim::kGas), TBytes(V7Sim::kMapImageSize, 0));
    // With the turbo flag set the pressure axis starts at 20 in steps of 10, instead of 10 in
    // steps of 5.
    for (TVVPar_template3DMap* map : {&petrol, &gas}) {
        EXPECT_EQ(map->GetXStart(), 20.0);
        EXPECT_EQ(map->GetXStep(), 10.0);
    }
    // The logic keeps the flag it last acted on. Once that equals the parameter, further ticks
    // find no difference and send no more clears.
    EXPECT_EQ(LogicV7().GetCachedTurboFlag(), 1.0);
    port->ClearLog();
    Ticks(5);
    EXPECT_EQ(FramesOfCommand(0x2A), 0) << "once";
}

TEST_F(ConnectedLogicV7, UserChangesFollowTheRules) {
    // The bit is ORed in so that the other switches in this byte stay as they are. The model
    // learns of it only with the image read that follows.
    sim.SetImageByte(352, static_cast<std::uint8_t>(sim.ImageByte(352) | 0x10)); // calibrated
    ReadImage();
    Logic().AllowWriting();
    ASSERT_EQ(Par(1324).GetValue(), 1000.0);
    // The threshold is held in hundreds of rpm and goes up to the next full hundred: 1201 gives
    // 1300, stored as raw 13. Its lower limit moves along, so the user cannot set it below that.
    Par(117).SetValue(1201.0);
    RunUntilIdle();
    EXPECT_EQ(Par(1324).GetValue(), 1300.0) << "the OBD threshold follows the minimum gas rpm";
    EXPECT_EQ(Par(1324).GetMin(), 1300.0);
    EXPECT_EQ(sim.ImageByte(1396), 13);

    ASSERT_EQ(Par(1232).GetValue(), 1.0);
    // Parameters 720 and 1232 exclude each other, so switching 720 on must clear 1232 in the model
    // and its bit 0x01 in the controller's flag byte.
    Par(720).SetValue(1.0);
    RunUntilIdle();
    EXPECT_EQ(Par(720).GetValue(), 1.0);
    EXPECT_EQ(Par(1232).GetValue(), 0.0) << "3-D adaptation gives way";
    EXPECT_EQ(sim.ImageByte(kFlagByte) & 0x01, 0);

    // Attached before 720 goes off, so the single firing expected below covers both steps:
    // releasing 720 alone must not announce the adaptation as ready.
    EventCount ready;
    ready.Attach(LogicV7().OnAdaptationReady);
    Par(720).SetValue(0.0);
    RunUntilIdle();
    port->ClearLog();
    Par(1232).SetValue(1.0);
    RunUntilIdle();
    EXPECT_EQ(ready.count, 1);
    EXPECT_EQ(FramesOfCommand(93), 1) << "switched on, the rpm correction map is read";
}

// Here the queue is drained and a few ticks pass before the change, so the new threshold must come
// from the user's change itself and not from the correction made when a controller connects.
TEST_F(ConnectedLogicV7, TheObdThresholdFollowsAMinimumGasRpmChangedLater) {
    sim.SetImageByte(352, static_cast<std::uint8_t>(sim.ImageByte(352) | 0x10)); // calibrated
    ReadImage();
    Logic().AllowWriting();
    RunUntilIdle();
    Ticks(5); // the connect-time writes are long done
    ASSERT_EQ(Par(1324).GetValue(), 1000.0);
    Par(117).SetValue(1201.0);
    RunUntilIdle();
    EXPECT_EQ(Par(117).GetValue(), 1201.0);
    EXPECT_EQ(Par(1324).GetValue(), 1300.0);
    EXPECT_EQ(Par(1324).GetMin(), 1300.0);
    EXPECT_EQ(sim.ImageByte(1396), 13);
}

TEST_F(ConnectedLogicV7, FactoryDefaultsChangeTheModelOnly) {
    // With writing allowed, missing frames show that the defaults send none of these commands, not
    // that the gate held them back.
    Logic().AllowWriting();
    port->ClearLog();
    LogicV7().ApplyFactoryDefaults();
    RunUntilIdle();
    for (const int command : {95, 97, 101, 77, 106}) {
        EXPECT_EQ(FramesOfCommand(static_cast<std::uint8_t>(command)), 0) << command;
    }
    // The concrete type is needed to ask whether the parameter is enabled; disabled is a state of
    // its own beside the value.
    auto& pressure = dynamic_cast<TVVPar_template1OffsetByteWithDisable&>(*model->GetParamObject(1320));
    auto& limit = dynamic_cast<TVVPar_template1OffsetByteWithDisable&>(*model->GetParamObject(1355));
    EXPECT_FALSE(pressure.IsEnabled());
    EXPECT_FALSE(limit.IsEnabled());
    EXPECT_EQ(Par(1232).GetValue(), 0.0);
    EXPECT_NEAR(Par(1330).GetValue(), 1.0, 1e-9) << "0.1 clamped to the minimum";
    EXPECT_EQ(Par(1230).GetValueAt(5), 0.0);
}

// A controller of variant 1 (no Wankel, no camshaft pulses), firmware 7.5, holding values the
// program never writes.
class ConnectTimeWritesV7 : public V7On<FakeClock> {
protected:
    // Replaces the inherited SetUp because the controller must hold its odd values before the
    // model connects. The image is not requested here; the test does that itself to watch what the
    // read sets off.
    void SetUp() override {
        PrepareController();
        Connect();
        if (HasFatalFailure()) {
            return;
        }
        RecordConnection();
    }
    void PrepareController() {
        // The controller model stands at two offsets of the image, and both get the same number.
        // Model 2 is what the logic reports as hardware variant 1.
        for (const std::size_t offset : {std::size_t{9}, std::size_t{21}}) {
            sim.SetImageByte(offset, 2);
        }
        sim.SetImageBytes(0, {7, 5});
        // 0x47 is 0x01 + 0x02 + 0x04 + 0x40, so the flags of 1232, 1326, 1333 and 815 are all on
        // and the connect-time writes have something to switch off.
        sim.SetImageByte(kFlagByte, static_cast<std::uint8_t>(sim.ImageByte(kFlagByte) | 0x47));
        sim.SetImageByte(630, static_cast<std::uint8_t>(sim.ImageByte(630) | 0x20)); // 720 on
        sim.SetImageByte(642, 13);                                                   // minimum gas rpm 1300
        sim.SetImageByte(1018, 0x00);
        sim.SetImageByte(1396, 10);                                                  // OBD threshold 1000
        sim.SetImageByte(352, static_cast<std::uint8_t>(sim.ImageByte(352) | 0x10)); // calibrated
    }
};

TEST_F(ConnectTimeWritesV7, OnlyTheDeliberateWritesGoOutAndOnlyOnce) {
    ReadImage();
    EXPECT_EQ(FramesOfCommand(109) + FramesOfCommand(99) + FramesOfCommand(98), 0)
        << "nothing while writing is not allowed";
    port->ClearLog();
    // Taken before writing is allowed, so the comparison further down spans everything the logic
    // sends by itself.
    const TBytes before = sim.Settings();
    Logic().AllowWriting();
    ReadImage();
    ASSERT_EQ(Logic().GetHardwareVariant(), 1);

    std::vector<int> written;
    for (const int command : Commands(Wire())) {
        // The settings-write command 0x1A is collected too, so that a complete upload sent by
        // mistake would show up in the list.
        if (command == 109 || command == 99 || command == 102 || command == 77 || command == 98 ||
            command == 0x1A) {
            written.push_back(command);
        }
    }
    // Sorted because the order of these writes is not what is tested; comparing complete lists
    // still shows that each command went out exactly once.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<int>{77, 98, 99, 102, 109}));
    EXPECT_EQ(sim.ImageByte(kFlagByte) & 0x47, 0);
    EXPECT_EQ(sim.ImageByte(630) & 0x20, 0x20) << "the generation-4 adaptation stays";
    // The stored threshold of 1000 lies below the minimum gas rpm of 1300, so connecting raises it
    // from raw 10 to raw 13.
    EXPECT_EQ(sim.ImageByte(1396), 13);
    // Everything else as it was.
    const TBytes after = sim.Settings();
    for (std::size_t i = 0; i < before.size(); ++i) {
        // The settings block begins at image offset 339, so index 1054 is offset 1393, the flag
        // byte. Offsets that the expected writes touch are left out of the comparison.
        const std::size_t offset = i + 339;
        if (offset != kFlagByte && offset != 1396 && !(offset >= 610 && offset < 630) && offset != 630) {
            EXPECT_EQ(after[i], before[i]) << offset;
        }
    }
    // A second read of the same controller finds the values already corrected and must not send
    // these commands again.
    port->ClearLog();
    ReadImage();
    EXPECT_EQ(FramesOfCommand(109) + FramesOfCommand(99) + FramesOfCommand(102) + FramesOfCommand(98), 0);
}

TEST(KontrolerVark_v7Curve, AMapBecomesApproximableWithFiveDistinctValues) {
    TVark_v7 model(nullptr, "");
    TVVPar_template3DMap& map = model.GetPetrolMap3D();
    // Every cell is marked as filled but holds raw 0, so the cells given a value below are the
    // ones that can add points to the curve.
    TBytes image(V7Sim::kMapImageSize, 0);
    std::fill(image.begin(), image.begin() + 29, 0xFF);
    // Puts the bytes into the map and runs the registry's conversion by hand, as no model cycle
    // runs here. The image is captured by reference, so a byte changed between two calls takes
    // effect at the next one.
    const auto build = [&](std::vector<double>& values, std::vector<double>& positions) {
        for (std::size_t i = 0; i < image.size(); ++i) {
            map.SetByte(static_cast<unsigned>(i), image[i]);
        }
        model.GetRegistry().BeginCycleAll();
        model.GetRegistry().ConvertAll();
        return TKontrolerVark_v7::BuildMapUpdateCurve(map, values, positions);
    };
    // Cells 0 and 1 hold 1.0, cells 2 to 4 hold 2.0, 3.0 and 4.0; an unfilled cell counts not.
    for (const auto& [cell, raw] : {std::pair{0, 10}, {1, 10}, {2, 20}, {3, 30}, {4, 40}}) {
        image[29 + static_cast<std::size_t>(cell)] = static_cast<std::uint8_t>(raw);
    }
    std::vector<double> values;
    std::vector<double> positions;
    // Five cells are filled but hold four distinct values, 1.0 to 4.0, which is one short.
    EXPECT_FALSE(build(values, positions));
    // The curve has one entry for each possible raw byte, so the index is the raw value: entry 10
    // stands for 1.0.
    ASSERT_EQ(values.size(), 256U);
    EXPECT_DOUBLE_EQ(values[10], 1.0);
    // Cells 0 and 1 hold the same value, so their entry gets the mean of their two column
    // positions.
    EXPECT_DOUBLE_EQ(positions[10], (map.GetX(0) + map.GetX(1)) / 2);
    EXPECT_DOUBLE_EQ(values[40], 4.0);
    EXPECT_DOUBLE_EQ(values[11], 0.0);
    // The fifth distinct value uses the largest raw byte, which also checks the last entry of the
    // curve.
    image[29 + 5] = 255;
    EXPECT_TRUE(build(values, positions));
    EXPECT_DOUBLE_EQ(values[255], 25.5);
}

// The raw state of everything the generation-7 section carries.
std::vector<std::uint8_t> SectionV7(const TVark_v2& model) {
    // The order matters: the flag of 815 is pushed last, and the test of the older file replaces
    // exactly that last element.
    std::vector<std::uint8_t> state;
    const auto bytes = [&](int number, unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            state.push_back(RawByte(model, number, i));
        }
    };
    bytes(1230, 43);
    bytes(1220, 257);
    bytes(1221, 257);
    for (const int number : {1320, 1324, 1328, 1330, 1334, 1350, 1351, 1352, 1353, 1355}) {
        bytes(number, 1);
    }
    bytes(1380, 12);
    bytes(1381, 12);
    for (const int number : {1232, 1326, 1333, 1336, 1357, 813, 815}) {
        state.push_back(model.GetHardParam(number)->GetBit(0));
    }
    return state;
}

class OfflineLogicV7
    : public later_generations::OfflineLogicOf<TVark_v7, TKontrolerVark_v7, RealLogicCreatorV7> {
protected:
    RealLogicCreatorV4 creatorV4;
};

TEST_F(OfflineLogicV7, TheSettingsFileSectionComesBackByteForByteAndAShortOneChangesNothing) {
    // The bytes run through next x 7 + 1 modulo 256, so 61, 172, 181 and so on. Neighbours differ,
    // which makes a shifted or swapped field visible where a constant would hide it.
    std::uint8_t next = 0x3D;
    for (const auto& [number, count] : {std::pair{1230, 43U},
                                        {1220, 257U},
                                        {1221, 257U},
                                        {1324, 1U},
                                        {1328, 1U},
                                        {1330, 1U},
                                        {1334, 1U},
                                        {1350, 1U},
                                        {1353, 1U},
                                        {1380, 12U},
                                        {1381, 12U}}) {
        for (unsigned i = 0; i < count; ++i) {
            model.GetHardParam(number)->SetByte(i, next);
            next = static_cast<std::uint8_t>(next * 7 + 1);
        }
    }
    model.GetHardParam(1320)->SetByte(0, 12);
    model.GetHardParam(1355)->SetByte(0, 9);
    for (const int number : {1232, 1326, 1336, 813, 815}) {
        model.GetHardParam(number)->SetBit(0, 1);
    }
    // One cycle lets the model take in the raw bytes before the state is noted and the file is
    // saved.
    model.Process();
    const std::vector<std::uint8_t> saved = SectionV7(model);
    const TBytes file = SavedSettings(Logic());

    // Each load gets a model of its own with default values, so nothing left over from an earlier
    // load can pass for loaded data.
    const auto fresh = [] {
        auto other = std::make_unique<TVark_v7>(nullptr, "");
        other->Initialize(nullptr);
        other->Process();
        return other;
    };
    const auto whole = fresh();
    ASSERT_EQ(LoadInto(LogicOf(*whole), file), TKontrolerVark_v2::kLoaded);
    EXPECT_EQ(SectionV7(*whole), saved);

    // Without the assistant LED's byte, as older files end: loaded, the LED as it was.
    const auto older = fresh();
    // The LED's byte is the last in the file, so one byte less is the one short form that still
    // loads.
    ASSERT_EQ(LoadInto(LogicOf(*older), TBytes(file.begin(), file.end() - 1)), TKontrolerVark_v2::kLoaded);
    std::vector<std::uint8_t> expected = saved;
    expected.back() = older->GetHardParam(815)->GetBit(0);
    EXPECT_EQ(SectionV7(*older), expected);

    // From two missing bytes on the section is incomplete. The cuts fall near its end and far into
    // it, and none may leave a partly loaded model behind.
    for (const std::size_t cut : {std::size_t{2}, std::size_t{300}, std::size_t{599}}) {
        const auto shortened = fresh();
        const std::vector<std::uint8_t> before = SectionV7(*shortened);
        auto& logic = dynamic_cast<TKontrolerVark_v7&>(LogicOf(*shortened));
        EXPECT_EQ(LoadInto(logic, TBytes(file.begin(), file.end() - static_cast<std::ptrdiff_t>(cut))),
                  TKontrolerVark_v2::kUnreadable)
            << cut;
        EXPECT_EQ(SectionV7(*shortened), before) << cut;
        EXPECT_EQ(logic.GetSettingsFileProblemKey(), "90_V2") << cut;
    }
}

// Offline and with nothing under way the model rests: the program's tick may then stop until
// something happens. Each of these keeps it from resting until its steps have taken it.
TEST_F(OfflineLogicV7, TheModelRestsOnlyOnceItsStepsHaveTakenWhatHappened) {
    // The start-up itself leaves work for the first cycles, which has to be done before rest can
    // be expected.
    for (int i = 0; i < 3; ++i) {
        model.Process();
    }
    ASSERT_TRUE(model.IsAtRest());
    const std::vector<std::pair<const char*, std::function<void()>>> happenings = {
        {"a user's change", [this] { Par(117).SetValue(Par(117).GetValue() + 100.0); }},
        {"a request queued",
         [this] {
             model.GetRequest(TOwnRequestV2{0x2A, 0x01})->Enqueue();
         }},
        {"an adaptation switched by the user",
         [this] { dynamic_cast<TAVirtualVarkParamHandler&>(Par(1232)).OnTransferRequested.Fire(); }},
    };
    for (const auto& [what, happen] : happenings) {
        SCOPED_TRACE(what);
        happen();
        // Checked before a step runs: the happening itself must end the rest, or a stopped tick
        // would not start again to deal with it.
        EXPECT_FALSE(model.IsAtRest());
        int steps = 0;
        // The limit of ten steps turns a model that does not come to rest into a failed check
        // instead of an endless loop.
        while (!model.IsAtRest() && steps < 10) {
            model.Process();
            ++steps;
        }
        EXPECT_TRUE(model.IsAtRest()) << "rests again once taken";
    }
}

TEST_F(OfflineLogicV7, FirmwareAndHardwareDecideWhichParametersAreOffered) {
    const struct {
        const char* name;
        std::uint8_t minor, controllerModel;
        bool led, camshaft, wankel, limpHome;
    } cases[] = {{"Firmware74Variant5", 4, 8, false, false, false, false},
                 {"Firmware75Variant1", 5, 2, true, false, false, true},
                 {"Firmware75Variant3", 5, 3, true, true, true, true}};
    // The same model decodes the three images one after another, so what is offered must be worked
    // out anew from each image and not once at the start.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBytes image(kSettingsImageLengthV7, 0);
        image[0] = 7;
        image[1] = c.minor;
        image[9] = c.controllerModel;
        image[21] = c.controllerModel;
        ASSERT_TRUE(model.DecodeSettingsImage(image));
        model.Process();
        EXPECT_EQ(IsOffered(model, 815), c.led);
        // A parameter that is not offered must also have no packet, so there is nothing through
        // which it could be sent.
        EXPECT_EQ(model.GetHardParam(815)->GetPacket() != nullptr, c.led);
        for (const int number : {1333, 1334}) {
            EXPECT_EQ(IsOffered(model, number), c.camshaft) << number;
        }
        EXPECT_EQ(IsOffered(model, 1326), c.wankel);
        for (const int number : {1355, 1356, 1320, 1330}) {
            EXPECT_EQ(IsOffered(model, number), c.limpHome) << number;
        }
        // Where the controller lacks the limp-home functions the range shrinks to nothing, so no
        // value above 0 can be entered.
        EXPECT_EQ(Par(1355).GetMax(), c.limpHome ? 255.0 : 0.0);
        for (const int number : {1220, 1221, 1230, 1232, 1324, 1328, 1336, 1357, 806}) {
            EXPECT_TRUE(IsOffered(model, number)) << number;
        }
    }
}

TEST_F(OfflineLogicV7, ATrimSetByHandFollowsTheReverseSwitch) {
    for (const bool reverse : {false, true}) {
        SCOPED_TRACE(reverse);
        model.GetHardParam(1336)->SetBit(0, reverse ? 1 : 0);
        model.GetHardParam(654)->SetByte(0, 96);
        model.Process();
        // The scale has its zero at raw 128, as 128 x 0.7812 = 99.9936. Raw 160 is therefore about
        // +25, which takes the 96 of parameter 654 up to 120, or down to 72 when reversed.
        Par(653).SetValue(-99.9936 + 160 * 0.7812);
        model.Process();
        ASSERT_EQ(RawByte(model, 653), 160);
        EXPECT_EQ(RawByte(model, 665), reverse ? 72 : 120); // 96 x (256 - 160) / 128 or 160 x 96 / 128
    }
}

TEST_F(OfflineLogicV7, TheOperatingPointFindsItsPetrolMapCellWithinTheMap) {
    // The second and third points lie at or beyond the ends of the axes and must land in the
    // border cells, since the result is used as a cell index.
    const struct {
        double rpm, pressure;
        int column, row; // a column beyond the map: its last one
    } cases[] = {{2750, 0.5, 8, 4}, {9000, 9.9, 99, 11}, {100, 0.0, 0, 0}};
    const int lastColumn = model.GetPetrolMap3D().GetColumnCount() - 1;
    for (const auto& c : cases) {
        Par(1030).SetValue(c.rpm);
        Par(1051).SetValue(c.pressure);
        // -1 is no valid cell, so a call that left its outputs untouched would fail the checks.
        int column = -1;
        int row = -1;
        Logic().GetPetrolMapCell(column, row);
        EXPECT_EQ(row, c.row) << c.rpm;
        EXPECT_EQ(column, std::min(c.column, lastColumn)) << c.pressure;
    }
}

// The general petrol injection time and the UVO II deviation are worked out at the end of every
// cycle, but only while something they are read from may have moved.
class CountingLogicV7 : public TKontrolerVark_v7 {
public:
    // Counts the call and then runs the real calculation, so the tests see true values as well as
    // the number of runs.
    void UpdateGeneralPetrolInjectionTime() override {
        ++runs;
        TKontrolerVark_v7::UpdateGeneralPetrolInjectionTime();
    }
    // Static because the model creates the logic itself through the creator. The count is
    // therefore shared by all instances and tests, and has to be reset before each stretch that is
    // measured.
    static inline int runs = 0;
};

class CountingLogicCreatorV7 {
public:
    CountingLogicCreatorV7() {
        SetKontrolerVark_v7Creator([] { return std::unique_ptr<TAKontrolerVark_v2>(new CountingLogicV7()); });
    }
    // Removes the counting logic again, so that tests run later in the same process do not create
    // it. Copying is ruled out because a copy's destructor would uninstall it too early.
    ~CountingLogicCreatorV7() { SetKontrolerVark_v7Creator({}); }
    CountingLogicCreatorV7(const CountingLogicCreatorV7&) = delete;
    CountingLogicCreatorV7& operator=(const CountingLogicCreatorV7&) = delete;
};

class DerivedValuesV7
    : public later_generations::OfflineLogicOf<TVark_v7, TKontrolerVark_v7, CountingLogicCreatorV7> {
protected:
    void SetUp() override {
        // The base sets up the model that the following lines write to, so it has to run first.
        OfflineLogicOf::SetUp();
        // An operating point on a petrol map cell that alone holds a learned value, with gas on.
        Par(1030).SetValue(2750);
        Par(1051).SetValue(0.5);
        Par(1310).SetValue(1);
        Logic().GetPetrolMapCell(column, row);
        TVVPar_template3DMap& map = model.GetPetrolMap3D();
        // Cells are numbered row by row, and the mark of a cell is bit cell % 8 of byte cell / 8:
        // cell 84 is bit 4 of byte 10, 0x10.
        const auto cell = static_cast<unsigned>(column + row * map.GetColumnCount());
        TVirtualVarkHardParameter& image = *model.GetHardParam(1220);
        image.SetByte(cell / 8, static_cast<std::uint8_t>(1U << (cell % 8)));
        // 4 ms learned, 8 ms injected: a deviation of 100 % that the parameter holds as it is.
        image.SetByte(TVVPar_template3DMap::kMarkBytes + cell, 40);
        model.GetHardParam(1001)->SetByte(0, 80);
        Settle();
    }
    void Settle() {
        // Several cycles, because a derived value may itself be the input of another and needs a
        // further cycle to come to rest.
        for (int tick = 0; tick < 3; ++tick) {
            model.Process();
        }
    }
    int column = 0;
    int row = 0;
    RealLogicCreatorV4 creatorV4;
};

TEST_F(DerivedValuesV7, AreLeftAloneWhileNothingMovesAndFollowTheFirstInputThatDoes) {
    ASSERT_EQ(Par(1310).GetValue(), 1.0);
    ASSERT_EQ(Par(808).GetValue(), 1.0) << "the operating point's cell holds a value";
    const double deviation = Par(807).GetValue();
    // Reset after the set-up, whose cycles have already run the calculation.
    CountingLogicV7::runs = 0;
    for (int tick = 0; tick < 50; ++tick) {
        model.Process();
    }
    EXPECT_EQ(CountingLogicV7::runs, 0);
    EXPECT_EQ(Par(807).GetValue(), deviation);

    // Raw 60 is 6 ms against 4 ms learned, so the deviation falls from 100 % to 50 %. A single
    // cycle must be enough to carry it through.
    model.GetHardParam(1001)->SetByte(0, 60);
    model.Process();
    EXPECT_GE(CountingLogicV7::runs, 1);
    EXPECT_EQ(Par(1010).GetValue(), Par(1001).GetValue());
    EXPECT_NE(Par(807).GetValue(), deviation);
    EXPECT_EQ(Par(808).GetValue(), 1.0);
}

// The parameter keeps the deviation in whole percent within ±100: a deviation it cannot hold as
// it is must not be set again on every cycle.
TEST_F(DerivedValuesV7, ADeviationTheParameterRoundsIsSetOnceAndNotOnEveryCycle) {
    // Against 4 ms learned, raw 45 is 4.5 ms or 12.5 %, and raw 90 is 9 ms or 125 %: one value has
    // to be rounded, the other limited.
    for (const int injected : {45, 90}) {
        SCOPED_TRACE(injected);
        model.GetHardParam(1001)->SetByte(0, static_cast<std::uint8_t>(injected));
        Settle();
        const double held = Par(807).GetValue();
        // 12.5 % held as a whole percent; 125 % held as the limit.
        EXPECT_EQ(held, std::trunc(held));
        // The tolerance of 0.5 accepts 12 as well as 13; what matters is that the value is whole
        // and stays put.
        EXPECT_NEAR(held, injected == 45 ? 12.5 : 100.0, 0.5);
        CountingLogicV7::runs = 0;
        for (int tick = 0; tick < 20; ++tick) {
            model.Process();
            // Comparing the exact deviation with the rounded one would find a difference in each
            // cycle and set the parameter again, which would show here as a change.
            EXPECT_FALSE(Par(807).IsChanged()) << "tick " << tick;
        }
        EXPECT_EQ(CountingLogicV7::runs, 0);
        EXPECT_EQ(Par(807).GetValue(), held);
    }
}

// The map's cells and axes are no parameter value of their own, yet the deviation is read from them.
TEST_F(DerivedValuesV7, FollowTheMapWhenItsCellsAreClearedOrItsAxesMove) {
    const struct {
        const char* name;
        void (*change)(TVVPar_template3DMap&);
    } cases[] = {{"CellsCleared", [](TVVPar_template3DMap& map) { map.ClearCells(); }},
                 {"AxesMoved",
                  [](TVVPar_template3DMap& map) { map.SetXStart(map.GetXStart() + 3 * map.GetXStep()); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TVVPar_template3DMap& map = model.GetPetrolMap3D();
        const double start = map.GetXStart();
        // Has the map read its image again, which brings back the cells that the preceding case
        // cleared.
        map.MarkImageChanged();
        Settle();
        ASSERT_EQ(Par(808).GetValue(), 1.0);
        ASSERT_NE(Par(807).GetValue(), 0.0);

        c.change(map);
        model.Process();
        // In both cases the operating point no longer meets a filled cell: the cells are empty, or
        // the axis has moved by three columns under it. The deviation then falls to 0 instead of
        // keeping its old value.
        EXPECT_EQ(Par(808).GetValue(), 0.0);
        EXPECT_EQ(Par(807).GetValue(), 0.0);
        // Puts the axis back, as both cases work on the same model.
        map.SetXStart(start);
    }
}

// The turbo flag the logic compares with starts as the model's own, so a file loaded before the
// first step clears the maps only when it changes the flag.
TEST(TurboFlagV7, TheCachedFlagStartsFromTheModelsOwnWhenTheLogicAttaches) {
    for (const double turbo : {0.0, 1.0}) {
        SCOPED_TRACE(turbo);
        RealLogicCreatorV4 creatorV4;
        RealLogicCreatorV7 creatorV7;
        TVark_v7 model{nullptr, ""};
        // Set before Initialize, because the logic takes over the model's flag when it attaches. A
        // fixed starting value would pass for one of the two flags and fail for the other.
        ScalarOf(model, 173).SetValue(turbo);
        model.Initialize(nullptr);
        EXPECT_EQ(dynamic_cast<TKontrolerVark_v7&>(*model.GetControllerLogic()).GetCachedTurboFlag(), turbo);
    }
}

// Loading a settings file: the blocking waits need a clock that moves while they wait.
class LoadingV7 : public V7On<WalkingClock> {
protected:
    void SetUp() override {
        V7On::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        Logic().AllowWriting();
        // Attached after the connection is set up, so the counts hold just the uploads that a test
        // starts.
        done.Attach(Logic().OnSettingsUploaded);
        failed.Attach(Logic().OnSettingsUploadFailed);
    }
    // A file of the same hardware whose turbo flag is set.
    TBytes TurboFile() {
        TVark_v7 source(nullptr, "");
        source.Initialize(nullptr);
        (void)source.DecodeSettingsImage(sim.Image());
        source.GetHardParam(173)->SetBit(0, 1);
        source.Process();
        return SavedSettings(LogicOf(source));
    }
    // A file of the same hardware with the given turbo flag whose learned maps are FilledMap(raw).
    TBytes FileWithMaps(bool turbo, std::uint8_t raw) {
        TVark_v7 source(nullptr, "");
        source.Initialize(nullptr);
        (void)source.DecodeSettingsImage(sim.Image());
        source.GetHardParam(173)->SetBit(0, turbo ? 1 : 0);
        const TBytes map = FilledMap(raw);
        // The maps are laid in after decoding and before the cycle that converts them, so the
        // saved file holds exactly these bytes for petrol and gas.
        for (const int number : {1220, 1221}) {
            for (unsigned i = 0; i < map.size(); ++i) {
                source.GetHardParam(number)->SetByte(i, map[i]);
            }
        }
        source.Process();
        return SavedSettings(LogicOf(source));
    }
    EventCount done;
    EventCount failed;
};

TEST_F(LoadingV7, TheUploadIsDoneOnlyOnceTheMapsAreWrittenToo) {
    const TBytes file = SavedSettings(Logic());
    port->ClearLog();
    ASSERT_EQ(LoadInto(Logic(), file), TKontrolerVark_v2::kLoaded);
    EXPECT_TRUE(Logic().IsSettingsUploadPending());
    const int step = LogicV7().GetPollStep();
    // Called directly, without waiting for the interval, so the unchanged step shows that the
    // pending upload is what holds the polling back.
    LogicV7().PollAdaptationData();
    EXPECT_EQ(LogicV7().GetPollStep(), step) << "no polling while the upload is pending";
    RunUntilIdle();
    EXPECT_EQ(done.count, 1);
    EXPECT_EQ(failed.count, 0);
    EXPECT_FALSE(Logic().IsSettingsUploadPending());
    EXPECT_TRUE(LogicV7().GetUploadFailures().empty());
    const std::vector<int> commands = Commands(Wire());
    // Comparing last occurrences shows that a whole stage has ended: the last settings block goes
    // out before the last 92, the gas map write, and that before the last 91.
    EXPECT_LT(LastIndexOf(commands, 0x1A), LastIndexOf(commands, 92));
    EXPECT_LT(LastIndexOf(commands, 92), LastIndexOf(commands, 91));
}

TEST_F(LoadingV7, AFailedMapWriteEndsTheUploadAsFailed) {
    const TBytes file = SavedSettings(Logic());
    // The simulator carries out the request and only its answer is spoilt. Adding 1 to the last
    // byte changes it even at 255, where it wraps to 0, so the sum is wrong in every case.
    port->SetResponder([inner = sim.Responder()](const TBytes& request) -> std::optional<TBytes> {
        std::optional<TBytes> answer = inner(request);
        if (answer && request.size() > 1 && request[1] == 92) {
            answer->back() = static_cast<std::uint8_t>(answer->back() + 1); // a wrong sum
        }
        return answer;
    });
    ASSERT_EQ(LoadInto(Logic(), file), TKontrolerVark_v2::kLoaded);
    RunUntilIdle();
    EXPECT_EQ(done.count, 0) << "never shown as done";
    EXPECT_EQ(failed.count, 1);
    EXPECT_FALSE(Logic().IsSettingsUploadPending());
    // The controller answers the rest: the link stays up and the other parts went out.
    EXPECT_EQ(LogicV7().GetUploadFailures(), (std::vector<std::string>{"gas 3-D map write"}));
    EXPECT_TRUE(model->IsConnected());
    EXPECT_FALSE(Logic().AreSettingsNotRead()) << "what the controller holds was read back";
    // Polling waits only for a pending upload, which has ended.
    EXPECT_FALSE(Logic().IsSettingsUploadPending());
}

TEST_F(LoadingV7, AFilesTurboChangeClearsTheMapsOnlyWhenTheWholeFileLoads) {
    const TBytes file = TurboFile();
    Logic().AllowVariantMismatchOnce();
    port->ClearLog();
    // Two bytes short is the smallest cut that makes the file unreadable, as one missing byte
    // still loads. The turbo flag it carries must then have no effect on the maps.
    EXPECT_EQ(LoadInto(Logic(), TBytes(file.begin(), file.end() - 2)), TKontrolerVark_v2::kUnreadable);
    RunUntilIdle();
    EXPECT_EQ(FramesOfCommand(0x2A), 0);
    EXPECT_EQ(FramesOfCommand(0x1A), 0);

    // The permission is given anew before the second load, since the first attempt came in
    // between.
    Logic().AllowVariantMismatchOnce();
    ASSERT_EQ(LoadInto(Logic(), file), TKontrolerVark_v2::kLoaded);
    RunUntilIdle();
    EXPECT_EQ(FramesOfCommand(0x2A), 4) << "two with the factory settings, two for the turbo change";
    const std::vector<int> commands = Commands(Wire());
    EXPECT_LT(LastIndexOf(commands, 0x2A), LastIndexOf(commands, 0x1A)) << "cleared before the upload";
    EXPECT_EQ(done.count, 1);
}

TEST_F(LoadingV7, AFilesTurboChangeLeavesTheProgramHoldingTheFilesMaps) {
    sim.SetMap3D(V7Sim::kPetrol, FilledMap(50));
    sim.SetMap3D(V7Sim::kGas, FilledMap(50));
    // The file takes the opposite of the current turbo flag, so loading it is sure to count as a
    // change. Its maps hold 80 where the controller holds 50, which shows whose maps remain.
    const TBytes file = FileWithMaps(Par(173).GetValue() == 0.0, 80);
    Logic().AllowVariantMismatchOnce();
    ASSERT_EQ(LoadInto(Logic(), file), TKontrolerVark_v2::kLoaded);
    RunUntilIdle();
    ASSERT_EQ(done.count, 1);
    // The clear caused by the turbo change must come before the map writes; the other way round
    // the controller would end up with empty maps.
    ASSERT_EQ(sim.Map3D(V7Sim::kPetrol), FilledMap(80));
    ASSERT_EQ(sim.Map3D(V7Sim::kGas), FilledMap(80));
    // Some live frames later the images still carry every mark, as a saved file would.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(model->RequestLiveData());
        RunUntilIdle();
    }
    for (const int number : {1220, 1221}) {
        SCOPED_TRACE(number);
        const TVVPar_template3DMap& map = number == 1220 ? V7().GetPetrolMap3D() : V7().GetGasMap3D();
        int filled = 0;
        for (int i = 0; i < map.GetCellCount(); ++i) {
            // Checks the converted cells, while the loop below checks the raw marks: a late clear
            // could empty one and leave the other intact.
            filled += map.IsCellFilled(static_cast<unsigned>(i)) ? 1 : 0;
        }
        EXPECT_EQ(filled, map.GetCellCount());
        const TVirtualVarkHardParameter* image = model->GetHardParam(number);
        for (unsigned b = 0; b < 29; ++b) {
            EXPECT_EQ(image->GetByte(b), 0xFF) << "mark byte " << b;
        }
    }
}

} // namespace
