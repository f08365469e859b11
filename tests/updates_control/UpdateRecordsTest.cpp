// The controllers' update records in "controllerIdBackup.ust": their layout, the files of earlier
// builds, several controllers in one file, the files that hold no records, and what a
// connection of a controller does about its record, as one table.

#include "DatesOfTheProgramForTest.h"
#include "TUpdateRecords.h"
#include "UnreadableFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using R = TUpdateRecords;
using O = TUpdateRecord::TOutcome;

QByteArray Le32(std::uint32_t value) {
    QByteArray bytes;
    for (int i = 0; i < 4; ++i) {
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFFU));
    }
    return bytes;
}

QByteArray Le64(double value) {
    std::uint64_t raw = 0;
    std::memcpy(&raw, &value, sizeof raw);
    QByteArray bytes;
    for (int i = 0; i < 8; ++i) {
        bytes.append(static_cast<char>((raw >> (8 * i)) & 0xFFU));
    }
    return bytes;
}

QByteArray Identity(const TFirmwareIdentity& identity) {
    QByteArray bytes;
    for (const std::uint16_t number : identity) {
        bytes.append(static_cast<char>(number & 0xFF));
        bytes.append(static_cast<char>(number >> 8));
    }
    return bytes;
}

// The fields before the optional parts: the time, the serial text and the settings record.
QByteArray Head(const std::string& serial, int settings = TUpdateRecord::kNoSettings,
                const QByteArray& digest = QByteArray(32, '\0')) {
    QByteArray bytes = Le64(45000.5) + Le32(static_cast<std::uint32_t>(serial.size())) + QByteArray::fromStdString(serial);
    if (settings != TUpdateRecord::kSettingsUnknown) {
        bytes += QByteArray("UST1") + static_cast<char>(settings) + digest;
    }
    return bytes;
}

const TFirmwareIdentity kBefore{8, 9, 2012, 11, 30, 23, 59, 58};
const TFirmwareIdentity kImage{8, 12, 2017, 6, 1, 8, 0, 0};

