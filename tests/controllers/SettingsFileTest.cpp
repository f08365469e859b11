// The settings file: the exact header, the identity block and the generation-2 body, a round
// trip of every setting, each load result, the old fixed layout with its bit masks, files cut
// short or corrupt (nothing changes, nothing reaches the controller), the save that refuses
// stale values, and the upload of loaded settings.

#include "RegisterTestRig.h"

#include "Exception.h"
#include "TSerializacjaDanych.h"
#include "TVirtualVarkHardParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>

namespace {

using TState = std::map<int, std::pair<TBytes, TBytes>>;

// Every number the file carries, the level sensor among them.
const std::vector<int>& FileNumbers() {
    // The first thirteen numbers, 41 to 58, are the ones the round trip treats as identity; 48
    // among them is still compared directly. Scramble draws its random values in this order, so
    // inserting or moving a number changes the data of the parameters after it for the same seed.
    // Every number listed must exist in the model, since the helpers below dereference
    // GetHardParam without a check.
    static const std::vector<int> numbers = {
        41,  42,  37,  36,  35,  38,  39,  40,  30,  31,  32,  48,   58,   101,  102, 103,
        104, 150, 151, 152, 153, 160, 161, 162, 163, 164, 222, 171,  172,  173,  174, 175,
        176, 177, 105, 106, 180, 181, 182, 107, 108, 115, 110, 111,  112,  450,  451, 452,
        453, 454, 455, 456, 457, 458, 459, 405, 220, 221, 170, 224,  116,  109,  300, 301,
        302, 303, 304, 305, 306, 307, 117, 118, 119, 120, 121, 1210, 1211, 1215, 223, 226};
    return numbers;
}

TBytes Content(TSerializacjaDanych& stream) {
    return StreamContent(stream);
}

void Fill(TSerializacjaDanych& stream, const TBytes& bytes) {
    stream.Clear();
    stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    // Writing leaves the position behind the last byte, so a load needs the stream put back to its
    // start.
    stream.SetPosition(0);
}

// Low byte first, as the file stores its counts: 3 at offset 182 becomes 03 00 00 00. The cast to
// unsigned comes before the shift so that the sign bit plays no part, and at() throws if the four
// bytes do not fit.
void PutInt32(TBytes& bytes, std::size_t at, std::int32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes.at(at + i) = static_cast<std::uint8_t>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
    }
}

// Takes the raw bytes and bits of each parameter rather than its converted value, so two states
// compare equal only if nothing was lost to rounding or limits.
TState StateOf(const TVark_v2& model) {
    TState state;
    for (const int number : FileNumbers()) {
        const TVirtualVarkHardParameter& hard = *model.GetHardParam(number);
        TBytes bytes;
        TBytes bits;
        for (unsigned i = 0; i < hard.GetByteCount(); ++i) {
            bytes.push_back(hard.GetByte(i));
        }
        for (unsigned i = 0; i < hard.GetBitCount(); ++i) {
            bits.push_back(hard.GetBit(i));
        }
        state[number] = {bytes, bits};
    }
    return state;
}

// Raw controller data in every parameter the file carries, the identity of a legacy controller.
void Scramble(TVark_v2& model, unsigned seed) {
    // A fixed seed gives the same data in each run, so a failure can be repeated. Tests that need
    // two different models use two seeds.
    std::mt19937 random(seed);
    for (const int number : FileNumbers()) {
        TVirtualVarkHardParameter& hard = *model.GetHardParam(number);
        for (unsigned i = 0; i < hard.GetByteCount(); ++i) {
            hard.SetByte(i, static_cast<std::uint8_t>(random() & 0xFF));
        }
        for (unsigned i = 0; i < hard.GetBitCount(); ++i) {
            hard.SetBit(i, static_cast<std::uint8_t>(random() & 1));
        }
    }
    // Set after the random fill, which has already written these four parameters. The tests rely
    // on the file naming model 1, board 11 and capability 4, which is hardware variant 2.
    const std::pair<int, std::uint8_t> identity[] = {{30, 1}, {31, 0}, {32, 11}, {48, 4}};
    for (const auto& [number, value] : identity) {
        model.GetHardParam(number)->SetByte(0, value);
    }
}

