// The recorder link against the simulated recorder: frames and their CRC, finding the drive,
// commands answered late, never, failed or garbled, raw-volume replies and the error record.

#include "FakeClock.h"
#include "SimulatedRecorder.h"
#include "TRecorderLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives an empty vector, the same as an empty file, so comparing with
// a 512-byte block also proves the file is there.
Bytes FileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    return {bytes.begin(), bytes.end()};
}

// Declaration order matters: members are built from top to bottom, and the pump takes the clock
// and the recorder's address while the link takes the volumes and the pump. Moving the link up
// would hand it empty pointers. Destruction runs the other way, so the link goes first.
struct LinkRig {
    FakeClock clock;
    SimulatedRecorder recorder{clock};
    std::shared_ptr<FakeRecorderVolumes> volumes = std::make_shared<FakeRecorderVolumes>();
    std::shared_ptr<SimulatedRecorderPump> pump = std::make_shared<SimulatedRecorderPump>(clock, &recorder);
    TRecorderLink link{volumes, pump};

    LinkRig() {
        // A fixed local time makes the bytes and CRC of command 1 constant, so the tests can
        // compare them literally.
        link.SetLocalTimeSource([] { return QDateTime(QDate(2013, 5, 7), QTime(9, 3, 12)); });
    }
    /// Plugs the recorder in and lets the scan delay pass.
    void Find() {
        // The new list is noticed by the first detection, which starts the 10 s delay; the second
        // one, 10'001 ms later, does the scan. Without the first call the delay would not yet be
        // running for this list.
        volumes->volumes = {recorder.Volume()};
        (void)link.DetectRecorder();
        clock.Advance(10'001);
        (void)link.DetectRecorder();
    }
    // Uses at(), so a request that was not recorded throws and fails the test instead of reading
    // past the vector.
    [[nodiscard]] Bytes Request(std::size_t index) const { return recorder.requests.at(index); }
};

TEST(RecorderLink, FramesCarryTheXmodemCrc) {
    LinkRig rig;
    const std::string digits = "123456789";
    // 0x31C3 is the standard check value of CRC-16/XMODEM for the digits 1 to 9.
    EXPECT_EQ(rig.link.ComputeCrc(reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size()),
              0x31C3);

    const struct {
        std::uint8_t code;
        Bytes payload;
        std::uint8_t low, high;
    } cases[] = {
        {63, {}, 0x52, 0x57}, {254, {}, 0xEB, 0xFB}, {1, {0x07, 0x05, 0x0D, 0x09, 0x03, 0x0C}, 0x3A, 0xFB}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.code});
        const auto frame = rig.link.BuildRequest(c.code, c.payload);
        ASSERT_TRUE(frame);
        // A frame is 512 bytes: the code at 0, the payload from 1, zeros up to 509, then the CRC
        // with its low byte first. For code 63 the bytes 0x52, 0x57 stand for 0x5752.
        Bytes expected(512, 0);
        expected[0] = c.code;
        std::copy(c.payload.begin(), c.payload.end(), expected.begin() + 1);
        expected[510] = c.low;
        expected[511] = c.high;
        EXPECT_EQ(Bytes(frame->begin(), frame->end()), expected);
    }
    // The code and 510 payload bytes make 511, one more than the 510 in front of the CRC, so no
    // frame is built.
    EXPECT_FALSE(rig.link.BuildRequest(1, Bytes(510, 1)));

    // Replies: version 4.2.18 and 4.3.0.
    for (const auto& [first, second, crc] : {std::tuple{42, 18, 0x8DA5}, std::tuple{43, 0, 0xD1BF}}) {
        // The CRC covers the first 510 bytes of a reply. Byte 0 is the status, 1 for done, and the
        // version follows: 42 and 18 mean 4.2.18.
        Bytes reply(510, 0);
        reply[0] = 1;
        reply[1] = static_cast<std::uint8_t>(first);
        reply[2] = static_cast<std::uint8_t>(second);
        EXPECT_EQ(rig.link.ComputeCrc(reply.data(), reply.size()), crc);
        // The simulator has its own CRC function; checking it against the same constants keeps the
        // two sides from agreeing on a wrong sum.
        EXPECT_EQ(SimulatedRecorder::Crc(reply.data(), reply.size()), crc);
    }
}