class Records : public testing::Test {
protected:
    [[nodiscard]] TUpdateRecords InFolder() const { return TUpdateRecords(dir.path().toStdString() + "/"); }
    void WriteFile(const QByteArray& bytes) const {
        QFile file(QString::fromStdString(InFolder().Path()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    [[nodiscard]] QByteArray FileBytes() const {
        QFile file(QString::fromStdString(InFolder().Path()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

// Every part of a record, in its place: what an earlier build wrote comes first, so the time
// and the serial text read as they always did.
TEST_F(Records, ARecordIsItsTimeItsSerialAndItsPartsInTheirOrder) {
    TUpdateRecord record;
    record.started = 45000.5;
    record.serial = "1005120309004 2";
    record.settings = TUpdateRecord::kSettingsWritten;
    record.settingsDigest = std::string(32, 'd');
    record.firmwareBefore = kBefore;
    record.image = kImage;
    record.backupMade = 44999.25;
    record.backupName = "settingsBackup-20240506-100000.ust";
    record.everySegmentAccepted = true;
    record.outcome = O::Took;
    ASSERT_TRUE(InFolder().Put(record));
    const QByteArray expected = Head("1005120309004 2", 1, QByteArray(32, 'd')) + "FWB1" + Identity(kBefore) +
                                "IMG1" + Identity(kImage) + "BKT1" + Le64(44999.25) + "BKF1" +
                                static_cast<char>(record.backupName.size()) +
                                QByteArray::fromStdString(record.backupName) + "ACC1" + "OUT1" + '\x01';
    EXPECT_EQ(FileBytes().toHex(), expected.toHex());
    const std::vector<TUpdateRecord> back = InFolder().All();
    ASSERT_EQ(back.size(), 1U);
    EXPECT_EQ(back[0].started, 45000.5);
    EXPECT_EQ(back[0].serial, record.serial);
    EXPECT_EQ(back[0].settingsDigest, record.settingsDigest);
    EXPECT_EQ(back[0].firmwareBefore, kBefore);
    EXPECT_EQ(back[0].image, kImage);
    EXPECT_EQ(back[0].backupMade, 44999.25);
    EXPECT_EQ(back[0].backupName, record.backupName);
    EXPECT_TRUE(back[0].everySegmentAccepted);
    EXPECT_EQ(back[0].outcome, O::Took);
}

// The files earlier builds wrote: the earliest held the time and the serial alone, the next ones
// the settings record, the firmware before and the mark of a failure.
TEST_F(Records, AFileOfAnEarlierBuildReadsAsTheRecordItKept) {
    const struct {
        const char* what;
        QByteArray bytes;
        int settings;
        std::optional<TFirmwareIdentity> before;
        O outcome;
    } cases[] = {
        {"time and serial", Head("0102", TUpdateRecord::kSettingsUnknown), TUpdateRecord::kSettingsUnknown,
         std::nullopt, O::Awaited},
        {"with the settings record", Head("0102", 1, QByteArray(32, 'd')), TUpdateRecord::kSettingsWritten,
         std::nullopt, O::Awaited},
        {"with the firmware before", Head("0102") + "FWB1" + Identity(kBefore), TUpdateRecord::kNoSettings, kBefore,
         O::Awaited},
        {"marked failed", Head("0102") + "FWB1" + Identity(kBefore) + "FAIL", TUpdateRecord::kNoSettings, kBefore,
         O::DidNotTake},
        {"marked failed, no firmware", Head("0102", 1, QByteArray(32, 'd')) + "FAIL",
         TUpdateRecord::kSettingsWritten, std::nullopt, O::DidNotTake},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(c.bytes);
        const std::vector<TUpdateRecord> read = InFolder().All();
        ASSERT_EQ(read.size(), 1U);
        EXPECT_EQ(read[0].serial, "0102");
        EXPECT_EQ(read[0].settings, c.settings);
        EXPECT_EQ(read[0].firmwareBefore, c.before);
        EXPECT_FALSE(read[0].image);
        EXPECT_EQ(read[0].outcome, c.outcome);
        // Written again, the earliest layout stays as it was.
        if (c.settings == TUpdateRecord::kSettingsUnknown) {
            EXPECT_EQ(R::Encode(read), c.bytes);
        }
    }
}

// One record per controller: a new one takes the place of its controller's, the newest last;
// controllers without a serial number are not told apart, and never found by it.
TEST_F(Records, EachControllerHasOneRecordAndTheOldestGoFirst) {
    const TUpdateRecords records = InFolder();
    const auto record = [](const std::string& serial, double started) {
        TUpdateRecord made;
        made.serial = serial;
        made.started = started;
        made.settings = TUpdateRecord::kNoSettings;
        return made;
    };
    ASSERT_TRUE(records.Put(record("A", 1)));
    ASSERT_TRUE(records.Put(record("B", 2)));
    ASSERT_TRUE(records.Put(record("A", 3)));
    ASSERT_TRUE(records.Put(record("", 4)));
    ASSERT_TRUE(records.Put(record("0000", 5)));
    std::vector<TUpdateRecord> all = records.All();
    ASSERT_EQ(all.size(), 3U);
    EXPECT_EQ(all[0].serial, "B");
    EXPECT_EQ(all[1].serial, "A");
    EXPECT_EQ(all[1].started, 3);
    EXPECT_EQ(all[2].serial, "0000");
    EXPECT_FALSE(records.Find("0000"));
    EXPECT_FALSE(records.Find(""));
    ASSERT_TRUE(records.Find("B"));
    EXPECT_EQ(records.Find("B")->started, 2);
    EXPECT_TRUE(FileBytes().contains("NEXT"));

    ASSERT_TRUE(records.Remove("B"));
    ASSERT_TRUE(records.Remove(""));
    EXPECT_EQ(records.All().size(), 1U);
    ASSERT_TRUE(records.Remove("A"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(records.Path()))) << "the last record takes the file with it";

    for (std::size_t i = 0; i < R::kMaxRecords + 2; ++i) {
        ASSERT_TRUE(records.Put(record("S" + std::to_string(i), static_cast<double>(i))));
    }
    all = records.All();
    ASSERT_EQ(all.size(), R::kMaxRecords);
    EXPECT_EQ(all.front().serial, "S2");
}

// A record of the earliest build, which has no tag after its serial, can only stand first in
// the file: judged and put again as the newest, it still does, and every other controller's
// record reads back beside it.
TEST_F(Records, AnEarliestBuildsRecordPutAgainKeepsEveryOtherRecordReadable) {
    const TUpdateRecords records = InFolder();
    WriteFile(Head("A", TUpdateRecord::kSettingsUnknown));
    TUpdateRecord other;
    other.serial = "B";
    other.started = 45001;
    other.settings = TUpdateRecord::kSettingsWritten;
    other.settingsDigest = std::string(32, 'd');
    ASSERT_TRUE(records.Put(other));
    std::optional<TUpdateRecord> earliest = records.Find("A");
    ASSERT_TRUE(earliest);
    earliest->outcome = O::Took;
    ASSERT_TRUE(records.Put(*earliest));
    const std::vector<TUpdateRecord> all = records.All();
    ASSERT_EQ(all.size(), 2U) << FileBytes().toHex().toStdString();
    EXPECT_TRUE(records.Find("A"));
    ASSERT_TRUE(records.Find("B"));
    EXPECT_EQ(records.Find("B")->settingsDigest, other.settingsDigest);
    // Encoded in any order, the records read back whole.
    for (const std::vector<TUpdateRecord>& order : {std::vector<TUpdateRecord>{other, *earliest},
                                                    std::vector<TUpdateRecord>{*earliest, other}}) {
        const std::optional<std::vector<TUpdateRecord>> back = R::Decode(R::Encode(order));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->size(), 2U);
    }
}

TEST_F(Records, ASerialNeverProgrammedOrNeverReadMatchesNoController) {
    for (const char* serial : {"", "00000000000000000000000000000000", "0"}) {
        EXPECT_TRUE(R::IsUnknownSerial(serial)) << serial;
    }
    for (const char* serial : {"1005120309000042", "00000000000000000000000000000001"}) {
        EXPECT_FALSE(R::IsUnknownSerial(serial)) << serial;
    }
}

TEST_F(Records, BytesThatAreNotWholeRecordsAreNoRecords) {
    const QByteArray eight(8, '\0');
    const QByteArray one = Head("A");
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"time only", eight},
        {"length beyond the end", eight + QByteArray("\x05\x00\x00\x00" "AB", 6)},
        {"negative length", eight + QByteArray("\xFF\xFF\xFF\xFF", 4)},
        {"oversized serial", eight + QByteArray("\x00\x01\x00\x00", 4) + QByteArray(256, 'A')},
        {"bytes after the text", eight + QByteArray("\x01\x00\x00\x00" "ABC", 7)},
        {"a settings record of another tag", Head("A", TUpdateRecord::kSettingsUnknown) + "UST2\x01" + QByteArray(32, 'd')},
        {"a settings record of an unknown kind", Head("A", 2)},
        {"a settings record cut short", Head("A", TUpdateRecord::kSettingsUnknown) + "UST1\x01" + QByteArray(31, 'd')},
        {"a firmware record cut short", one + "FWB1" + QByteArray(15, '\x01')},
        {"a part of another tag", one + "FWB2" + QByteArray(16, '\x01')},
        {"parts out of their order", one + "IMG1" + Identity(kImage) + "FWB1" + Identity(kBefore)},
        {"a failure's mark before the firmware", one + "FAIL" + "FWB1" + Identity(kBefore)},
        {"an unknown outcome", one + "OUT1\x03"},
        {"a backup named by a path", one + "BKF1\x0B" + "../x/y.ustx"},
        {"a backup of another name", one + "BKF1\x08" + "evil.ust"},
        {"a backup name cut short", one + "BKF1\x20" + "settingsBackup.ust"},
        {"a backup name ending in a line end", one + "BKF1\x13" + "settingsBackup.ust\n"},
        {"bytes after the last part", one + "OUT1\x01x"},
        {"a next record announced and missing", one + "NEXT"},
        {"a next record cut short", one + "NEXT" + eight},
        {"an earliest-build record after another", one + "NEXT" + Head("B", TUpdateRecord::kSettingsUnknown)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(R::Decode(c.bytes)) << c.name;
        WriteFile(c.bytes);
        EXPECT_TRUE(InFolder().All().empty()) << c.name;
    }
    EXPECT_TRUE(R::Decode(one + "NEXT" + Head("B")));
    ASSERT_TRUE(QFile::remove(QString::fromStdString(InFolder().Path())));
    EXPECT_TRUE(InFolder().All().empty()) << "a missing file";
}

// A pipe in the file's place would hold the update for ever, a device fill the memory.
TEST_F(Records, APipeADeviceAFolderOrAnOversizedFileHoldsNoRecordsAndNothingWaits) {
    UnreadableFiles files(R::kMaxFileSize, ".ust");
    for (const UnreadableFiles::Case& c : files.Cases()) {
        EXPECT_TRUE(R::Read(c.path).empty()) << c.what;
    }
    EXPECT_FALSE(files.Rescued()) << "the reader waited on the pipe";
    // The largest file the records make is read.
    std::vector<TUpdateRecord> largest;
    for (std::size_t i = 0; i < R::kMaxRecords; ++i) {
        TUpdateRecord record;
        record.serial = std::string(R::kMaxSerialTextLength - 2, 'A') + std::to_string(10 + i);
        record.settings = TUpdateRecord::kSettingsWritten;
        record.settingsDigest = std::string(32, 'd');
        record.firmwareBefore = TFirmwareIdentity{65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535};
        record.image = record.firmwareBefore;
        record.backupMade = 1.0;
        // The longest name the records give a backup.
        record.backupName = "settingsBackup-20240506-100000-100.ust";
        record.everySegmentAccepted = true;
        record.outcome = O::DidNotTake;
        largest.push_back(record);
    }
    ASSERT_TRUE(InFolder().WriteAll(largest));
    EXPECT_LE(QFileInfo(QString::fromStdString(InFolder().Path())).size(), R::kMaxFileSize);
    EXPECT_EQ(InFolder().All().size(), R::kMaxRecords);
}

// A link put at the records' name is no record file: what it leads to is neither read as
// records nor written over; the next record written takes the link's place.
TEST_F(Records, ALinkAtTheRecordsNameIsNeitherReadNorWrittenThrough) {
    const TUpdateRecords records = InFolder();
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("someone's file");
    TUpdateRecord kept;
    kept.serial = "A";
    kept.settings = TUpdateRecord::kNoSettings;
    const QByteArray asRecords = R::Encode({kept});
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(asRecords), asRecords.size());
    }
    ASSERT_TRUE(QFile::link(target, QString::fromStdString(records.Path())));
    EXPECT_TRUE(records.All().empty()) << "read through the link";
    TUpdateRecord written;
    written.serial = "B";
    written.settings = TUpdateRecord::kNoSettings;
    ASSERT_TRUE(records.Put(written));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), asRecords) << "written through the link";
    EXPECT_FALSE(QFileInfo(QString::fromStdString(records.Path())).isSymLink());
    ASSERT_EQ(records.All().size(), 1U);
    EXPECT_EQ(records.All()[0].serial, "B");
}

// A day count holds a date and a time as a clock shows them: in every zone of the PC, the
// same fields give the same count and come back from it unchanged.
TEST_F(Records, TimesCountDaysFromTheEndOf1899AsTheClockShowsThem) {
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
            EXPECT_NEAR(ToDateTime(QDateTime(c.date, c.time)), c.days, 1e-9);
            EXPECT_NEAR(ToDateTime(QDateTime(c.date, c.time, Qt::UTC)), c.days, 1e-9);
            const QDateTime back = FromDateTime(c.days);
            EXPECT_EQ(back.date(), c.date);
            EXPECT_EQ(back.time(), c.time);
        }
    }
}