// An offline model with the real logic.
struct Offline {
    // Without a port there is no controller to read, so the hardware identity has to be given by
    // hand. The record used here is the legacy controller that the tests expect as variant 2.
    Offline() {
        model.Initialize(nullptr);
        Logic().ApplyIdentityRecord(THardwareIdentityRecord{1, 0, 11, 4});
    }
    [[nodiscard]] TKontrolerVark_v2& Logic() const { return LogicOf(model); }
    TBytes Save() {
        TSerializacjaDanych out;
        Logic().SaveSettings(out);
        return Content(out);
    }
    // Each call reads from a new stream, so one model can be given several files in a row. The
    // edition and the record are left in the members for the test to inspect.
    std::int32_t Load(const TBytes& file) {
        TSerializacjaDanych in;
        Fill(in, file);
        return Logic().LoadSettings(in, edition, record);
    }

    // Declared before the model, so it is constructed first and destroyed last; the model never
    // outlives it.
    RealLogicCreator creator;
    TVark_v2 model{nullptr, ""};
    // A value no test expects, so that the 4 found after a load must have been written by that
    // load.
    std::int32_t edition = -1;
    THardwareIdentityRecord record;
};

TEST(SettingsFile, StartsWithTheHeaderTheClassTagVersionAndEdition) {
    Offline offline;
    const TBytes file = offline.Save();
    ASSERT_GT(file.size(), 200u);
    // The 9 counts the letters that follow it, and the 25 in byte 11 counts the characters of the
    // class tag. The tag therefore fills offsets 12 to 36.
    TBytes header = {9, 'N', 'o', 'w', 'e', 'U', 's', 't', 'V', '2', 0, 25};
    for (const char c : std::string("VarkUst_TKontrolerVark_v2")) {
        header.push_back(static_cast<std::uint8_t>(c));
    }
    // The tag has a field of 50 bytes, padded with zeros: 12 + 50 = 62, which is where the version
    // byte stands whatever the length of the tag.
    header.resize(62, 0);
    header.push_back(2); // version
    header.push_back(4); // edition
    EXPECT_EQ(TBytes(file.begin(), file.begin() + 64), header);
    // The identity block: firmware major version first, one byte.
    EXPECT_EQ(TBytes(file.begin() + 64, file.begin() + 72), TBytes({0, 0, 0, 0, 1, 0, 0, 0}));
    // The body starts at 182 with the cylinders per coil, a one-byte parameter.
    EXPECT_EQ(TBytes(file.begin() + 182, file.begin() + 190), TBytes({0, 0, 0, 0, 1, 0, 0, 0}));
    // An entry is a four-byte bit count, a four-byte byte count and then the contents. With the
    // entry at 182, its single data byte is at 182 + 8 = 190.
    EXPECT_EQ(file[190], offline.model.GetHardParam(101)->GetByte(0));
    // The level sensor's fixed entry follows 101, 102, the two-byte 103 and 104, and 150 to 153.
    const std::size_t level = 182 + 2 * 9 + 2 * 10 + 4 * 9;
    // A one-byte parameter takes 8 + 1 = 9 bytes and a two-byte one 10, so the entry starts at 182
    // + 18 + 20 + 36 = 256. Its bit count is 2 although the parameter has more bits, which is why
    // the round trip expects the others to come back as zero.
    EXPECT_EQ(TBytes(file.begin() + static_cast<long>(level), file.begin() + static_cast<long>(level) + 4),
              TBytes({2, 0, 0, 0}));
}

TEST(SettingsFile, TheVersionByteIsTheModelsVersionWithThreeWrittenAsTwo) {
    const std::pair<double, std::uint8_t> cases[] = {{2, 2}, {3, 2}, {4, 4}, {10, 10}};
    for (const auto& [version, written] : cases) {
        Offline offline;
        // The version byte follows parameter 1, so setting that value is enough to play another
        // generation. A new model for each case keeps one version from carrying over into the
        // next.
        ScalarOf(offline.model, 1).SetValue(version);
        EXPECT_EQ(offline.Save().at(62), written) << version;
    }
}