TEST(RecorderLink, CommandOneSendsTheLocalTime) {
    LinkRig rig;
    rig.Find();
    ASSERT_TRUE(rig.link.IsPresent());
    const auto sent = rig.link.SetRecorderClock();
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, QDateTime(QDate(2013, 5, 7), QTime(9, 3, 12)));
    ASSERT_EQ(rig.recorder.requests.size(), 1u);
    const Bytes request = rig.Request(0);
    // After the code come day, month, year less 2000, hour, minute and second: 7 May 2013, 9:03:12
    // gives 07 05 0D 09 03 0C. The CRC below is the one the frame test expects for this payload.
    EXPECT_EQ(Bytes(request.begin(), request.begin() + 7), (Bytes{0x01, 0x07, 0x05, 0x0D, 0x09, 0x03, 0x0C}));
    EXPECT_EQ(request[510], 0x3A);
    EXPECT_EQ(request[511], 0xFB);
}

TEST(RecorderLink, OnlyALabelledDriveWithBothFilesIsTheRecorder) {
    LinkRig rig;
    FakeClock& clock = rig.clock;
    QTemporaryDir other;
    SimulatedRecorder incomplete(clock, other.path() + "/half");
    QFile::remove(incomplete.SettingsFolder() + "SYS.OUT");
    SimulatedRecorder wrongCase(clock, other.path() + "/case");
    // The real recorder stands last, so the scan has to pass a drive without SYS.OUT and one whose
    // label differs in case alone before it gets there.
    rig.volumes->volumes = {incomplete.Volume(), wrongCase.Volume("vark-rej"), rig.recorder.Volume()};

    EXPECT_FALSE(rig.link.DetectRecorder());
    EXPECT_FALSE(rig.link.IsPresent()); // the list changed: the labels wait 10 s
    // The list stays the same from here on, so this call must not restart the delay: 9'000 + 1'001
    // ms is just past 10 s.
    clock.Advance(9'000);
    (void)rig.link.DetectRecorder();
    EXPECT_FALSE(rig.link.IsPresent());
    clock.Advance(1'001);
    // The result tells of a loss, not of a find: it is false here although the recorder becomes
    // present, and true below when the drive is pulled.
    EXPECT_FALSE(rig.link.DetectRecorder());
    EXPECT_TRUE(rig.link.IsPresent());
    EXPECT_TRUE(rig.link.IsRefreshNeeded());
    EXPECT_EQ(rig.link.GetRecorderRoot(), rig.recorder.Root());
    EXPECT_EQ(QString::fromStdString(rig.link.GetRecordingsFolder()), rig.recorder.RecordingsFolder());

    // Pulled: gone at the next step; raw replies end with it.
    rig.link.SetRefreshNeeded(false);
    // A loss needs no delay. The refresh flag was cleared just before, so finding it set again
    // shows that the departure raises it as well as the arrival.
    rig.volumes->volumes = {incomplete.Volume()};
    EXPECT_TRUE(rig.link.DetectRecorder());
    EXPECT_FALSE(rig.link.IsPresent());
    EXPECT_TRUE(rig.link.IsRefreshNeeded());
}

TEST(RecorderLink, EveryDriveListChangeRestartsTheScanDelay) {
    LinkRig rig;
    // The delay also runs from construction, so the scan request is pending before any drive has
    // been seen.
    rig.clock.Advance(10'001);
    (void)rig.link.DetectRecorder(); // the delay after construction passed: one scan, nothing
    EXPECT_FALSE(rig.link.IsScanRequested());

    const TRecorderVolume stick{"/media/stick", "DATA", ""};
    rig.volumes->volumes = {stick};
    (void)rig.link.DetectRecorder();
    rig.clock.Advance(6'000);
    rig.volumes->volumes = {stick, rig.recorder.Volume()};
    (void)rig.link.DetectRecorder();
    rig.clock.Advance(6'000); // 12 s after the first change, 6 s after the second
    (void)rig.link.DetectRecorder();
    EXPECT_FALSE(rig.link.IsPresent());
    // 6'000 + 4'001 ms is 10'001 ms after the second change, the one that counts.
    rig.clock.Advance(4'001);
    (void)rig.link.DetectRecorder();
    EXPECT_TRUE(rig.link.IsPresent());

    // While present every step looks again, without a delay.
    QFile::remove(rig.recorder.SettingsFolder() + "SYS.IN");
    (void)rig.link.DetectRecorder();
    // The drive list has not changed; the loss of SYS.IN alone ends the presence.
    EXPECT_FALSE(rig.link.IsPresent());
}

TEST(RecorderLink, ARecorderDroppedByTheTabIsFoundAgainAfterTheDelay) {
    LinkRig rig;
    rig.Find();
    // The volumes stay as they are, so no list change can trigger the new scan: dropping the
    // presence has to request it and restart the delay itself.
    rig.link.DropPresence();
    (void)rig.link.DetectRecorder();
    EXPECT_FALSE(rig.link.IsPresent());
    rig.clock.Advance(10'001);
    (void)rig.link.DetectRecorder();
    EXPECT_TRUE(rig.link.IsPresent());
}

// One scripted answer to a command, with the expected result and the bounds of the simulated time
// the call may use.
struct CommandCase {
    const char* what;
    SimulatedRecorder::TScript script;
    bool succeeds;
    TMillis atLeastMs; ///< the poll went on at least this long
    TMillis atMostMs;
};

class RecorderCommand : public testing::TestWithParam<CommandCase> {};

// The time bounds tell a reply that ended the poll from one that was ignored until the timeout,
// which the boolean result cannot show.
TEST_P(RecorderCommand, SucceedsOnlyOnADoneReplyWithItsCrc) {
    const CommandCase& c = GetParam();
    LinkRig rig;
    rig.Find();
    rig.recorder.Script(2, c.script);
    // Read after Find(), which itself moves the clock by 10'001 ms.
    const TMillis start = rig.clock.NowMs();
    EXPECT_EQ(rig.link.SendCommand(2), c.succeeds);
    const TMillis took = rig.clock.NowMs() - start;
    EXPECT_GE(took, c.atLeastMs);
    EXPECT_LE(took, c.atMostMs);
    // One request even after a timeout: the command is not sent again.
    ASSERT_EQ(rig.recorder.requests.size(), 1u);
    EXPECT_EQ(rig.Request(0)[0], 2);
}

// The poll gives up after 1'000 ms, so an answer at 1'200 comes too late. Status 2 with a good CRC
// is a refusal and ends the poll at about 100 ms. With a bad CRC the reply does not count,
// whatever its status, and polling goes on to the timeout.
INSTANTIATE_TEST_SUITE_P(
    Scripts, RecorderCommand,
    testing::Values(
        CommandCase{"at once", SimulatedRecorder::TScript::After(0), true, 10, 20},
        CommandCase{"late", SimulatedRecorder::TScript::After(700), true, 700, 720},
        CommandCase{"too late", SimulatedRecorder::TScript::After(1200), false, 1000, 1010},
        CommandCase{"never", SimulatedRecorder::TScript::Never(), false, 1000, 1010},
        CommandCase{"status 2", SimulatedRecorder::TScript::After(100, 2), false, 100, 120},
        CommandCase{"status 1, bad CRC", SimulatedRecorder::TScript::After(100, 1, true), false, 1000, 1010},
        CommandCase{"status 2, bad CRC", SimulatedRecorder::TScript::After(100, 2, true), false, 1000, 1010}),
    [](const testing::TestParamInfo<CommandCase>& param) {
        // GoogleTest does not accept spaces or punctuation in a parameter name, so these become
        // underscores: "status 1, bad CRC" turns into status_1__bad_CRC.
        std::string name = param.param.what;
        for (char& ch : name) {
            // The cast matters because isalnum is undefined for negative values, which a plain
            // char may hold.
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

TEST(RecorderLink, AMissingRequestFileFailsAtOnce) {
    LinkRig rig;
    rig.Find();
    QFile::remove(rig.recorder.SettingsFolder() + "SYS.IN");
    // Set beforehand to show that a failed command uses up the flag too; if it stayed set, the
    // next command would not wait for its reply.
    rig.link.SetNoReply();
    const TMillis start = rig.clock.NowMs();
    EXPECT_FALSE(rig.link.SendCommand(63));
    // The simulated clock has not moved, so the failure came without any polling.
    EXPECT_EQ(rig.clock.NowMs(), start);
    EXPECT_FALSE(rig.link.IsNoReply());
    // Nothing is created in its place.
    EXPECT_FALSE(QFile::exists(rig.recorder.SettingsFolder() + "SYS.IN"));
}

// Anyone can label a stick VARK-REJ: a folder or file of its layout that is a link refuses
// the drive, wherever the link points, and the refusal names it.
TEST(RecorderLink, ADriveWithALinkInItsLayoutIsRefused) {
    for (const char* where : {"Rejestrator", "Rejestrator/Ustawienia", "Rejestrator/Dane rejestracji",
                              "Rejestrator/Ustawienia/SYS.IN", "Rejestrator/Ustawienia/SYS.OUT"}) {
        SCOPED_TRACE(where);
        // A fresh rig for each place, since the swap below spoils the recorder's layout.
        LinkRig rig;
        QTemporaryDir outside;
        const QString path = QString::fromStdString(rig.recorder.Root()) + "/" + where;
        // The real folder or file is moved out and linked back, so everything can still be reached
        // through the link. The refusal is therefore due to the link and not to an absent file.
        ASSERT_TRUE(QDir().rename(path, outside.path() + "/target"));
        ASSERT_TRUE(QFile::link(outside.path() + "/target", path));
        rig.Find();
        EXPECT_FALSE(rig.link.IsPresent());
        ASSERT_TRUE(rig.link.GetRefusal());
        EXPECT_EQ(rig.link.GetRefusal()->fault, TFolderFault::Link);
        EXPECT_EQ(rig.link.GetRefusal()->where, where);
    }

    // A good recorder further on in the list is taken, and the refusal is forgotten.
    LinkRig rig;
    QTemporaryDir other;
    SimulatedRecorder refused(rig.clock, other.path() + "/refused");
    QDir(refused.RecordingsFolder()).removeRecursively();
    // The folder path ends in a slash, which is cut off to give the link its name.
    ASSERT_TRUE(QFile::link(other.path(), refused.RecordingsFolder().chopped(1)));
    // The refused drive comes first, so the scan records a refusal before it reaches the good
    // recorder.
    rig.volumes->volumes = {refused.Volume(), rig.recorder.Volume()};
    (void)rig.link.DetectRecorder();
    rig.clock.Advance(10'001);
    (void)rig.link.DetectRecorder();
    EXPECT_TRUE(rig.link.IsPresent());
    EXPECT_EQ(rig.link.GetRecorderRoot(), rig.recorder.Root());
    EXPECT_FALSE(rig.link.GetRefusal());
}

// The folder is opened again, without following links, for every request and reply: one
// swapped for a link after the drive was found is not followed.
TEST(RecorderLink, ASettingsFolderSwappedForALinkIsNotFollowed) {
    LinkRig rig;
    rig.Find();
    ASSERT_TRUE(rig.link.IsPresent());
    QTemporaryDir outside;
    const QString settings = rig.recorder.SettingsFolder().chopped(1);
    ASSERT_TRUE(QDir().rename(settings, outside.path() + "/Ustawienia"));
    ASSERT_TRUE(QFile::link(outside.path() + "/Ustawienia", settings));
    // Taken through the moved folder: a request written through the link would change these bytes.
    const Bytes before = FileBytes(outside.path() + "/Ustawienia/SYS.IN");

    EXPECT_FALSE(rig.link.SendCommand(63));
    std::string error;
    EXPECT_FALSE(rig.link.WriteFirmwareImage(Bytes(100, 7), error));
    EXPECT_EQ(FileBytes(outside.path() + "/Ustawienia/SYS.IN"), before);
    EXPECT_FALSE(QFile::exists(outside.path() + "/Ustawienia/firmware.img"));
    (void)rig.link.DetectRecorder();
    // The next detection also drops the drive, and the refusal names the swapped folder relative
    // to the drive's root.
    EXPECT_FALSE(rig.link.IsPresent());
    ASSERT_TRUE(rig.link.GetRefusal());
    EXPECT_EQ(rig.link.GetRefusal()->where, "Rejestrator/Ustawienia");
}

// A link in the place of a file the link writes is replaced or refused, never written through.
TEST(RecorderLink, ALinkInPlaceOfAWrittenFileLeavesItsTargetAlone) {
    LinkRig rig;
    rig.Find();
    QTemporaryDir outside;
    const QString target = outside.path() + "/precious";
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The target is as long as a request frame, so its size alone would not give away an
        // overwrite; the contents are compared below.
        file.write(QByteArray(512, 'p'));
    }
    for (const char* name : {"SYS.IN", "firmware.img"}) {
        QFile::remove(rig.recorder.SettingsFolder() + name);
        ASSERT_TRUE(QFile::link(target, rig.recorder.SettingsFolder() + name));
    }
    // The two files differ: a link at SYS.IN makes the command fail, while one at firmware.img is
    // replaced by a regular file holding the image.
    EXPECT_FALSE(rig.link.SendCommand(63));
    std::string error;
    const Bytes image(3000, 9);
    EXPECT_TRUE(rig.link.WriteFirmwareImage(image, error)) << error;
    EXPECT_EQ(FileBytes(target), Bytes(512, 'p'));
    EXPECT_EQ(FileBytes(rig.recorder.SettingsFolder() + "firmware.img"), image);
    EXPECT_FALSE(QFileInfo(rig.recorder.SettingsFolder() + "firmware.img").isSymLink());
}

TEST(RecorderLink, NoReplyIsAwaitedForTheFirmwareCommand) {
    LinkRig rig;
    rig.Find();
    rig.recorder.Script(70, SimulatedRecorder::TScript::Never());
    rig.link.SetNoReply();
    EXPECT_TRUE(rig.link.SendCommand(70));
    EXPECT_FALSE(rig.link.IsNoReply());
    // A single pause, where waiting for a reply would have polled up to the timeout. The flag
    // holds for one command.
    EXPECT_EQ(rig.pump->pauses, 1);
}

TEST(RecorderLink, NewerFirmwareSwitchesToRawRepliesAndAllowsTheErrorCommands) {
    const struct {
        std::uint8_t first, second;
        const char* text;
        bool raw;
    } cases[] = {
        {42, 18, "4.2.18", false}, {42, 19, "4.2.19", true}, {43, 0, "4.3.0", true}, {9, 1, ".9.1", false}};
    // Raw mode starts above 4.2.18, so 4.2.19 is the first version here to have it. The last digit
    // of the first byte goes behind a dot: 42 gives 4.2, while 9 has nothing in front and gives
    // .9.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LinkRig rig;
        rig.Find();
        // Before raw mode: refused, nothing written.
        for (std::uint8_t code : {std::uint8_t{69}, std::uint8_t{254}}) {
            EXPECT_FALSE(rig.link.SendCommand(code));
        }
        // Gives the simulated recorder a turn without moving the clock, so that a request left in
        // SYS.IN would show up in its list.
        rig.pump->Pause(0);
        EXPECT_TRUE(rig.recorder.requests.empty());
        EXPECT_EQ(FileBytes(rig.recorder.SettingsFolder() + "SYS.IN"), Bytes(512, 0));

        rig.recorder.Script(63, SimulatedRecorder::TScript::Answer({c.first, c.second}));
        bool answered = false;
        const auto version = rig.link.ReadFirmwareVersion(answered);
        EXPECT_TRUE(answered);
        ASSERT_TRUE(version);
        EXPECT_EQ(*version, c.text);
        EXPECT_EQ(rig.link.IsRawReplyMode(), c.raw);
        EXPECT_EQ(rig.link.CanSendCommand(69), c.raw);
        EXPECT_EQ(rig.link.CanSendCommand(254), c.raw);
    }
}

TEST(RecorderLink, RawRepliesComeFromTheVolumeAtTheConfiguredOffset) {
    LinkRig rig;
    rig.Find();
    // Version 4.3.0 switches the link to raw replies; without it command 69 would be refused.
    rig.recorder.Script(63, SimulatedRecorder::TScript::Answer({43, 0}));
    bool answered = false;
    ASSERT_TRUE(rig.link.ReadFirmwareVersion(answered));
    rig.recorder.UseRawReplies(1'048'576);
    ASSERT_TRUE(rig.link.ReadConfig());
    EXPECT_EQ(rig.link.GetRawReplyOffset(), 1'048'576u);
    EXPECT_EQ(rig.link.GetConfigValue(), 0x12345678u);

    // Error 7, then 1, then two little-endian numbers: 2C 01 is 0x012C, or 300, and 50 1D BA 3E is
    // 0x3EBA1D50 seconds since 1980, which is 2013-5-7 9:3:12.
    rig.recorder.Script(69, SimulatedRecorder::TScript::Answer({7, 1, 0x2C, 0x01, 0x50, 0x1D, 0xBA, 0x3E}));
    const Bytes sysOut = FileBytes(rig.recorder.SettingsFolder() + "SYS.OUT");
    int code = 0;
    std::string text;
    EXPECT_TRUE(rig.link.ReadLastError(code, text));
    EXPECT_EQ(code, 7);
    EXPECT_EQ(text, "7/1/300/2013-5-7 9:3:12");
    // SYS.OUT was left alone: the reply came from the volume.
    EXPECT_EQ(FileBytes(rig.recorder.SettingsFolder() + "SYS.OUT"), sysOut);

    // A first byte of 0 means there is no error: the rest is ignored, and the code and text left
    // from the previous call are cleared.
    rig.recorder.Script(69, SimulatedRecorder::TScript::Answer({0, 9, 9, 9}));
    EXPECT_FALSE(rig.link.ReadLastError(code, text));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(text, "");

    // A reply area beyond the end of the volume is no reply.
    rig.recorder.UseRawReplies(4 * 1024 * 1024 - 100);
    ASSERT_TRUE(rig.link.ReadConfig());
    rig.recorder.Script(69, SimulatedRecorder::TScript::Answer({7}));
    EXPECT_FALSE(rig.link.ReadLastError(code, text));
    // And an unreadable volume is none either.
    QFile::remove(rig.recorder.DevicePath());
    EXPECT_FALSE(rig.link.ReadLastError(code, text));
}

TEST(RecorderLink, ConfigIsTakenOnlyWhenWholeSignedAndSummed) {
    LinkRig rig;
    rig.Find();
    const QString path = rig.recorder.SettingsFolder() + "CONFIG.DAT";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 15 bytes: the signature comes first, the raw reply offset is little-endian in bytes 9 to
        // 12, and the CRC takes the last two. Here 00 00 10 00 is 0x00100000, or 1'048'576.
        const Bytes example{0x00, 0x55, 0xAA, 0xAC, 0xAC, 0, 0, 0, 0, 0, 0, 0x10, 0, 0x36, 0x51};
        file.write(reinterpret_cast<const char*>(example.data()), static_cast<qint64>(example.size()));
    }
    ASSERT_TRUE(rig.link.ReadConfig());
    EXPECT_EQ(rig.link.GetRawReplyOffset(), 1'048'576u);

    const struct {
        const char* what;
        std::function<void()> spoil;
    } cases[] = {
        {"wrong CRC", [&] { rig.recorder.WriteConfig(1, 7, false); }},
        {"other signature", [&] { rig.recorder.WriteConfig(1, 7, true, 0x56); }},
        {"short", [&] { QFile::resize(path, 14); }},
        {"missing", [&] { QFile::remove(path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        EXPECT_FALSE(rig.link.ReadConfig());
        // A failed read leaves the offset of the last good one in force.
        EXPECT_EQ(rig.link.GetRawReplyOffset(), 1'048'576u);
    }
}

TEST(RecorderLink, RecorderTimesCountFrom1980) {
    const struct {
        std::uint32_t seconds;
        const char* text;
    } cases[] = {{0, "1980-1-1 0:0:0"},
                 {0x3EBA1D50, "2013-5-7 9:3:12"},
                 {59 * 86400 + 3661, "1980-2-29 1:1:1"},
                 {0xFFFFFFFF, "?"}};
    for (const auto& c : cases) {
        EXPECT_EQ(TRecorderLink::FormatRecorderTime(c.seconds), c.text);
    }
    // Both years divide by 100, but 2000 also divides by 400, which makes it a leap year.
    EXPECT_TRUE(TRecorderLink::IsLeapYear(2000));
    EXPECT_FALSE(TRecorderLink::IsLeapYear(2100));
}

TEST(RecorderLink, AcknowledgingAnErrorAwaitsNoReply) {
    LinkRig rig;
    rig.Find();
    // Command 254 is refused until the link is in raw mode, so a new enough version has to be read
    // first.
    rig.recorder.Script(63, SimulatedRecorder::TScript::Answer({43, 0}));
    bool answered = false;
    ASSERT_TRUE(rig.link.ReadFirmwareVersion(answered));
    rig.recorder.Script(254, SimulatedRecorder::TScript::Never());
    bool ranBefore = false;
    // The callback runs once the no-reply flag is set and the presence dropped, but before the
    // command uses up the flag. The request still goes out although the recorder no longer counts
    // as present.
    rig.link.AcknowledgeError([&] { ranBefore = rig.link.IsNoReply() && !rig.link.IsPresent(); });
    EXPECT_TRUE(ranBefore);
    EXPECT_TRUE(rig.link.IsRefreshNeeded());
    // The last request is checked because the version query came before it.
    EXPECT_EQ(rig.recorder.requests.back()[0], 254);
    EXPECT_FALSE(rig.link.IsNoReply());
}

} // namespace
