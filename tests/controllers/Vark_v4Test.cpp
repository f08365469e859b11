// The generation-4 model: its parameters and write requests, the settings image and live
// block it decodes, the OBD correction-map frame, the adapter's identity answer, and all of
// it against a simulated generation-4 controller.

#include "KontrolerVark_v2TestRig.h"
#include "PacketOutcomes.h"
#include "ParamNumbers.h"
#include "ParamTableV4.h"
#include "RealLogicCreatorV3.h"
#include "RealLogicCreatorV4.h"
#include "SimulatedVarkV2.h"
#include "THardwareIdentityRecord.h"
#include "TKontrolerVark_v4.h"
#include "TOrganised1WireTransmission.h"
#include "TSerializacjaDanych.h"
#include "TVVAdapterOBDPacket.h"
#include "TVVAdapterOBDPacketPobierzUsterki.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v3.h"
#include "TVark_v4.h"
#include "TVirtVarkParamBucket.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkParamWithString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Probes the numbers 0 to 4999 one by one and keeps those for which the model has a parameter
// object. A parameter numbered 5000 or above would go unseen, so the bound has to rise if one is
// ever added there.
std::set<int> RegisteredNumbers(TVark_v2& model) {
    std::set<int> numbers;
    for (int number = 0; number < 5000; ++number) {
        if (model.GetParamObject(number) != nullptr) {
            numbers.insert(number);
        }
    }
    return numbers;
}

// Returns only the texts; the option values are fetched because GetOptions fills both lists. The
// number must belong to a registered parameter, since the pointer is dereferenced unchecked, and a
// parameter without option texts makes the reference cast throw std::bad_cast.
std::vector<std::string> OptionTexts(const TVark_v2& model, int number) {
    std::vector<double> values;
    std::vector<std::string> texts;
    dynamic_cast<TVirtualVarkParamWithString&>(*model.GetParamObject(number)).GetOptions(values, texts);
    return texts;
}

// Reads the stored byte beneath the parameter's converter, so that a test can compare exactly what
// the controller sent without scaling or rounding. The number must exist in the model.
std::uint8_t RawByte(const TVark_v2& model, int number, unsigned index = 0) {
    return model.GetHardParam(number)->GetByte(index);
}

// The set difference shows only what was added. A number that generation 4 lost from generation 3
// would not appear in it, which is why the total is compared as well: the old count plus 50.
TEST(Vark_v4Model, AddsExactlyItsFiftyParametersToThoseOfGenerationThree) {
    TVark_v3 v3(nullptr, "");
    TVark_v4 v4(nullptr, "");
    const std::set<int> before = RegisteredNumbers(v3);
    const std::set<int> after = RegisteredNumbers(v4);
    std::set<int> added;
    for (const int number : after) {
        if (before.count(number) == 0) {
            added.insert(number);
        }
    }
    // These are 42 numbers; the eight injector bank flags inserted below bring the set to 50.
    // Checking the size of the expected set first catches a number listed twice, which a set would
    // silently merge.
    std::set<int> expected = {650, 651, 653, 654, 655, 660, 661, 665, 666, 680, 681,  682,  683,  684,
                              700, 701, 702, 705, 706, 710, 715, 719, 720, 721, 723,  725,  740,  741,
                              742, 745, 746, 747, 750, 751, 800, 801, 803, 804, 2100, 2110, 2111, 2112};
    for (int number = Par_Wtrysk_WtryskiwaczeGazoweBank1; number <= Par_Wtrysk_WtryskiwaczeGazoweBank8;
         ++number) {
        expected.insert(number);
    }
    EXPECT_EQ(expected.size(), 50U);
    EXPECT_EQ(added, expected);
    EXPECT_EQ(after.size(), before.size() + 50);
    v4.Process();
    EXPECT_DOUBLE_EQ(ScalarOf(v4, 1).GetValue(), 4.0);
    EXPECT_DOUBLE_EQ(ScalarOf(v4, 2100).GetValue(), 0.0);
    EXPECT_EQ(OptionTexts(v4, 2100), std::vector<std::string>{"VARK-OBD Adapter"});
}

// Whole lists are compared, so the new names must stand behind the inherited ones and in this
// order. A name slipped in between would shift the position of every later option.
TEST(Vark_v4Model, OffersTheNewGasLevelSensorsAndInjectorTypeAfterTheInheritedOnes) {
    TVark_v3 v3(nullptr, "");
    TVark_v4 v4(nullptr, "");
    std::vector<std::string> sensors = OptionTexts(v3, 160);
    for (const char* name : {"WPG1", "WPG2", "WPG4", "WPGH 1", "WPGH 2", "WPG 20K"}) {
        sensors.emplace_back(name);
    }
    EXPECT_EQ(OptionTexts(v4, 160), sensors);
    std::vector<std::string> injectors = OptionTexts(v3, 112);
    injectors.emplace_back("Lovato JLP 4");
    EXPECT_EQ(OptionTexts(v4, 112), injectors);
}

// Commands 70 to 83 each have a write request except 82, which must give null. The loop also
// checks that a request found under a number really carries that number as its command byte.
TEST(Vark_v4Model, RequestsHaveTheirCommandsAndTheSettingsWriteCarriesTheWholeSettingsSection) {
    TVark_v4 v4(nullptr, "");
    for (const std::uint8_t command : {70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 83}) {
        ASSERT_NE(v4.GetWriteRequestV4(command), nullptr) << int{command};
        EXPECT_EQ(v4.GetWriteRequestV4(command)->GetCommandByte(), command);
    }
    EXPECT_EQ(v4.GetWriteRequestV4(82), nullptr);
    EXPECT_FALSE(v4.GetWriteRequestV4(79)->GetParamCheckFlag());
    EXPECT_TRUE(v4.GetWriteRequestV4(76)->GetParamCheckFlag());
    // The 1007 settings bytes are the image from offset 339 to its end: 1346 - 339 = 1007. The
    // other 2 bytes of the count are not settings data.
    EXPECT_EQ(v4.GetAllSettingsWritePacket()->GetByteCount(), 2 + 1007);
    EXPECT_EQ(v4.GetSettingsReadPacket()->GetAnswerPayloadLength(), 1346);
    EXPECT_EQ(v4.GetFactorySettingsPacket()->GetAnswerPayloadLength(), 1346);
    EXPECT_EQ(v4.GetCalibrationAbortPacket()->GetAnswerPayloadLength(), 1346);
    EXPECT_EQ(v4.GetLiveDataPacket()->GetAnswerPayloadLength(), 81);
    EXPECT_EQ(v4.GetQueuedLiveDataPacket()->GetAnswerPayloadLength(), 81);
    EXPECT_EQ(v4.GetIdentityPacket()->GetAdapterCommand(), 0x7D);
    EXPECT_EQ(v4.GetSessionOpenPacket()->GetAdapterCommand(), 0x40);
    // Opening and closing the session are told apart by this flag, not by a different command; the
    // adapter log in the one-wire tests relies on the same distinction.
    EXPECT_TRUE(v4.GetSessionOpenPacket()->GetAdapterFlag());
    EXPECT_FALSE(v4.GetSessionClosePacket()->GetAdapterFlag());
    EXPECT_EQ(v4.GetFirmwareUpdatePacket()->GetByteCount(), 10 + 5);
}

