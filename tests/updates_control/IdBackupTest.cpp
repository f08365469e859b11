// The controller-id backup: its layout, and the files that count as no backup.

#include "DatesOfTheProgramForTest.h"
#include "TControllerUpdate.h"
#include "UnreadableFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using U = TControllerUpdate;

// Pins the byte layout of the controller-id backup and the rules for reading it back. Most tests
// write a backup with WriteIdBackup, check the raw bytes in a temporary folder, then read it with
// ReadIdBackup and compare the fields. The parts stand in a fixed order: time, length, serial
// text, then optionally a settings record, a firmware record and a failure mark. Anything that
// departs from that order or size must read as no backup at all. The last test covers the day
// count in which such times are held.
TEST(IdBackup, IsATimeALengthAndTheSerialText) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("controllerIdBackup.ust").toStdString();
    ASSERT_TRUE(U::WriteIdBackup(path, {45000.5, "1005120309004 2"}));
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Eight bytes of time, four of length and 15 characters of serial. With neither settings,
    // firmware nor failure given, nothing follows the text. The assertion also guards the
    // eight-byte copy below.
    ASSERT_EQ(bytes.size(), 8 + 4 + 15);
    double written = 0;
    std::memcpy(&written, bytes.constData(), 8);
    EXPECT_DOUBLE_EQ(written, 45000.5);
    // The length is little-endian: 15 is 0F 00 00 00. The explicit size 4 is needed because the
    // literal holds zero bytes, at which a plain C string would end.
    EXPECT_EQ(bytes.mid(8, 4), QByteArray("\x0F\x00\x00\x00", 4));
    EXPECT_EQ(bytes.mid(12).toStdString(), "1005120309004 2");
    const std::optional<U::TIdBackup> back = U::ReadIdBackup(path);
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->written, 45000.5);
    EXPECT_EQ(back->serial, "1005120309004 2");
}

// The settings backup made with the identity is recorded after the serial text, so the
// fields before it read as they always did; a file without the record records nothing.
TEST(IdBackup, RecordsTheSettingsBackupMadeWithIt) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("controllerIdBackup.ust").toStdString();
    const QByteArray settings("NoweUstV2 settings");
    const U::TIdBackup cases[] = {
        {45000.5, "0102", U::TIdBackup::kSettingsWritten, U::SettingsDigest(settings)},
        {45000.5, "0102", U::TIdBackup::kNoSettings, {}},
        {45000.5, "0102", U::TIdBackup::kSettingsUnknown, {}},
    };
    for (const U::TIdBackup& c : cases) {
        // Each case overwrites the same path. The last one is shorter than the one before, 16
        // bytes after 53, so the size check also shows that no old tail survives.
        ASSERT_TRUE(U::WriteIdBackup(path, c));
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The literal is split because a hex escape takes in every hex digit after it: joined,
        // \x00 would swallow 0102.
        EXPECT_EQ(bytes.mid(8, 8), QByteArray("\x04\x00\x00\x00" "0102", 8)) << c.settings;
        // The 37 bytes are a four-byte tag, one byte of kind and a 32-byte digest. kNoSettings
        // still writes the record, so "none was made" stays distinct from kSettingsUnknown, which
        // writes nothing.
        EXPECT_EQ(bytes.size(), c.settings == U::TIdBackup::kSettingsUnknown ? 16 : 16 + 37) << c.settings;
        const std::optional<U::TIdBackup> back = U::ReadIdBackup(path);
        ASSERT_TRUE(back) << c.settings;
        EXPECT_EQ(back->serial, "0102");
        EXPECT_EQ(back->settings, c.settings);
        EXPECT_EQ(back->settingsDigest, c.settingsDigest);
        // Only a recorded digest can tie settings to a backup; the other two states must refuse
        // even the same bytes.
        EXPECT_EQ(U::BelongsTo(settings, back), c.settings == U::TIdBackup::kSettingsWritten) << c.settings;
        EXPECT_FALSE(U::BelongsTo(settings + " changed", back)) << c.settings;
    }
    EXPECT_FALSE(U::BelongsTo(settings, std::nullopt));
}