TEST(SettingsFile, EverySettingComesBackAsItWasSaved) {
    Offline source;
    Scramble(source.model, 7);
    const TState saved = StateOf(source.model);
    const TBytes file = source.Save();

    Offline target;
    // The target starts as different hardware, variant 6, so that the identity found after the
    // load can only have come from the file.
    target.Logic().ApplyIdentityRecord(THardwareIdentityRecord{6, 1, 0, 8});
    EventCount uploaded;
    uploaded.Attach(target.Logic().OnSettingsUploaded);
    ASSERT_EQ(target.Load(file), TKontrolerVark_v2::kLoaded);
    EXPECT_EQ(target.edition, 4);
    EXPECT_EQ(target.Logic().GetLoadedFileVersion(), 2);
    EXPECT_FALSE(target.Logic().IsSettingsUploadPending());
    EXPECT_EQ(uploaded.count, 0) << "nothing is uploaded offline";
    EXPECT_EQ(target.record.controllerModel, 1);
    EXPECT_EQ(target.record.boardVersion, 11);
    EXPECT_EQ(target.record.cylinderCapability, 4);
    const TVirtualVarkHardParameter& year = *source.model.GetHardParam(35);
    // The year is the identity value read here from two bytes, low byte first: 0xEA and 0x07 would
    // give 234 + 256 * 7 = 2026. The bytes are random, so the year need not be a sensible one.
    EXPECT_EQ(target.record.buildYear, year.GetByte(0) + 256 * year.GetByte(1));
    EXPECT_EQ(target.record.firmwareMinorVersion, source.model.GetHardParam(42)->GetByte(0));
    EXPECT_EQ(target.record.buildSecond, source.model.GetHardParam(40)->GetByte(0));

    const TState loaded = StateOf(target.model);
    for (const int number : FileNumbers()) {
        if (number == 58 || (number >= 30 && number <= 42)) {
            continue; // identity: only the record and the offline identity take it
        }
        // Scramble sets all bits of the level sensor at random, but the file carries only the
        // first two, so the whole parameter cannot be compared with the source.
        if (number == 160) {
            const TBytes& bits = loaded.at(160).second;
            EXPECT_EQ(bits[0], saved.at(160).second[0]);
            EXPECT_EQ(bits[1], saved.at(160).second[1]);
            EXPECT_EQ(TBytes(bits.begin() + 2, bits.end()), TBytes(bits.size() - 2, 0)) << "bits 2 to 7";
            continue;
        }
        EXPECT_EQ(loaded.at(number), saved.at(number)) << "parameter " << number;
    }
    // The offline model took the file's hardware.
    EXPECT_EQ(target.model.GetHardParam(45)->GetByte(0), 1);
    // Parameters 45 and 47 are not among FileNumbers, so the loop above does not cover them; they
    // take the model and board from the file's record.
    EXPECT_EQ(target.model.GetHardParam(47)->GetByte(0), 11);
    EXPECT_EQ(target.Logic().GetHardwareVariant(), 2);
}

// The expected results are plain numbers, so renumbering the result constants fails here. The four
// altered files differ from the good one in a single byte, which ties each result to that byte; 10
// and 11 mark the highest version accepted and the first one refused.
TEST(SettingsFile, EachLoadResult) {
    Offline source;
    const TBytes good = source.Save();
    struct TCase {
        const char* what;
        TBytes file;
        std::int32_t result;
    };
    TBytes wrongTag = good;
    wrongTag[12] = 'W';
    TBytes version10 = good;
    version10[62] = 10;
    TBytes version11 = good;
    version11[62] = 11;
    TBytes wrongHeader = good;
    wrongHeader[1] = 'X';
    const TCase cases[] = {
        {"the file as saved", good, 0},       {"version 10", version10, 0},
        {"version 11", version11, 4},         {"another class tag", wrongTag, 1},
        {"no settings file", wrongHeader, 1}, {"an empty file", {}, 1},
    };
    for (const TCase& c : cases) {
        Offline target;
        EXPECT_EQ(target.Load(c.file), c.result) << c.what;
    }
}