// Offline: decoding by hand.
class OfflineV4 : public testing::Test {
protected:
    // An image of the full generation-4 length with every byte zero, so that each test sets only
    // the bytes it is about and anything else that turns up comes from the decoder.
    TBytes Image() const {
        TBytes image(kSettingsImageLengthV4, 0);
        image[347] = 0; // a known sensor code
        return image;
    }
    // Byte 69 holds the OBD state: the tests use 0x01 for active and 0x00 for inactive. All other
    // readings start at zero.
    TBytes Live(std::uint8_t obdState) const {
        TBytes live(kLiveBlockLengthV4, 0);
        live[69] = obdState;
        return live;
    }
    TVark_v4 model{nullptr, ""};
};

TEST_F(OfflineV4, TheImageFillsTheSwitchesBankFlagsAndTwoByteDuration) {
    TBytes image = Image();
    // 0x70 sets bits 4, 5 and 6, the three switches expected on below. The lower four bits stay
    // clear, so the older switches that share this byte must read 0; a shifted bit mapping would
    // show in one group or the other.
    image[630] = 0x70;
    // 0x81 has bits 0 and 7 set, which stand for injectors 1 and 8, one bit per injector from the
    // lowest up.
    image[1343] = 0x81;
    // The duration is stored low byte first in units of 10: 0x7B + 0 x 256 = 123, hence 1230 in
    // parameter 721. Read the other way round it would be 31488 units.
    image[1344] = 0x7B;
    image[1345] = 0x00;
    // The sensor is stored as a code, not as its option value: code 43 must come out as value 8 of
    // parameter 160.
    image[347] = 43;
    ASSERT_TRUE(model.DecodeSettingsImage(image));
    model.Process();
    for (const int on : {725, 720, 715}) {
        EXPECT_DOUBLE_EQ(ScalarOf(model, on).GetValue(), 1.0) << on;
    }
    for (const int off : {170, 221, 220}) {
        EXPECT_DOUBLE_EQ(ScalarOf(model, off).GetValue(), 0.0) << off;
    }
    // The heater switch has its codes only from a controller logic.
    EXPECT_EQ(model.GetHardParam(224)->GetBit(0), 0);
    // 1 means bank 1: injectors 1 and 8 on bank 1, the rest on bank 2.
    for (int number = Par_Wtrysk_WtryskiwaczeGazoweBank1; number <= Par_Wtrysk_WtryskiwaczeGazoweBank8;
         ++number) {
        EXPECT_DOUBLE_EQ(ScalarOf(model, number).GetValue(), number == 2011 || number == 2018 ? 1.0 : 0.0);
    }
    EXPECT_DOUBLE_EQ(ScalarOf(model, 721).GetValue(), 1230.0);
    EXPECT_DOUBLE_EQ(ScalarOf(model, 160).GetValue(), 8.0);
}

// A good image is decoded first, so that there are values to lose. The second one is cut to 1021
// bytes, and the refusal must come before anything is taken over, even from byte 0, which the cut
// leaves in place.
TEST_F(OfflineV4, AnImageOfTheGenerationTwoLengthChangesNothing) {
    TBytes image = Image();
    image[1344] = 20;
    ASSERT_TRUE(model.DecodeSettingsImage(image));
    model.Process();
    TBytes shortImage = Image();
    shortImage[0] = 9;
    shortImage[1344] = 50;
    shortImage.resize(1021);
    EXPECT_FALSE(model.DecodeSettingsImage(shortImage));
    model.Process();
    // Still the 20 x 10 of the first image; the 50 written to byte 1344 of the second was dropped
    // by the resize.
    EXPECT_DOUBLE_EQ(ScalarOf(model, 721).GetValue(), 200.0);
    EXPECT_NE(ScalarOf(model, 41).GetValue(), 9.0);
}