// The firmware the controller ran when the update started follows the settings record; a file
// without it says nothing of that firmware.
TEST(IdBackup, RecordsTheFirmwareBeforeTheUpdate) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("controllerIdBackup.ust").toStdString();
    const U::TFirmwareIdentity firmware{8, 9, 2012, 11, 30, 23, 59, 58};
    U::TIdBackup backup{45000.5, "0102", U::TIdBackup::kNoSettings, {}, firmware};
    ASSERT_TRUE(U::WriteIdBackup(path, backup));
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), 16 + 37 + 20);
    // The firmware record is the tag FWB1 and eight 16-bit little-endian fields, 4 + 16 = 20
    // bytes. The first two fields, 8 and 9, are 08 00 and 09 00.
    EXPECT_EQ(bytes.mid(16 + 37, 8), QByteArray("FWB1\x08\x00\x09\x00", 8));
    // The third field is 2012 = 0x07DC, stored as DC 07, which shows that a value above one byte
    // keeps both halves.
    EXPECT_EQ(bytes.mid(16 + 37 + 8, 2), QByteArray("\xDC\x07", 2));
    const std::optional<U::TIdBackup> back = U::ReadIdBackup(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->serial, "0102");
    EXPECT_EQ(back->settings, U::TIdBackup::kNoSettings);
    EXPECT_EQ(back->firmwareBefore, firmware);

    backup.firmwareBefore.reset();
    ASSERT_TRUE(U::WriteIdBackup(path, backup));
    const std::optional<U::TIdBackup> without = U::ReadIdBackup(path);
    ASSERT_TRUE(without);
    EXPECT_FALSE(without->firmwareBefore);
}

// An update seen to fail marks the backup last, with or without the firmware record before
// it; a backup without the mark tells of no failure.
TEST(IdBackup, MarksAnUpdateSeenToFail) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("controllerIdBackup.ust").toStdString();
    const U::TFirmwareIdentity firmware{8, 9, 2012, 11, 30, 23, 59, 58};
    // Sizes are 77, 57 and 73 bytes. The second case puts the mark straight after the settings
    // record, so a reader must tell FWB1 from FAIL by the tag and not by position.
    const struct {
        std::optional<U::TFirmwareIdentity> firmware;
        bool failed;
        qsizetype size;
    } cases[] = {
        {firmware, true, 16 + 37 + 20 + 4},
        {std::nullopt, true, 16 + 37 + 4},
        {firmware, false, 16 + 37 + 20},
    };
    for (const auto& c : cases) {
        U::TIdBackup backup{45000.5, "0102", U::TIdBackup::kSettingsWritten, std::string(32, 'd'),
                            c.firmware};
        backup.updateFailed = c.failed;
        ASSERT_TRUE(U::WriteIdBackup(path, backup));
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ASSERT_EQ(bytes.size(), c.size);
        EXPECT_EQ(bytes.endsWith("FAIL"), c.failed);
        const std::optional<U::TIdBackup> back = U::ReadIdBackup(path);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->updateFailed, c.failed);
        EXPECT_EQ(back->firmwareBefore, c.firmware);
        EXPECT_EQ(back->settingsDigest, std::string(32, 'd'));
    }
}

TEST(IdBackup, ASerialNeverProgrammedOrNeverReadMatchesNoController) {
    for (const char* serial : {"", "00000000000000000000000000000000", "0"}) {
        EXPECT_TRUE(U::IsUnknownSerial(serial)) << serial;
    }
    // One digit other than zero is enough to make a serial known, even behind a run of zeros.
    for (const char* serial : {"1005120309000042", "00000000000000000000000000000001"}) {
        EXPECT_FALSE(U::IsUnknownSerial(serial)) << serial;
    }
}

TEST(IdBackup, AMissingShortOrOversizedFileIsNoBackup) {
    QTemporaryDir dir;
    // The file closes as the lambda returns, so its bytes are on disk before ReadIdBackup opens
    // it. EXPECT is used since ASSERT cannot leave a function that returns a value.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path.toStdString();
    };
    QByteArray eightBytes(8, '\0');
    // Each case breaks one rule. "Length beyond the end" claims 5 characters but holds 2; "bytes
    // after the text" claims 1 and leaves BC, which starts no record. In "oversized" the length 00
    // 01 00 00 is 256 and agrees with the text, so only a limit on size refuses it. A bad later
    // record discards the whole backup, although the serial before it is intact.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"time only", eightBytes},
        {"length beyond the end", eightBytes + QByteArray("\x05\x00\x00\x00" "AB", 6)},
        {"bytes after the text", eightBytes + QByteArray("\x01\x00\x00\x00" "ABC", 7)},
        {"negative length", eightBytes + QByteArray("\xFF\xFF\xFF\xFF", 4)},
        {"oversized", eightBytes + QByteArray("\x00\x01\x00\x00", 4) + QByteArray(256, 'A')},
        {"a record of another tag", eightBytes + QByteArray("\x01\x00\x00\x00" "A" "UST2\x01", 10) + QByteArray(32, 'd')},
        {"a record of an unknown kind", eightBytes + QByteArray("\x01\x00\x00\x00" "A" "UST1\x02", 10) + QByteArray(32, 'd')},
        {"a record cut short", eightBytes + QByteArray("\x01\x00\x00\x00" "A" "UST1\x01", 10) + QByteArray(31, 'd')},
        {"a firmware record of another tag",
         eightBytes + QByteArray("\x01\x00\x00\x00" "A" "UST1\x00", 10) + QByteArray(32, 'd') + "FWB2" + QByteArray(16, '\x01')},
        {"a firmware record cut short",
         eightBytes + QByteArray("\x01\x00\x00\x00" "A" "UST1\x00", 10) + QByteArray(32, 'd') + "FWB1" + QByteArray(15, '\x01')},
        {"a failure's mark of another tag",
         eightBytes + QByteArray("\x01\x00\x00\x00" "A" "UST1\x00", 10) + QByteArray(32, 'd') + "FAIX"},
        {"a failure's mark before the firmware record",
         eightBytes + QByteArray("\x01\x00\x00\x00" "A" "UST1\x00", 10) + QByteArray(32, 'd') + "FAIL" + "FWB1" +
             QByteArray(16, '\x01')},
        {"bytes after the failure's mark",
         eightBytes + QByteArray("\x01\x00\x00\x00" "A" "UST1\x00", 10) + QByteArray(32, 'd') + "FAILx"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(U::ReadIdBackup(write(c.name, c.bytes))) << c.name;
    }
    EXPECT_FALSE(U::ReadIdBackup(dir.filePath("missing").toStdString()));
}