// A load has to check the whole file before it changes the model. The file that lacks only its
// last byte shows this best: an entry-by-entry load would have changed nearly everything before
// noticing.
TEST(SettingsFile, AFileCutShortOrCorruptChangesNothing) {
    Offline source;
    Scramble(source.model, 11);
    const TBytes good = source.Save();
    TBytes badCount = good;
    // Parameter 101 has no bits and one byte, so a count of 3 contradicts the model although the
    // file has its full length.
    PutInt32(badCount, 182, 3); // the first body claims three bit entries
    TBytes badIdentity = good;
    PutInt32(badIdentity, 68, 5); // the firmware version claims five bytes
    std::vector<std::pair<std::string, TBytes>> files = {{"wrong body count", badCount},
                                                         {"wrong identity count", badIdentity}};
    // The cuts fall on the borders of the layout: before the version (62), the edition (63) and
    // the identity block (64), one byte short of the body (181), at its start (182), and where the
    // first entry has its counts but no data (190).
    for (const std::size_t cut :
         {5ul, 11ul, 62ul, 63ul, 64ul, 100ul, 181ul, 182ul, 190ul, good.size() / 2, good.size() - 1}) {
        files.emplace_back("cut at " + std::to_string(cut),
                           TBytes(good.begin(), good.begin() + static_cast<long>(cut)));
    }
    for (const auto& [what, file] : files) {
        Offline target;
        // The seed differs from the source's 11, so even a partly applied file would show as a
        // difference. The state is taken only after the identity is set, so that setting it is not
        // mistaken for an effect of the load.
        Scramble(target.model, 3);
        target.Logic().ApplyIdentityRecord(THardwareIdentityRecord{6, 1, 0, 8});
        const TState before = StateOf(target.model);
        EXPECT_EQ(target.Load(file), TKontrolerVark_v2::kUnreadable) << what;
        EXPECT_EQ(StateOf(target.model), before) << what;
        EXPECT_EQ(target.Logic().GetHardwareVariant(), 6) << what << ": the identity stays";
    }
}

// The old layout: the header, type 2, then the settings at fixed offsets.
TBytes OldFile() {
    // Offsets not set below keep 0xEE, a marker that shows which parameters were filled from the
    // file and which were left alone.
    TBytes file(700, 0xEE);
    const TBytes header = {9, 'V', 'a', 'r', 'k', 'U', 's', 't', 'V', '2', 0};
    std::copy(header.begin(), header.end(), file.begin());
    file[11] = 2;
    file[12] = 3;           // 101
    // Parameters 103 and 104 are split, with the high byte here and the low byte near the end of
    // the file: 0x05 and 0x94 make 0x0594, or 1428, and 0x17 and 0x70 make 0x1770, or 6000.
    file[14] = 0x05;        // 103 high byte
    file[15] = 0x17;        // 104 high byte
    file[21] = 0xFE;        // level sensor: bit 0 clear, bit 1 set, the rest ignored
    // Read from the lowest bit up: bit 0 belongs to 222, bit 1 to 171, and so on to bit 7 for 177.
    file[26] = 0b10100101;  // 222 1, 171 0, 172 1, 173 0, 174 0, 175 1, 176 0, 177 1
    file[38] = 11;          // 115, replaced below
    file[308] = 0b11111010; // 220 0, 221 1, 170 0, 224 1; the upper bits are not used
    file[309] = 22;         // 115
    file[311] = 0x34;       // 109 byte 0
    file[312] = 0x12;       // 109 byte 1
    file[695] = 0x94;       // 103 low byte
    file[696] = 0x70;       // 104 low byte
    file[699] = 7;          // 226
    return file;
}