// The resultant correction of a bank is the product of its two raw trims divided by 128, so a raw
// trim of 128 changes nothing. Bank 1 gives an ordinary result, bank 2 one that must be limited.
TEST_F(OfflineV4, ActiveObdGivesTheCarsValuesAndASaturatedResultantCorrection) {
    TBytes live = Live(0x01);
    live[70] = 0x83; // MIL on, three codes
    live[71] = 0x90;
    live[72] = 0xA0;
    live[73] = 0xFF; // both bank-2 trims far up: the product does not fit and stays at the top
    live[74] = 0xFF;
    // The engine speed comes low byte first in quarters of a revolution per minute: 0x0D x 256 +
    // 0x10 = 3344.
    live[75] = 0x10;
    live[76] = 0x0D; // 3344 / 4 = 836 rpm
    model.DecodeLiveData(live);
    model.Process();
    EXPECT_DOUBLE_EQ(ScalarOf(model, 650).GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(ScalarOf(model, 651).GetValue(), 3.0);
    EXPECT_EQ(RawByte(model, 665), 180); // 144 x 160 / 128
    // 255 x 255 / 128 is about 508, far above a byte. Without the limit the value would wrap round
    // and show a plausible but wrong correction.
    EXPECT_EQ(RawByte(model, 666), 255);
    EXPECT_DOUBLE_EQ(ScalarOf(model, 655).GetValue(), 836.0);
    EXPECT_DOUBLE_EQ(ScalarOf(model, 680).GetValue(), 1.0);
}

// An active block comes first so that there is something of the car to forget. The inactive one
// then carries other non-zero values in the same bytes; neither they nor the old ones may show,
// except for the MIL status.
TEST_F(OfflineV4, InactiveObdShowsNothingOfTheCarButKeepsTheMilStatus) {
    TBytes active = Live(0x01);
    active[70] = 0x82;
    active[71] = 0x90;
    active[75] = 0x40;
    model.DecodeLiveData(active);
    model.Process();
    TBytes inactive = Live(0x00);
    // Five codes and no MIL bit. If this byte were decoded, 650 would fall to 0 and 651 would rise
    // to 5; instead the MIL keeps its earlier 1 and the code count goes to 0.
    inactive[70] = 0x05;
    inactive[71] = 0x10;
    inactive[75] = 0x99;
    inactive[77] = 0x90;
    model.DecodeLiveData(inactive);
    model.Process();
    EXPECT_DOUBLE_EQ(ScalarOf(model, 650).GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(ScalarOf(model, 651).GetValue(), 0.0);
    for (const int trim : {653, 654, 660, 661, 665, 666}) {
        // Zero is the neutral trim, not raw byte 0: the scale is -99.9936 + raw x 0.7812, which
        // gives 0 at raw 128. Raw 0 would read as about -100.
        EXPECT_NEAR(ScalarOf(model, trim).GetValue(), 0.0, 1e-9) << trim;
    }
    EXPECT_DOUBLE_EQ(ScalarOf(model, 655).GetValue(), 0.0);
    // The controller's own trims count either way.
    EXPECT_EQ(RawByte(model, 800), 0x90);
}

// The cut to 68 bytes removes the OBD state at byte 69 but leaves bytes 38 and 39, so a decoder
// that took what it could from a short block would have something to show. The block must be
// ignored as a whole.
TEST_F(OfflineV4, ALiveBlockOfTheGenerationTwoLengthChangesNothing) {
    TBytes live = Live(0x01);
    live[38] = 25;
    live[39] = 50;
    live.resize(68);
    model.DecodeLiveData(live);
    model.Process();
    EXPECT_DOUBLE_EQ(ScalarOf(model, 680).GetValue(), 0.0);
    EXPECT_DOUBLE_EQ(ScalarOf(model, 1030).GetValue(), 0.0);
}

// Builds a map frame: the axis bytes (lowest, highest and step for rpm, then the same for
// pressure) and after them the cells, counting up from the first value and wrapping past 255. A
// different first value makes cells from one frame recognisable among those of another.
TBytes MapFrame(std::initializer_list<std::uint8_t> axes, std::size_t cells, std::uint8_t first = 1) {
    TBytes frame(axes);
    for (std::size_t i = 0; i < cells; ++i) {
        frame.push_back(static_cast<std::uint8_t>(first + i));
    }
    return frame;
}

// Each axis has (highest - lowest) / step + 1 points: (40 - 10) / 10 + 1 = 4 for rpm and (100 -
// 20) / 20 + 1 = 5 for pressure. That is 20 cells a bank, bank 1 first, so cells 1 to 20 belong to
// 750 and 21 to 40 to 751. The rpm bytes count in hundreds.
TEST_F(OfflineV4, ACorrectionMapFrameSetsTheAxesAndBothBanks) {
    ASSERT_TRUE(model.DecodeObdCorrectionMap(MapFrame({10, 40, 10, 20, 100, 20}, 40)));
    model.Process();
    EXPECT_DOUBLE_EQ(ScalarOf(model, 740).GetValue(), 1000.0);
    EXPECT_DOUBLE_EQ(ScalarOf(model, 741).GetValue(), 4000.0);
    EXPECT_DOUBLE_EQ(ScalarOf(model, 747).GetValue(), 20.0);
    EXPECT_EQ(model.GetHardParam(750)->GetByteCount(), 20U);
    EXPECT_EQ(RawByte(model, 750, 0), 1);
    EXPECT_EQ(RawByte(model, 750, 19), 20);
    EXPECT_EQ(RawByte(model, 751, 0), 21);
    EXPECT_EQ(RawByte(model, 751, 19), 40);
    // Equal lowest and highest values give one point on that axis.
    ASSERT_TRUE(model.DecodeObdCorrectionMap(MapFrame({30, 30, 5, 20, 100, 20}, 10)));
    EXPECT_EQ(model.GetHardParam(751)->GetByteCount(), 5U);
}

// One good frame sets a known state and every bad frame is then tried on the same model, so a
// trace left by any of them fails that case or a later one.
TEST_F(OfflineV4, ABadCorrectionMapFrameIsRejectedWhole) {
    ASSERT_TRUE(model.DecodeObdCorrectionMap(MapFrame({10, 40, 10, 20, 100, 20}, 40)));
    // Each frame breaks one rule. The last one has a length that fits its own axes, 256 rpm points
    // x 5 pressure points x 2 banks = 2560 cells, so only the limit on a bank's size can refuse
    // it. Cells starting at 90 would be noticed against the good frame's 1.
    const struct {
        const char* name;
        TBytes frame;
    } cases[] = {
        {"zero rpm step", MapFrame({10, 40, 0, 20, 100, 20}, 40, 90)},
        {"zero pressure step", MapFrame({10, 40, 10, 20, 100, 0}, 40, 90)},
        {"reversed rpm range", MapFrame({40, 10, 10, 20, 100, 20}, 40, 90)},
        {"reversed pressure range", MapFrame({10, 40, 10, 100, 20, 20}, 40, 90)},
        {"one byte short", MapFrame({10, 40, 10, 20, 100, 20}, 39, 90)},
        {"axes only", MapFrame({11, 40, 10, 20, 100}, 0)},
        {"more cells than a bank holds", MapFrame({0, 255, 1, 20, 100, 20}, 2 * 256 * 5, 90)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(model.DecodeObdCorrectionMap(c.frame));
        EXPECT_EQ(RawByte(model, 740), 10);
        EXPECT_EQ(RawByte(model, 742), 10);
        EXPECT_EQ(RawByte(model, 747), 20);
        EXPECT_EQ(model.GetHardParam(750)->GetByteCount(), 20U);
        EXPECT_EQ(RawByte(model, 750, 0), 1);
    }
}

// Connected to a simulated generation-4 controller, the image read and the connection
// recorded.
class ConnectedV4 : public ConnectedAndRecorded<TVark_v4, 4> {
protected:
    // Not used by name in the tests. It is built together with the fixture and therefore exists
    // before SetUp runs.
    RealLogicCreatorV4 creatorV4;
    // Casts to a reference on purpose: a model of the wrong type throws std::bad_cast and fails
    // the test instead of handing on a null pointer.
    [[nodiscard]] TVark_v4& V4() const { return dynamic_cast<TVark_v4&>(*model); }
    [[nodiscard]] TKontrolerVark_v4& LogicV4() const {
        return dynamic_cast<TKontrolerVark_v4&>(*model->GetControllerLogic());
    }
};

TEST_F(ConnectedV4, TheImageAndLiveBlockOfTheControllerAreRead) {
    EXPECT_DOUBLE_EQ(Par(1).GetValue(), 4.0);
    EXPECT_DOUBLE_EQ(Par(41).GetValue(), 4.0);
    EXPECT_DOUBLE_EQ(Par(721).GetValue(), 1000.0);
    EXPECT_DOUBLE_EQ(Par(2012).GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(Par(2015).GetValue(), 0.0);
    // Fills live bytes 68 to 72: 77 for parameter 719, OBD active, two codes without the MIL, and
    // the bank-1 trims 144 and 160, whose resultant is 144 x 160 / 128 = 180.
    sim.SetLiveBytes(68, {77, 0x01, 0x02, 0x90, 0xA0});
    ASSERT_TRUE(model->RequestLiveData());
    // The request has to be sent and answered by the simulator before the parameters can be
    // checked.
    RunUntilIdle();
    EXPECT_DOUBLE_EQ(Par(719).GetValue(), 77.0);
    EXPECT_DOUBLE_EQ(Par(651).GetValue(), 2.0);
    EXPECT_EQ(RawByte(*model, 665), 180);
}

struct TWriteCase {
    const char* name;
    // Parameter numbers with the values to set, in the units the user sees. Several entries in one
    // case must end up in one and the same request.
    std::vector<std::pair<int, double>> values;
    TBytes frame; // without the sum
};

class ConnectedV4Writes : public ConnectedV4, public testing::WithParamInterface<TWriteCase> {};

// The frames hold 0xF0, the command and the raw data. A threshold of 1.2 goes out as 12 tenths and
// a duration of 1230 as 123, low byte first. The bank case changes four flags yet sends one byte
// for all eight injectors: 0x81, where bit 0 is injector 1, left as it was.
TEST_P(ConnectedV4Writes, AChangedSettingGoesOutAsItsRequestAndLandsInTheImage) {
    // A calibrated controller, so that adaptation may be switched on.
    sim.SetImageByte(352, static_cast<std::uint8_t>(sim.ImageByte(352) | 0x10U));
    // Read again after the simulator's byte was changed; the model would otherwise still hold the
    // calibration state from connecting.
    ReadImage();
    ExpectWrittenAs(GetParam().values, GetParam().frame);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ConnectedV4Writes,
    testing::Values(TWriteCase{"RpmFilterOn", {{715, 1}}, {0xF0, 0x4C, 0x01}},
                    TWriteCase{"AdaptationOn", {{720, 1}}, {0xF0, 0x4D, 0x01}},
                    TWriteCase{"ReducerCorrectionOn", {{725, 1}}, {0xF0, 0x50, 0x01}},
                    TWriteCase{"Banks", {{2012, 0}, {2013, 0}, {2014, 0}, {2018, 1}}, {0xF0, 0x51, 0x81}},
                    TWriteCase{"PowerDropDuration", {{721, 1230}}, {0xF0, 0x53, 0x7B, 0x00}},
                    TWriteCase{"MaximumLoad", {{710, 55}}, {0xF0, 0x49, 55}},
                    TWriteCase{"CutThreshold", {{700, 1.2}}, {0xF0, 0x46, 12}}),
    [](const testing::TestParamInfo<TWriteCase>& row) { return std::string(row.param.name); });

TEST_F(ConnectedV4, SendingAllSettingsGivesBackEveryByteAsItCame) {
    // Values the program would never write, in the bytes generation 4 adds and in byte 630,
    // whose bit 0x80 no parameter owns.
    for (std::size_t offset = 1021; offset < kSettingsImageLengthV4; ++offset) {
        // Gives neighbouring bytes different values, kept to eight bits by the cast, so that a
        // byte lost, moved or normalised on its way through the model shows up in the comparison.
        sim.SetImageByte(offset, static_cast<std::uint8_t>(offset * 7 + 3));
    }
    sim.SetImageByte(630, 0xF5);
    ReadImage();
    // Copied before sending, because the write changes the simulator's own settings and a later
    // copy would only compare the result with itself.
    const TBytes before = sim.Settings();
    const std::vector<TBytes> writes = SendAllSettings();
    // The whole section must travel in a single write. Sent in pieces it could leave the
    // controller with a mixture of old and new settings.
    ASSERT_EQ(writes.size(), 1U);
    ASSERT_EQ(writes[0].size(), 1007U);
    EXPECT_EQ(writes[0], before);
}

// The identity is first read successfully so that the three parameters are non-zero. Only then
// does the failed request prove that they are cleared rather than never filled.
TEST_F(ConnectedV4, TheAdapterIdentityIsReadOrClearedWhenItFails) {
    sim.Adapter().SetIdentity(5, 7, 2);
    V4().GetIdentityPacket()->Enqueue();
    RunUntilIdle();
    EXPECT_DOUBLE_EQ(Par(2110).GetValue(), 5.0);
    EXPECT_DOUBLE_EQ(Par(2111).GetValue(), 7.0);
    EXPECT_DOUBLE_EQ(Par(2112).GetValue(), 2.0);
    ASSERT_FALSE(sim.Adapter().Heard().empty());
    EXPECT_EQ(sim.Adapter().Heard().back().command, 0x7D);

    sim.Adapter().SetPresent(false);
    V4().GetIdentityPacket()->Enqueue();
    // Up to 20 seconds of simulated time, since a request to an absent adapter gets no answer and
    // ends only after its waiting time has passed.
    for (int i = 0; i < 200; ++i) {
        Tick(100);
    }
    RunUntilIdle();
    for (const int number : {2110, 2111, 2112}) {
        EXPECT_DOUBLE_EQ(Par(number).GetValue(), 0.0) << number;
    }
}

// The generation-4 logic on an offline model, writing allowed: every write is confirmed
// unsent.
class OfflineLogicV4 : public testing::Test {
protected:
    // Initialize comes first because the logic is taken from the model in the next step. The
    // closing Process settles the model before a test makes its own changes.
    void SetUp() override {
        model.Initialize(nullptr);
        LogicOf(model).AllowWriting();
        model.Process();
    }
    [[nodiscard]] TAVirtualVarkScalarParam& Par(int number) const { return ScalarOf(model, number); }
    [[nodiscard]] TKontrolerVark_v4& Logic() const {
        return dynamic_cast<TKontrolerVark_v4&>(*model.GetControllerLogic());
    }
    // Members are built in the order of declaration and destroyed in reverse, so both creators
    // exist before the model and outlive it. Moving the model above them would break that.
    RealLogicCreator creator;
    RealLogicCreatorV4 creatorV4;
    TVark_v4 model{nullptr, ""};
};

TEST_F(OfflineLogicV4, TheModelOwnsTheGenerationFourLogicThroughBothPointers) {
    ASSERT_NE(model.GetKontrolerVark_v4(), nullptr);
    // Compared after a cast to the common base type, so that the check is about the same object
    // and not about two pointer types.
    EXPECT_EQ(dynamic_cast<TAKontrolerVark_v2*>(model.GetKontrolerVark_v4()), model.GetControllerLogic());
}

TEST_F(OfflineLogicV4, ChoosingALevelSensorSetsItsLedThresholds) {
    const struct {
        double type;
        std::array<double, 4> thresholds;
    } cases[] = {
        {9, {4, 3, 2, 1}}, {4, {4, 3, 2, 1}},         {5, {0.6, 1.2, 1.8, 2.4}},
        {7, {1, 2, 3, 4}}, {0, {0.6, 1.2, 1.8, 2.4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Moves the first threshold to 2.2, which no case expects. Without this the second case,
        // whose thresholds equal those of the first, would pass even if choosing the sensor did
        // nothing.
        Par(150).SetValue(2.2);
        model.Process();
        Par(160).SetValue(c.type);
        model.Process();
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(Par(150 + i).GetValue(), c.thresholds[static_cast<std::size_t>(i)], 1e-9) << 150 + i;
        }
    }
}

// A type that arrives from the controller must leave the controller's own timing alone; only a
// choice made in the program brings the preset values with it.
TEST_F(OfflineLogicV4, InjectorTypeFourteenChosenSetsItsTimingButDecodedChangesNothing) {
    TBytes image(kSettingsImageLengthV4, 0);
    image[363] = 14;
    ASSERT_TRUE(model.DecodeSettingsImage(image));
    model.Process();
    EXPECT_DOUBLE_EQ(Par(112).GetValue(), 14.0);
    EXPECT_NE(Par(111).GetValue(), 0.9);
    // Goes to another type first, because 14 is already set by the image and setting it again
    // would not be a change.
    Par(112).SetValue(1);
    model.Process();
    Par(112).SetValue(14);
    model.Process();
    EXPECT_NEAR(Par(111).GetValue(), 0.9, 1e-9);
    EXPECT_NEAR(Par(116).GetValue(), 4.5, 1e-9);
    // The tolerance is half a step of 0.392: 50 / 0.392 = 127.55, and the nearest whole step, 128,
    // gives 50.176.
    EXPECT_NEAR(Par(119).GetValue(), 50.0, 0.392 / 2);
    EXPECT_NEAR(Par(226).GetValue(), 2.0, 1e-9);
}

TEST_F(OfflineLogicV4, ATrimSetByHandRecomputesTheResultantCorrection) {
    model.GetHardParam(654)->SetByte(0, 96);
    model.Process();
    // The displayed value that belongs to raw 160, about 25 percent. With the other trim at raw 96
    // the resultant must become 160 x 96 / 128 = 120.
    Par(653).SetValue(-99.9936 + 160 * 0.7812);
    model.Process();
    EXPECT_EQ(RawByte(model, 653), 160);
    EXPECT_EQ(RawByte(model, 665), 120);
}

// Parameter 174 tells whether the controller is calibrated. While it is 0 the logic takes a
// switched-on adaptation back during Process, so the value set by the caller does not last.
TEST_F(OfflineLogicV4, AdaptationDoesNotStayOnInAControllerThatIsNotCalibrated) {
    Par(174).SetValue(0);
    model.Process();
    Par(720).SetValue(1);
    model.Process();
    EXPECT_DOUBLE_EQ(Par(720).GetValue(), 0.0);
    EXPECT_FALSE(Logic().IsAdaptationActive());
    Par(174).SetValue(1);
    model.Process();
    // Has to be set once more, as the first attempt was undone. The second Process that follows
    // shows that it now stays on and is not withdrawn a round later.
    Par(720).SetValue(1);
    model.Process();
    model.Process();
    EXPECT_DOUBLE_EQ(Par(720).GetValue(), 1.0);
    EXPECT_TRUE(Logic().IsAdaptationActive());
}

TEST_F(OfflineLogicV4, FactoryDefaultsSetTheAxesAndGenerationFourValues) {
    // Both are moved away from their defaults first, so that the 100 checked below can only come
    // from ApplyFactoryDefaults.
    Par(710).SetValue(20);
    Par(723).SetValue(40);
    model.Process();
    Logic().ApplyFactoryDefaults();
    model.Process();
    // The default axes are 26 points from 0 to 25 ms and 13 points from 0 to 6000 rpm in steps of
    // 500.
    std::vector<double> time;
    for (int ms = 0; ms <= 25; ++ms) {
        time.push_back(ms);
    }
    std::vector<double> rpm;
    for (int speed = 0; speed <= 6000; speed += 500) {
        rpm.push_back(speed);
    }
    EXPECT_EQ(Logic().GetInjectionTimeAxis(), time);
    EXPECT_EQ(Logic().GetRpmAxis(), rpm);
    EXPECT_DOUBLE_EQ(Par(710).GetValue(), 100.0);
    EXPECT_NEAR(Par(723).GetValue(), 100.0, 1e-9);
    EXPECT_DOUBLE_EQ(Par(741).GetValue(), 6000.0);
    EXPECT_DOUBLE_EQ(Par(747).GetValue(), 5.0);
    EXPECT_DOUBLE_EQ(Par(720).GetValue(), 0.0);
}

TEST_F(OfflineLogicV4, SensorTypesFourFiveAndNineFollowTheVariantAndBoard) {
    // Fetches the options anew at each call, since the list itself changes with the identity
    // record. A copy taken once would hide the change.
    const auto offered = [this] {
        std::vector<std::string> texts = OptionTexts(model, 160);
        return std::count(texts.begin(), texts.end(), "WPG1") +
               std::count(texts.begin(), texts.end(), "WPG2") +
               std::count(texts.begin(), texts.end(), "WPG 20K");
    };
    // Model 8 with type 0 gives hardware variant 5. With board 0 the three sensors disappear from
    // the options while WPGH 2 remains; board 1 brings all three back.
    THardwareIdentityRecord variantFive{.controllerModel = 8, .controllerType = 0, .boardVersion = 0};
    Logic().ApplyIdentityRecord(variantFive);
    model.Process();
    ASSERT_EQ(Logic().GetHardwareVariant(), 5);
    EXPECT_EQ(offered(), 0);
    const std::vector<std::string> texts = OptionTexts(model, 160);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "WPGH 2"), texts.end());
    variantFive.boardVersion = 1;
    Logic().ApplyIdentityRecord(variantFive);
    model.Process();
    EXPECT_EQ(offered(), 3);
}

struct TAxisCase {
    const char* name;
    std::vector<double> axis;
    std::vector<std::pair<int, double>> entries; // entry index -> segment
    // Kept apart from the axis that was set, because the table can hold only whole entries and
    // forces both ends, so some axes come back altered.
    std::vector<double> readBack;
};

std::vector<double> Steps(double first, double step, int count) {
    std::vector<double> points;
    for (int i = 0; i < count; ++i) {
        points.push_back(first + step * i);
    }
    return points;
}

// The table has 256 entries of 0.1 ms, each holding the number of the axis segment it falls in. A
// point is read back as the first entry of its segment: entry 9 is still segment 0, entry 10
// starts segment 1, so point 1 is 1.0 ms.
TEST_F(OfflineLogicV4, TheInjectionTimeAxisIsKeptAsItsAddressTable) {
    std::vector<double> bent = Steps(0, 1, 26);
    // The ends are not free: a first point of 0.4 is stored as 0 and a last point of 24.0 as 25,
    // so the table always covers the whole range.
    bent[0] = 0.4;
    bent[25] = 24.0;
    std::vector<double> close = Steps(0, 1, 26);
    // 1.02 ms falls on entry 10, which the point at 1.0 ms already holds. The later point moves
    // one entry up and is read back as 1.1; otherwise segment 1 would have no entry and be lost.
    close[2] = 1.02;
    std::vector<double> closeBack = Steps(0, 1, 26);
    closeBack[2] = 1.1;
    const TAxisCase cases[] = {
        {"EvenMs",
         Steps(0, 1, 26),
         {{0, 0}, {9, 0}, {10, 1}, {249, 24}, {250, 25}, {255, 25}},
         Steps(0, 1, 26)},
        {"EndsForced", bent, {{0, 0}, {249, 24}, {250, 25}}, Steps(0, 1, 26)},
        {"TwoOnOneEntry", close, {{9, 0}, {10, 1}, {11, 2}, {29, 2}, {30, 3}}, closeBack},
    };
    for (const TAxisCase& c : cases) {
        SCOPED_TRACE(c.name);
        Logic().SetInjectionTimeAxis(c.axis);
        for (const auto& [entry, segment] : c.entries) {
            EXPECT_DOUBLE_EQ(Par(705).GetValueAt(static_cast<unsigned>(entry)), segment) << entry;
        }
        const std::vector<double> back = Logic().GetInjectionTimeAxis();
        ASSERT_EQ(back.size(), c.readBack.size());
        for (std::size_t i = 0; i < back.size(); ++i) {
            EXPECT_NEAR(back[i], c.readBack[i], 1e-9) << i;
        }
    }
}

// One entry of the rpm table stands for 100 rpm, so with steps of 500 a segment starts every fifth
// entry: entry 4 is segment 0, entry 5 segment 1, and 6000 rpm sits at entry 60.
TEST_F(OfflineLogicV4, TheRpmAxisRoundTripsAndShortAxesAreRefused) {
    Logic().SetRpmAxis(Steps(0, 500, 13));
    EXPECT_DOUBLE_EQ(Par(706).GetValueAt(4), 0.0);
    EXPECT_DOUBLE_EQ(Par(706).GetValueAt(5), 1.0);
    EXPECT_DOUBLE_EQ(Par(706).GetValueAt(59), 11.0);
    EXPECT_DOUBLE_EQ(Par(706).GetValueAt(60), 12.0);
    EXPECT_EQ(Logic().GetRpmAxis(), Steps(0, 500, 13));
    EXPECT_THROW(Logic().SetRpmAxis(Steps(0, 500, 12)), std::out_of_range);
    EXPECT_THROW(Logic().SetInjectionTimeAxis(Steps(0, 1, 25)), std::out_of_range);
    // The refused calls must not have written part of an axis: the 13 points set at the start are
    // still there.
    EXPECT_EQ(Logic().GetRpmAxis(), Steps(0, 500, 13));
    // A table of zeros reads as the smallest entries.
    for (unsigned i = 0; i < 256; ++i) {
        Par(705).SetValueAt(i, 0.0);
    }
    // No two points may share an entry, so point i gets entry i and the axis reads 0, 0.1, 0.2 and
    // so on up to 2.5 ms.
    const std::vector<double> zeros = Logic().GetInjectionTimeAxis();
    for (std::size_t i = 0; i < zeros.size(); ++i) {
        EXPECT_NEAR(zeros[i], 0.1 * static_cast<double>(i), 1e-9);
    }
}

TEST_F(ConnectedV4, ConnectingWritesOnlyTheGuardsAndOnlyWhenTheyDiffer) {
    // A controller not calibrated with adaptation on, and entry 0 of its injection-time
    // table at 3; every other byte as it stands.
    sim.SetImageByte(352, static_cast<std::uint8_t>(sim.ImageByte(352) & ~0x10U));
    sim.SetImageByte(630, static_cast<std::uint8_t>(sim.ImageByte(630) | 0x20U));
    sim.SetImageByte(1023, 3);
    const TBytes before = sim.Image();
    // Must come before the image is read, as the corrections are written as a consequence of
    // reading it.
    Logic().AllowWriting();
    ReadImage();
    RunUntilIdle();
    std::vector<std::uint8_t> commands;
    for (const TBytes& frame : Wire()) {
        // Frames with 0x0C and 0x01 also go out in the second read below, where nothing needs
        // correcting, so they are not counted as writes.
        if (frame[1] != 0x0C && frame[1] != 0x01) {
            commands.push_back(frame[1]);
        }
    }
    // Sorted because the order of the two corrections is not part of what is promised. 77 is the
    // adaptation switch and 72 the injection-time table.
    std::sort(commands.begin(), commands.end());
    EXPECT_EQ(commands, (std::vector<std::uint8_t>{72, 77}));
    TBytes expected = before;
    expected[630] = static_cast<std::uint8_t>(expected[630] & ~0x20U);
    expected[1023] = 0;
    const TBytes after = sim.Image();
    // Starts at offset 339, where the settings section begins; the bytes in front of it are not
    // settings and are left out of the comparison.
    for (std::size_t offset = 339; offset < after.size(); ++offset) {
        EXPECT_EQ(after[offset], expected[offset]) << offset;
    }
    // Read again: nothing differs, nothing is written.
    port->ClearLog();
    ReadImage();
    RunUntilIdle();
    for (const TBytes& frame : Wire()) {
        EXPECT_TRUE(frame[1] == 0x0C || frame[1] == 0x01) << int{frame[1]};
    }
}

TEST_F(ConnectedV4, AFailedAdapterRequestKeepsTheControllerLink) {
    ASSERT_NE(dynamic_cast<TKontrolerVark_v4*>(model->GetControllerLogic()), nullptr);
    sim.Adapter().SetPresent(false);
    Outcomes identity;
    // Attached before the packet is queued, so that the failure cannot pass uncounted.
    identity.Attach(*V4().GetIdentityPacket());
    V4().GetIdentityPacket()->Enqueue();
    for (int i = 0; i < 400 && identity.failed == 0; ++i) {
        Tick(20);
    }
    EXPECT_EQ(identity.failed, 1);
    // One more tick gives the link the chance to drop as a result of the failure before it is
    // checked.
    Tick();
    EXPECT_TRUE(model->IsConnected());
}

TEST_F(ConnectedV4, FactoryDefaultsSendNothingOfGenerationFour) {
    // Writing is allowed here on purpose; otherwise the silence on the wire would prove nothing
    // about the factory defaults.
    Logic().AllowWriting();
    port->ClearLog();
    LogicV4().ApplyFactoryDefaults();
    RunUntilIdle();
    for (const TBytes& frame : Wire()) {
        EXPECT_FALSE(frame[1] >= 70 && frame[1] <= 83) << int{frame[1]};
    }
}

// The events of a one-wire run, in the order they fired.
struct RunEvents {
    // A list of names rather than flags, so that the order of the events and an event fired twice
    // both show in the comparison.
    std::vector<std::string> fired;
    void Finished() { fired.emplace_back("finished"); }
    void Succeeded() { fired.emplace_back("succeeded"); }
    void Failed() { fired.emplace_back("failed"); }
    // The run gets a pointer to this object for its callbacks, so the object must stay in place
    // for as long as the run can still fire.
    void Attach(TOrganised1WireTransmission& run) {
        run.OnFinished.Add(this, &RunEvents::Finished);
        run.OnSucceeded.Add(this, &RunEvents::Succeeded);
        run.OnFailed.Add(this, &RunEvents::Failed);
    }
};

class OneWireRun : public ConnectedV4 {
protected:
    void SetUp() override {
        // The base connects the model first, since Run() reaches the sequencer through the model's
        // logic. What the adapter heard until then is cleared, so each test sees only its own run.
        ConnectedV4::SetUp();
        events.Attach(Run());
        sim.Adapter().ClearHeard();
    }
    [[nodiscard]] TOrganised1WireTransmission& Run() const { return *LogicV4().GetObdSequencer(); }
    // The adapter commands heard, with the session flag for 0x40 (0x40 open, 0xC0 close).
    [[nodiscard]] std::vector<int> Heard() const {
        std::vector<int> commands;
        for (const auto& heard : sim.Adapter().Heard()) {
            commands.push_back(heard.command == 0x40 && !heard.flag ? 0xC0 : heard.command);
        }
        return commands;
    }
    // Limited to 3000 ticks of 20 ms, one simulated minute, so that a run that never ends fails a
    // check instead of hanging the test. The last call lets traffic still under way finish.
    void TickUntilEnded() {
        for (int i = 0; i < 3000 && Run().IsRunning(); ++i) {
            Tick(20);
        }
        RunUntilIdle();
    }
    RunEvents events;
};

// Wrapping adds the session opening and two wake-ups in front and the closing behind, so it is
// called after the packets are in the list. A refused data request fails only its own packet: the
// remaining steps and the run as a whole still succeed.
TEST_F(OneWireRun, AWrappedRunGoesOutInSessionOrderAndCompletesEvenWhenALaterStepFails) {
    sim.Adapter().Refuse(0x07);
    ASSERT_TRUE(Run().Clear());
    ASSERT_TRUE(Run().AddPacket(V4().GetStoredCodesPacket()));
    ASSERT_TRUE(Run().AddPacket(V4().GetPendingCodesPacket()));
    ASSERT_TRUE(Run().WrapInSession());
    Run().Start();
    TickUntilEnded();
    EXPECT_EQ(Heard(), (std::vector<int>{0x40, 0x7D, 0x7D, 0x03, 0x07, 0xC0}));
    EXPECT_EQ(events.fired, (std::vector<std::string>{"finished", "succeeded"}));
    EXPECT_TRUE(Run().Succeeded());
    EXPECT_TRUE(V4().GetStoredCodesPacket()->HasSucceeded());
    EXPECT_FALSE(V4().GetPendingCodesPacket()->HasSucceeded());
    EXPECT_FALSE(sim.Adapter().IsSessionOpen());
    EXPECT_TRUE(model->IsConnected());

    // Started again, the same list runs again from its first step.
    sim.Adapter().ClearHeard();
    Run().Start();
    TickUntilEnded();
    EXPECT_EQ(Heard(), (std::vector<int>{0x40, 0x7D, 0x7D, 0x03, 0x07, 0xC0}));
}

// A refused wake-up, unlike a refused data request, fails the whole run. The codes are never asked
// for, but the session that was opened is still closed.
TEST_F(OneWireRun, AFailedWakeUpEndsTheRunAtOnceWithTheSessionClosed) {
    sim.Adapter().Refuse(0x7D);
    ASSERT_TRUE(Run().AddPacket(V4().GetStoredCodesPacket()));
    ASSERT_TRUE(Run().WrapInSession());
    Run().Start();
    TickUntilEnded();
    std::vector<int> heard = Heard();
    // Only the first and last commands are fixed; how often the wake-up was tried in between is
    // left open. The check for an empty list keeps front() and back() valid.
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), 0x40);
    EXPECT_EQ(heard.back(), 0xC0);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), 0x03), 0);
    EXPECT_EQ(events.fired, (std::vector<std::string>{"finished", "failed"}));
    EXPECT_FALSE(Run().Succeeded());
    EXPECT_TRUE(model->IsConnected());
}