// A pipe in the backup's place would hold the update for ever, a device fill the memory.
TEST(IdBackup, APipeADeviceAFolderOrAnOversizedFileIsNoBackupAndNothingWaits) {
    UnreadableFiles files(U::kMaxIdBackupSize, ".ust");
    for (const UnreadableFiles::Case& c : files.Cases()) {
        EXPECT_FALSE(U::ReadIdBackup(c.path)) << c.what;
    }
    // The loop alone cannot tell a prompt refusal from one that came after a wait, so the wait is
    // checked separately.
    EXPECT_FALSE(files.Rescued()) << "the reader waited on the pipe";
    // The largest backup the fields make is read.
    QTemporaryDir dir;
    const std::string path = dir.filePath("controllerIdBackup.ust").toStdString();
    // Every part is at its largest: 12 bytes of time and length, the longest serial, 37 of
    // settings, 20 of firmware and 4 of failure mark, which is kMaxSerialTextLength + 73.
    U::TIdBackup largest{1.0, std::string(U::kMaxSerialTextLength, 'A'), U::TIdBackup::kSettingsWritten,
                         std::string(32, 'd'),
                         U::TFirmwareIdentity{65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535}};
    largest.updateFailed = true;
    ASSERT_TRUE(U::WriteIdBackup(path, largest));
    // Equality ties the limit to the layout: a field added to the format without raising
    // kMaxIdBackupSize fails here. The read below shows that the limit itself is still accepted.
    EXPECT_EQ(QFileInfo(QString::fromStdString(path)).size(), U::kMaxIdBackupSize);
    EXPECT_TRUE(U::ReadIdBackup(path));
}

// A day count holds a date and a time as a clock shows them: in every zone of the PC, the
// same fields give the same count and come back from it unchanged.
TEST(IdBackup, TimesCountDaysFromTheEndOf1899AsTheClockShowsThem) {
    // Day 0 is 30 December 1899, so 1 January 1900 is day 2 and noon adds a half: 2.5. The time of
    // day is its seconds over 86400; 09:15:30 is 33330 seconds, about 0.3858.
    const struct {
        QDate date;
        QTime time;
        double days;
    } cases[] = {{QDate(1900, 1, 1), QTime(12, 0), 2.5},
                 {QDate(2009, 1, 20), QTime(9, 15, 30), 39833 + (9 * 3600 + 15 * 60 + 30) / 86400.0},
                 {QDate(2017, 6, 1), QTime(8, 0), 42887 + 8 / 24.0}};
    DatesOfTheProgramForTest dates;
    for (const char* zone : DatesOfTheProgramForTest::kZonesWithHistory) {
        SCOPED_TRACE(zone);
        dates.UseZone(zone);
        for (const auto& c : cases) {
            EXPECT_NEAR(U::ToDateTime(QDateTime(c.date, c.time)), c.days, 1e-9);
            // The same clock fields marked as UTC must give the same count. A conversion through
            // the instant would shift it by the zone's offset, 1/24 of a day for one hour, far
            // beyond the 1e-9 allowed.
            EXPECT_NEAR(U::ToDateTime(QDateTime(c.date, c.time, Qt::UTC)), c.days, 1e-9);
            const QDateTime back = U::FromDateTime(c.days);
            EXPECT_EQ(back.date(), c.date);
            // QTime compares to the millisecond, so a count that falls just short of the second
            // must be rounded: 09:15:29.999 for 09:15:30 would fail.
            EXPECT_EQ(back.time(), c.time);
        }
    }
}

} // namespace