TEST(OldSettingsFile, FillsTheSettingsFromFixedOffsetsAndBitMasks) {
    Offline target;
    EventCount uploaded;
    uploaded.Attach(target.Logic().OnSettingsUploaded);
    ASSERT_EQ(target.Load(OldFile()), TKontrolerVark_v2::kLoaded);
    const TVark_v2& m = target.model;
    EXPECT_EQ(m.GetHardParam(101)->GetByte(0), 3);
    EXPECT_EQ(m.GetHardParam(103)->GetByte(1), 0x05);
    EXPECT_EQ(m.GetHardParam(103)->GetByte(0), 0x94);
    EXPECT_EQ(m.GetHardParam(104)->GetByte(0), 0x70);
    EXPECT_EQ(m.GetHardParam(102)->GetByte(0), 0xEE) << "the byte after the header";
    const TVirtualVarkHardParameter& sensor = *m.GetHardParam(160);
    EXPECT_EQ(sensor.GetBit(0), 0);
    EXPECT_EQ(sensor.GetBit(1), 1);
    for (unsigned i = 2; i < sensor.GetBitCount(); ++i) {
        EXPECT_EQ(sensor.GetBit(i), 0);
    }
    const std::pair<int, int> bits[] = {{222, 1}, {171, 0}, {172, 1}, {173, 0}, {174, 0}, {175, 1},
                                        {176, 0}, {177, 1}, {220, 0}, {221, 1}, {170, 0}, {224, 1}};
    for (const auto& [number, bit] : bits) {
        EXPECT_EQ(m.GetHardParam(number)->GetBit(0), bit) << number;
    }
    EXPECT_EQ(m.GetHardParam(115)->GetByte(0), 22) << "the later offset wins";
    EXPECT_EQ(m.GetHardParam(109)->GetByte(0), 0x34);
    EXPECT_EQ(m.GetHardParam(109)->GetByte(1), 0x12);
    // Index 255 shows that the block is copied at least as far as its 256th byte.
    EXPECT_EQ(m.GetHardParam(405)->GetByte(255), 0xEE);
    EXPECT_EQ(m.GetHardParam(226)->GetByte(0), 7);
    // The consumed blocks leave the correction maps at their factory values.
    const TVirtualVarkHardParameter& rpm = *m.GetHardParam(1210);
    for (unsigned i = 0; i < rpm.GetByteCount(); ++i) {
        ASSERT_NE(rpm.GetByte(i), 0xEE) << i;
    }
    // No byte of OldFile is 1, so the controller model in the record is not copied from the file.
    EXPECT_EQ(target.record.controllerModel, 1);
    EXPECT_EQ(target.record.boardVersion, 11);
    // An old file is reported as uploaded even offline, unlike a file in the new format, which
    // reports nothing there. With a controller connected, the report waits for the upload.
    EXPECT_EQ(uploaded.count, 1);
}

TEST(OldSettingsFile, WrongSizeOrTypeIsUnreadableAndOtherHardwareIsAskedOnce) {
    // The old layout must be exactly 700 bytes long, so 699 and 701 are both refused, as is a type
    // byte other than 2.
    TBytes shorter = OldFile();
    shorter.pop_back();
    TBytes longer = OldFile();
    longer.push_back(0);
    TBytes type3 = OldFile();
    type3[11] = 3;
    for (const TBytes& file : {shorter, longer, type3}) {
        Offline target;
        EXPECT_EQ(target.Load(file), TKontrolerVark_v2::kUnreadable) << file.size();
    }
    Offline other;
    // This is variant 4. An old file is refused for it even offline, while a file in the new
    // format replaces the offline identity, as the round trip shows.
    other.Logic().ApplyIdentityRecord(THardwareIdentityRecord{5, 0, 0, 4});
    EXPECT_EQ(other.Load(OldFile()), TKontrolerVark_v2::kOtherHardware);
    other.Logic().AllowVariantMismatchOnce();
    EXPECT_EQ(other.Load(OldFile()), TKontrolerVark_v2::kLoaded);
    EXPECT_EQ(other.Load(OldFile()), TKontrolerVark_v2::kOtherHardware) << "the permission is used up";
}

// A connected legacy controller (variant 2) and files made offline.
class ConnectedSettingsFile : public RegisterRig {
protected:
    void SetUp() override {
        // The base class only connects, so the image still has to be read before the model holds
        // the controller's settings. The counters are attached last and see only what the test
        // itself causes.
        RegisterRig::SetUp();
        ReadImage();
        RecordConnection();
        uploaded.Attach(Logic().OnSettingsUploaded);
        failed.Attach(Logic().OnSettingsUploadFailed);
    }
    // Builds the file on a separate offline model, so that making it sends nothing to the
    // simulated controller and leaves the connected model alone.
    static TBytes FileFor(const THardwareIdentityRecord& identity, double reducerThreshold) {
        Offline source;
        source.Logic().ApplyIdentityRecord(identity);
        ScalarOf(source.model, 105).SetValue(reducerThreshold);
        return source.Save();
    }
    std::int32_t Load(const TBytes& file) {
        TSerializacjaDanych in;
        Fill(in, file);
        // Drops the frames written by the setup or an earlier load, so that a test looks only at
        // what this load sent.
        port->ClearLog();
        return Logic().LoadSettings(in, edition, record);
    }

    EventCount uploaded;
    EventCount failed;
    std::int32_t edition = 0;
    THardwareIdentityRecord record;
};

// Offset in the settings image of parameter 105, 353; the tests use it to compare the controller's
// byte with the model's.
constexpr std::size_t kReducerThreshold = 339 + 14;