TEST_F(OneWireRun, APauseHoldsTheNextRequestForASecond) {
    ASSERT_TRUE(Run().AddPacket(V4().GetStoredCodesPacket()));
    ASSERT_TRUE(Run().AddPause());
    ASSERT_TRUE(Run().AddPacket(V4().GetPendingCodesPacket()));
    Run().Start();
    // Waits for the first request to reach the adapter, so that the 800 ms below are measured
    // inside the pause and not before it.
    for (int i = 0; i < 200 && sim.Adapter().Heard().empty(); ++i) {
        Tick(20);
    }
    RunUntilIdle();
    ASSERT_EQ(Heard(), std::vector<int>{0x03});
    Ticks(40, 20); // 800 ms
    EXPECT_EQ(Heard(), std::vector<int>{0x03});
    TickUntilEnded();
    EXPECT_EQ(Heard(), (std::vector<int>{0x03, 0x07}));
    EXPECT_EQ(events.fired, (std::vector<std::string>{"finished", "succeeded"}));
}

// All four ways of changing the list must report refusal while the run is on. The second Start
// must do nothing: a restart would show as a second 0x40 among the commands heard.
TEST_F(OneWireRun, WhileARunGoesTheListCannotBeChangedNorTheRunRestarted) {
    ASSERT_TRUE(Run().AddPacket(V4().GetStoredCodesPacket()));
    ASSERT_TRUE(Run().WrapInSession());
    Run().Start();
    ASSERT_TRUE(Run().IsRunning());
    EXPECT_FALSE(Run().Clear());
    EXPECT_FALSE(Run().AddPacket(V4().GetPendingCodesPacket()));
    EXPECT_FALSE(Run().AddPause());
    EXPECT_FALSE(Run().WrapInSession());
    Run().Start();
    // One packet plus the four steps of the session: opening, two wake-ups and closing. The
    // refused pause and packet are not among them.
    EXPECT_EQ(Run().GetStepCount(), 5U);
    TickUntilEnded();
    EXPECT_EQ(Heard(), (std::vector<int>{0x40, 0x7D, 0x7D, 0x03, 0xC0}));
    EXPECT_EQ(events.fired, (std::vector<std::string>{"finished", "succeeded"}));
}