// The image's own build, or its version in a build other than the one it ran before; with
// nothing known of the firmware before, the version alone.
TEST(UpdateRecord, TheControllerRunsTheImagesFirmware) {
    const TFirmwareIdentity sameVersionOtherBuild{8, 12, 2010, 5, 14, 7, 0, 0};
    const TFirmwareIdentity otherVersion{8, 11, 2017, 6, 1, 8, 0, 0};
    const struct {
        const char* what;
        TFirmwareIdentity current;
        std::optional<TFirmwareIdentity> before;
        bool runs;
    } cases[] = {
        {"the image's own build", kImage, kBefore, true},
        {"the image's own build, the same as before", kImage, kImage, true},
        {"the firmware before", kBefore, kBefore, false},
        {"the image's version, another build", sameVersionOtherBuild, kBefore, true},
        {"the image's version, the build it ran before", sameVersionOtherBuild, sameVersionOtherBuild, false},
        {"another version", otherVersion, kBefore, false},
        {"another version, nothing known before", otherVersion, std::nullopt, false},
        {"the image's version, nothing known before", sameVersionOtherBuild, std::nullopt, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunsImageFirmware(c.current, kImage, c.before), c.runs) << c.what;
    }
}

// What a connection of the controller does about its record, for every outcome it may hold,
// with and without a settings backup, within the hour of its update and after it.
TEST(UpdateRecord, EveryConnectionOfTheControllerDoesWhatItsRecordSays) {
    using A = TRecordAction;
    const TFirmwareIdentity old = kBefore;
    const struct {
        const char* what;
        O outcome;
        bool image;
        bool backup;
        bool withinHour;
        TFirmwareIdentity current;
        A action;
        O judged;
    } cases[] = {
        {"awaited, back with the image's firmware", O::Awaited, true, true, true, kImage, A::WriteBack, O::Took},
        {"awaited, back with the image's firmware, no backup", O::Awaited, true, false, true, kImage, A::WriteBack,
         O::Took},
        {"awaited, back with the old firmware", O::Awaited, true, true, true, old, A::Hold, O::DidNotTake},
        {"awaited, back with the old firmware, no backup", O::Awaited, true, false, true, old, A::Hold,
         O::DidNotTake},
        {"awaited, back after the hour", O::Awaited, true, true, false, kImage, A::Hold, O::Awaited},
        {"awaited, no backup, back after the hour", O::Awaited, true, false, false, kImage, A::Drop, O::Awaited},
        {"took, its restore still to come", O::Took, true, true, true, kImage, A::WriteBack, O::Took},
        {"took, past the hour", O::Took, true, true, false, kImage, A::Hold, O::Took},
        {"did not take, now running the image's firmware", O::DidNotTake, true, true, true, kImage, A::Hold,
         O::DidNotTake},
        {"did not take, old firmware", O::DidNotTake, true, true, true, old, A::Hold, O::DidNotTake},
        {"did not take, no backup", O::DidNotTake, true, false, true, old, A::Hold, O::DidNotTake},
        {"did not take, no backup, past the hour", O::DidNotTake, true, false, false, old, A::Drop, O::DidNotTake},
        {"did not take, a backup, past the hour", O::DidNotTake, true, true, false, old, A::Hold, O::DidNotTake},
        {"an earlier build's record, the old firmware back", O::Awaited, false, true, true, old, A::Hold,
         O::DidNotTake},
        {"an earlier build's record, other firmware back", O::Awaited, false, true, true, kImage, A::WriteBack,
         O::Took},
    };
    for (const auto& c : cases) {
        TUpdateRecord record;
        record.serial = "0102";
        record.outcome = c.outcome;
        record.settings = c.backup ? TUpdateRecord::kSettingsWritten : TUpdateRecord::kNoSettings;
        record.firmwareBefore = old;
        if (c.image) {
            record.image = kImage;
        }
        const TRecordDecision decision = DecideAtConnection(record, c.current, c.withinHour);
        EXPECT_EQ(decision.action, c.action) << c.what;
        EXPECT_EQ(decision.outcome, c.judged) << c.what;
    }
}

} // namespace