TEST_F(ConnectedSettingsFile, ALoadedFileIsSentAndReportedOnceItArrived) {
    ASSERT_EQ(Load(FileFor({1, 0, 11, 4}, 45)), TKontrolerVark_v2::kLoaded);
    // LoadSettings returns while the transfer is still under way: the reset is already written,
    // and the upload goes out only as RunUntilIdle lets the exchanges finish.
    EXPECT_TRUE(Logic().IsSettingsUploadPending());
    EXPECT_EQ(FramesOfCommand(0x26), 1) << "the controller went to its factory settings first";
    RunUntilIdle();
    EXPECT_FALSE(Logic().IsSettingsUploadPending());
    EXPECT_EQ(uploaded.count, 1);
    EXPECT_EQ(failed.count, 0);
    EXPECT_EQ(FramesOfCommand(0x1A), 1);
    EXPECT_EQ(sim.ImageByte(kReducerThreshold), model->GetHardParam(105)->GetByte(0));
    // The value passes through the parameter's raw form, so it is compared within 1, while the raw
    // bytes on the line above must match exactly.
    EXPECT_NEAR(Par(105).GetValue(), 45, 1);
}

TEST_F(ConnectedSettingsFile, AnOldFileIsReportedUploadedOnlyOnceItArrived) {
    ASSERT_EQ(Load(OldFile()), TKontrolerVark_v2::kLoaded);
    EXPECT_EQ(uploaded.count, 0);
    RunUntilIdle();
    EXPECT_EQ(uploaded.count, 1);
    EXPECT_EQ(FramesOfCommand(0x1A), 1);
    EXPECT_EQ(sim.ImageByte(image::kCylindersPerCoil), 3);
}

TEST_F(ConnectedSettingsFile, AFailedUploadEndsThePendingStateAndIsReported) {
    ASSERT_EQ(Load(FileFor({1, 0, 11, 4}, 45)), TKontrolerVark_v2::kLoaded);
    // Silenced only after the load has returned, so the load itself succeeds and the failure falls
    // into the transfer.
    sim.SetSilent(true);
    RunUntilIdle();
    EXPECT_FALSE(Logic().IsSettingsUploadPending());
    EXPECT_EQ(uploaded.count, 0);
    EXPECT_EQ(failed.count, 1);
}

// An upload that fails after the factory reset: the model then shows what the controller holds,
// read again while the link is up, or is marked as not read once the link is lost.
struct FailedUploadCase {
    const char* name;
    std::function<void(SimulatedVarkV2&, InMemoryPort&)> fail; // after the reset, before the upload
    // Whether the model should still be connected after the failure. It selects the expectations:
    // a reread of the settings, or one lost-link event and settings marked as not read.
    bool linkUp;
};

class FailedUpload : public ConnectedSettingsFile, public testing::WithParamInterface<FailedUploadCase> {};

TEST_P(FailedUpload, LeavesTheModelShowingWhatTheControllerHolds) {
    EventCount lost;
    lost.Attach(Logic().OnLinkLost);
    // Changed before the load, so that the comparison with the factory settings also covers a byte
    // the reset has to restore.
    sim.SetImageByte(kReducerThreshold, 99);
    ASSERT_EQ(Load(FileFor({1, 0, 11, 4}, 45)), TKontrolerVark_v2::kLoaded);
    ASSERT_EQ(FramesOfCommand(0x26), 1);
    // The failure has to strike between reset and upload. If the load had already sent the upload,
    // fail() would come too late and the case would test something else.
    ASSERT_EQ(FramesOfCommand(0x1A), 0) << "the reset goes first, the upload after it";
    GetParam().fail(sim, *port);
    RunUntilIdle();

    EXPECT_EQ(failed.count, 1);
    EXPECT_EQ(uploaded.count, 0);
    EXPECT_FALSE(Logic().IsSettingsUploadPending());
    EXPECT_EQ(sim.Settings(), sim.FactorySettings()) << "the file never reached the controller";
    EXPECT_EQ(model->IsConnected(), GetParam().linkUp);
    EXPECT_EQ(lost.count, GetParam().linkUp ? 0 : 1);
    EXPECT_EQ(Logic().AreSettingsNotRead(), !GetParam().linkUp);
    if (GetParam().linkUp) {
        EXPECT_GE(FramesOfCommand(0x0C), 1) << "read again";
        EXPECT_EQ(model->GetHardParam(105)->GetByte(0), sim.ImageByte(kReducerThreshold));
        // The same margin of 1 within which the successful upload counts as 45, so a model still
        // showing the file's value fails here.
        EXPECT_GT(std::abs(Par(105).GetValue() - 45), 1) << "no longer the file's value";
    }
}