// No tick is needed: with no steps the run finishes within Start itself and counts as succeeded.
TEST_F(OneWireRun, AnEmptyRunEndsAtOnce) {
    Run().Start();
    EXPECT_FALSE(Run().IsRunning());
    EXPECT_EQ(events.fired, (std::vector<std::string>{"finished", "succeeded"}));
}

// Only the list is examined, by comparing pointers; nothing is started. The same wake-up packet
// object stands at steps 1 and 2, and the update is the last step, with no closing behind it.
TEST_F(OneWireRun, TheModelsOwnRunStartsTheAdapterUpdateWithoutClosingTheSession) {
    TOrganised1WireTransmission& own = V4().GetOwnSequencer();
    ASSERT_EQ(own.GetStepCount(), 4U);
    EXPECT_EQ(own.GetStep(0), V4().GetSessionOpenPacket());
    EXPECT_EQ(own.GetStep(1), V4().GetOwnWakeUpPacket());
    EXPECT_EQ(own.GetStep(2), V4().GetOwnWakeUpPacket());
    EXPECT_EQ(own.GetStep(3), V4().GetFirmwareUpdatePacket());
}

// The settings file: the generation-4 section behind the generation-2 body.
std::int32_t LoadInto(TKontrolerVark_v2& logic, const TBytes& file) {
    TSerializacjaDanych in;
    in.WriteBuffer(file.data(), static_cast<int>(file.size()));
    // Writing leaves the position at the end of the stream, so it is set back for the load to
    // start at the first byte.
    in.SetPosition(0);
    std::int32_t edition = -1;
    THardwareIdentityRecord record;
    return logic.LoadSettings(in, edition, record);
}

// The raw bytes and bits of every parameter the generation-4 section carries.
std::vector<std::uint8_t> SectionState(const TVark_v2& model) {
    std::vector<std::uint8_t> state;
    for (const int number : {700, 701,  705,  710,  702,  160,  706,  715,  723,  725,
                             720, 2011, 2012, 2013, 2014, 2015, 2016, 2017, 2018, 721}) {
        const TVirtualVarkHardParameter& hard = *model.GetHardParam(number);
        for (unsigned i = 0; i < hard.GetByteCount(); ++i) {
            state.push_back(hard.GetByte(i));
        }
        // Bits are collected besides the bytes because the sensor type and the switches are set
        // and checked bit by bit.
        for (unsigned i = 0; i < hard.GetBitCount(); ++i) {
            state.push_back(hard.GetBit(i));
        }
    }
    return state;
}

class SettingsFileV4 : public OfflineLogicV4 {
protected:
    TBytes Save() {
        TSerializacjaDanych out;
        Logic().SaveSettings(out);
        return StreamContent(out);
    }
    // Controller data the program would never write in every field of the section.
    void Scramble(TVark_v2& target) const {
        // Each byte follows from the one before, modulo 256: 0xC3 is followed by 0xE0. Neighbours
        // differ, so swapped or shifted bytes do not pass unnoticed.
        std::uint8_t next = 0xC3;
        for (const int number : {700, 701, 705, 710, 702, 706, 723, 721}) {
            TVirtualVarkHardParameter& hard = *target.GetHardParam(number);
            for (unsigned i = 0; i < hard.GetByteCount(); ++i) {
                hard.SetByte(i, next);
                next = static_cast<std::uint8_t>(next * 5 + 17);
            }
        }
        // Only some of the switches are set, so that both states have to survive saving and
        // loading.
        for (const int number : {715, 725, 720, 2011, 2013, 2018}) {
            target.GetHardParam(number)->SetBit(0, 1);
        }
        TVirtualVarkHardParameter& sensor = *target.GetHardParam(160);
        for (unsigned entry = 0; entry < 8; ++entry) {
            // Spreads 0xA7 over the eight entries, lowest bit first: entries 0, 1, 2, 5 and 7
            // become 1. Entries from 2 upwards are the ones a generation-2 file does not carry.
            sensor.SetBit(entry, static_cast<std::uint8_t>((0xA7U >> entry) & 1U));
        }
        target.Process();
    }
};