// A controller deaf only to 0x1A still answers the settings read, so the link stays up. One that
// answers nothing ends like a pulled cable, with the link lost.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedUpload,
    testing::Values(
        FailedUploadCase{"UploadNeverAnswered",
                         [](SimulatedVarkV2& sim, InMemoryPort&) { sim.SetDeafTo(0x1A); }, true},
        FailedUploadCase{"CablePulledBeforeTheUpload",
                         [](SimulatedVarkV2&, InMemoryPort& port) { port.SetDevicePresent(false); }, false},
        FailedUploadCase{"ControllerFallsSilent",
                         [](SimulatedVarkV2& sim, InMemoryPort&) { sim.SetSilent(true); }, false}),
    [](const testing::TestParamInfo<FailedUploadCase>& row) { return std::string(row.param.name); });

// The factory reset goes out before the upload, so a damaged file must be detected before either
// is sent; otherwise the controller would lose its settings with nothing to replace them.
TEST_F(ConnectedSettingsFile, AFileCutShortNeverReachesTheController) {
    const TBytes settings = sim.Settings();
    const TBytes file = FileFor({1, 0, 11, 4}, 45);
    EXPECT_EQ(Load(TBytes(file.begin(), file.end() - 1)), TKontrolerVark_v2::kUnreadable);
    RunUntilIdle();
    EXPECT_EQ(FramesOfCommand(0x26), 0);
    EXPECT_EQ(FramesOfCommand(0x1A), 0);
    EXPECT_EQ(sim.Settings(), settings);
    EXPECT_FALSE(Logic().IsSettingsUploadPending());
}

TEST_F(ConnectedSettingsFile, OtherHardwareIsRefusedUntilAllowedForOneLoad) {
    const TBytes foreign = FileFor({5, 0, 0, 4}, 45); // variant 4
    EXPECT_EQ(Load(foreign), TKontrolerVark_v2::kOtherHardware);
    // The record is filled in even when the file is refused, so the caller can tell which hardware
    // the file belongs to.
    EXPECT_EQ(record.controllerModel, 5);
    RunUntilIdle();
    EXPECT_EQ(FramesOfCommand(0x26) + FramesOfCommand(0x1A), 0);
    Logic().AllowVariantMismatchOnce();
    EXPECT_EQ(Load(foreign), TKontrolerVark_v2::kLoaded);
    // Lets the permitted upload finish before the next load, whose refusal then shows that the
    // permission covered one load only.
    RunUntilIdle();
    EXPECT_EQ(Load(foreign), TKontrolerVark_v2::kOtherHardware);
    // Variants 2 and 3 take each other's files without a question.
    EXPECT_EQ(Load(FileFor({3, 0, 0, 4}, 45)), TKontrolerVark_v2::kLoaded);
}

TEST_F(ConnectedSettingsFile, ASaveReadsTheControllerFirstAndRefusesWhenThatFails) {
    // Changes the controller after the setup has read it, so the model's copy is out of date; 77
    // in the model proves that the save read the controller again.
    sim.SetImageByte(kReducerThreshold, 77);
    TSerializacjaDanych out;
    std::string reason;
    ASSERT_TRUE(Logic().TrySaveSettings(out, reason));
    EXPECT_EQ(model->GetHardParam(105)->GetByte(0), 77) << "the file holds what the controller holds";

    // The read now gets no answer. It still ends, because the rig's clock moves a millisecond each
    // time it is read and so reaches the time limit.
    sim.SetSilent(true);
    TSerializacjaDanych refused;
    EXPECT_FALSE(Logic().TrySaveSettings(refused, reason));
    EXPECT_EQ(reason, TKontrolerVark_v2::kSaveReadFailedKey);
    // A refused save must leave the stream empty, so that no file with stale values can come of
    // it.
    EXPECT_EQ(refused.GetSize(), 0);
}

} // namespace