TEST_F(SettingsFileV4, TheSectionComesBackByteForByte) {
    Scramble(model);
    const std::vector<std::uint8_t> saved = SectionState(model);
    const TBytes file = Save();

    RealLogicCreatorV4 again;
    // Loaded into a second model, so that the comparison cannot succeed on values still present in
    // the first.
    TVark_v4 other(nullptr, "");
    other.Initialize(nullptr);
    ASSERT_EQ(LoadInto(LogicOf(other), file), TKontrolerVark_v2::kLoaded);
    EXPECT_EQ(SectionState(other), saved);
    // 706 keeps bytes outside its converter's range.
    EXPECT_EQ(other.GetHardParam(706)->GetByte(0), model.GetHardParam(706)->GetByte(0));
}

TEST_F(SettingsFileV4, AFileCutInsideTheSectionIsRefusedAndChangesNothing) {
    Scramble(model);
    TBytes file = Save();
    // A single missing byte at the very end is the hardest case: everything before it can be read,
    // yet none of it may be applied.
    file.pop_back();
    RealLogicCreatorV4 again;
    TVark_v4 other(nullptr, "");
    other.Initialize(nullptr);
    other.Process();
    const std::vector<std::uint8_t> before = SectionState(other);
    EXPECT_EQ(LoadInto(LogicOf(other), file), TKontrolerVark_v2::kUnreadable);
    // Processed before comparing, so that a change left pending by the refused load would come to
    // light.
    other.Process();
    EXPECT_EQ(SectionState(other), before);
}

TEST_F(SettingsFileV4, AGenerationTwoFileLeavesTheHighSensorBitsAtZero) {
    TVark_v2 older(nullptr, "");
    older.Initialize(nullptr);
    TSerializacjaDanych out;
    LogicOf(older).SaveSettings(out);
    const TBytes file = StreamContent(out);

    // Sets sensor entries 2, 5 and 7 beforehand, so the zeros checked below come from loading the
    // older file and not from an untouched model.
    Scramble(model);
    ASSERT_EQ(LoadInto(Logic(), file), TKontrolerVark_v2::kLoaded);
    for (unsigned entry = 2; entry < 8; ++entry) {
        EXPECT_EQ(model.GetHardParam(160)->GetBit(entry), 0) << entry;
    }
    EXPECT_EQ(Logic().GetLoadedFileVersion(), 2);
}

} // namespace
