#include "TUpdateRecords.h"

#include "RegularFile.h"
#include "TSerializacjaDanych.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

using TOutcome = TUpdateRecord::TOutcome;

constexpr const char* kNextTag = "NEXT";
constexpr const char* kSettingsTag = "UST1";
constexpr const char* kFirmwareBeforeTag = "FWB1";
constexpr const char* kImageTag = "IMG1";
constexpr const char* kBackupTimeTag = "BKT1";
constexpr const char* kBackupNameTag = "BKF1";
constexpr const char* kAcceptedTag = "ACC1";
constexpr const char* kOutcomeTag = "OUT1";
// An earlier build's mark of an update seen to fail, read as such.
constexpr const char* kFailedTag = "FAIL";
constexpr qsizetype kTagLength = 4;
constexpr qsizetype kDigestLength = 32;
constexpr qsizetype kIdentityLength = 2 * static_cast<qsizetype>(std::tuple_size_v<TFirmwareIdentity>);

void AppendTag(QByteArray& bytes, const char* tag) {
    bytes.append(tag, kTagLength);
}

void AppendDouble(QByteArray& bytes, double value) {
    std::uint64_t raw = 0;
    std::memcpy(&raw, &value, sizeof raw);
    for (int i = 0; i < 8; ++i) {
        bytes.append(static_cast<char>((raw >> (8 * i)) & 0xFFU));
    }
}

void AppendIdentity(QByteArray& bytes, const TFirmwareIdentity& identity) {
    for (const std::uint16_t number : identity) {
        bytes.append(static_cast<char>(number & 0xFFU));
        bytes.append(static_cast<char>(number >> 8U));
    }
}

void AppendRecord(QByteArray& bytes, const TUpdateRecord& record) {
    AppendDouble(bytes, record.started);
    const auto length = static_cast<std::uint32_t>(record.serial.size());
    for (int i = 0; i < 4; ++i) {
        bytes.append(static_cast<char>((length >> (8 * i)) & 0xFFU));
    }
    bytes.append(record.serial.data(), static_cast<qsizetype>(record.serial.size()));
    if (record.settings == TUpdateRecord::kSettingsUnknown) {
        return;
    }
    AppendTag(bytes, kSettingsTag);
    bytes.append(static_cast<char>(record.HasSettingsBackup() ? 1 : 0));
    QByteArray digest = record.HasSettingsBackup() ? QByteArray::fromStdString(record.settingsDigest) : QByteArray();
    digest.resize(kDigestLength, '\0');
    bytes.append(digest);
    if (record.firmwareBefore) {
        AppendTag(bytes, kFirmwareBeforeTag);
        AppendIdentity(bytes, *record.firmwareBefore);
    }
    if (record.image) {
        AppendTag(bytes, kImageTag);
        AppendIdentity(bytes, *record.image);
    }
    if (record.backupMade) {
        AppendTag(bytes, kBackupTimeTag);
        AppendDouble(bytes, *record.backupMade);
    }
    if (!record.backupName.empty()) {
        AppendTag(bytes, kBackupNameTag);
        bytes.append(static_cast<char>(record.backupName.size()));
        bytes.append(QByteArray::fromStdString(record.backupName));
    }
    if (record.everySegmentAccepted) {
        AppendTag(bytes, kAcceptedTag);
    }
    AppendTag(bytes, kOutcomeTag);
    bytes.append(static_cast<char>(record.outcome));
}

// Reads one record from `at` on; false when the bytes there are not one.
class TRecordReader {
public:
    TRecordReader(const QByteArray& bytes, qsizetype at) : bytes_(bytes), at_(at) {}

    [[nodiscard]] qsizetype At() const { return at_; }

    [[nodiscard]] bool Read(TUpdateRecord& record) {
        std::uint32_t length = 0;
        if (!Double(record.started) || !std::isfinite(record.started) || !Has(4)) {
            return false;
        }
        for (int i = 0; i < 4; ++i) {
            length |= static_cast<std::uint32_t>(Byte(at_ + i)) << (8 * i);
        }
        at_ += 4;
        if (length > static_cast<std::uint32_t>(TUpdateRecords::kMaxSerialTextLength) ||
            !Has(static_cast<qsizetype>(length))) {
            return false;
        }
        record.serial.assign(bytes_.constData() + at_, length);
        at_ += static_cast<qsizetype>(length);
        // A record of the earliest build ends with its serial text.
        if (!Tag(kSettingsTag)) {
            record.settings = TUpdateRecord::kSettingsUnknown;
            return AtEndOrNext();
        }
        if (!Has(1 + kDigestLength) || Byte(at_) > 1) {
            return false;
        }
        record.settings = Byte(at_) == 1 ? TUpdateRecord::kSettingsWritten : TUpdateRecord::kNoSettings;
        if (record.HasSettingsBackup()) {
            record.settingsDigest = bytes_.mid(at_ + 1, kDigestLength).toStdString();
        }
        at_ += 1 + kDigestLength;
        // The optional parts, each where it is kept, in this order.
        if (Tag(kFirmwareBeforeTag) && !Identity(record.firmwareBefore)) {
            return false;
        }
        if (Tag(kImageTag) && !Identity(record.image)) {
            return false;
        }
        if (Tag(kBackupTimeTag)) {
            double made = 0;
            if (!Double(made) || !std::isfinite(made)) {
                return false;
            }
            record.backupMade = made;
        }
        if (Tag(kBackupNameTag)) {
            if (!Has(1)) {
                return false;
            }
            const qsizetype nameLength = Byte(at_);
            if (!Has(1 + nameLength)) {
                return false;
            }
            record.backupName = bytes_.mid(at_ + 1, nameLength).toStdString();
            at_ += 1 + nameLength;
            if (!TUpdateRecords::IsBackupName(record.backupName)) {
                return false;
            }
        }
        record.everySegmentAccepted = Tag(kAcceptedTag);
        if (Tag(kOutcomeTag)) {
            if (!Has(1) || Byte(at_) > static_cast<std::uint8_t>(TOutcome::DidNotTake)) {
                return false;
            }
            record.outcome = static_cast<TOutcome>(Byte(at_));
            ++at_;
        } else if (Tag(kFailedTag)) {
            record.outcome = TOutcome::DidNotTake;
        }
        return AtEndOrNext();
    }

private:
    [[nodiscard]] bool Has(qsizetype count) const { return count >= 0 && bytes_.size() - at_ >= count; }
    [[nodiscard]] std::uint8_t Byte(qsizetype at) const { return static_cast<std::uint8_t>(bytes_[at]); }
    [[nodiscard]] bool Tag(const char* tag) {
        if (!Has(kTagLength) || std::memcmp(bytes_.constData() + at_, tag, kTagLength) != 0) {
            return false;
        }
        at_ += kTagLength;
        return true;
    }
    [[nodiscard]] bool Double(double& value) {
        if (!Has(8)) {
            return false;
        }
        std::uint64_t raw = 0;
        for (int i = 0; i < 8; ++i) {
            raw |= static_cast<std::uint64_t>(Byte(at_ + i)) << (8 * i);
        }
        std::memcpy(&value, &raw, sizeof value);
        at_ += 8;
        return true;
    }
    [[nodiscard]] bool Identity(std::optional<TFirmwareIdentity>& identity) {
        if (!Has(kIdentityLength)) {
            return false;
        }
        TFirmwareIdentity read{};
        for (std::size_t i = 0; i < read.size(); ++i) {
            const qsizetype number = at_ + 2 * static_cast<qsizetype>(i);
            read[i] = static_cast<std::uint16_t>(Byte(number) | Byte(number + 1) << 8U);
        }
        identity = read;
        at_ += kIdentityLength;
        return true;
    }
    // The record ends with the file or where the next one is announced.
    [[nodiscard]] bool AtEndOrNext() {
        return at_ == bytes_.size() || (Tag(kNextTag) && at_ < bytes_.size());
    }

    const QByteArray& bytes_;
    qsizetype at_;
};

// Two records are of one controller: the same serial, or both of serials no controller can
// be recognised by.
bool SameController(const TUpdateRecord& a, const std::string& serial) {
    const bool unknown = TUpdateRecords::IsUnknownSerial(serial);
    return unknown ? TUpdateRecords::IsUnknownSerial(a.serial) : a.serial == serial;
}

} // namespace

bool RunsImageFirmware(const TFirmwareIdentity& current, const TFirmwareIdentity& image,
                       const std::optional<TFirmwareIdentity>& before) {
    // A version other than the image's is never the new firmware.
    if (current[0] != image[0] || current[1] != image[1]) {
        return false;
    }
    return current == image || !before || current != *before;
}

TRecordDecision DecideAtConnection(const TUpdateRecord& record, const TFirmwareIdentity& current, bool withinHour) {
    if (!withinHour) {
        // Nothing goes back any more; a settings backup stays for the technician.
        return {record.HasSettingsBackup() ? TRecordAction::Hold : TRecordAction::Drop, record.outcome};
    }
    TOutcome outcome = record.outcome;
    if (outcome == TOutcome::Awaited) {
        if (record.image) {
            outcome = RunsImageFirmware(current, *record.image, record.firmwareBefore) ? TOutcome::Took
                                                                                      : TOutcome::DidNotTake;
        } else {
            // A record of an earlier build, which kept no image: the firmware it ran before
            // back means the update did not take; anything else went as it always did.
            outcome = record.firmwareBefore && *record.firmwareBefore == current ? TOutcome::DidNotTake
                                                                                 : TOutcome::Took;
        }
    }
    return {outcome == TOutcome::Took ? TRecordAction::WriteBack : TRecordAction::Hold, outcome};
}

TUpdateRecords::TUpdateRecords(std::string dataFolder) : dataFolder_(std::move(dataFolder)) {}

std::string TUpdateRecords::Path() const {
    return dataFolder_ + kFileName;
}

std::string TUpdateRecords::BackupPath(const TUpdateRecord& record) const {
    return dataFolder_ + (record.backupName.empty() ? std::string(kSettingsBackupName) : record.backupName);
}

std::vector<TUpdateRecord> TUpdateRecords::All() const {
    return Read(Path());
}

std::vector<TUpdateRecord> TUpdateRecords::Read(const std::string& path) {
    // Nothing but a regular file is read, and no more of it than the records can fill: a pipe
    // or a device in its place would wait for ever or never end, and a link would lead to a
    // file that is no record of this program's.
    std::string content;
    if (ReadRegularFileAtName(path, kMaxFileSize, content) != TFileRefusal::None) {
        return {};
    }
    return Decode(QByteArray::fromStdString(content)).value_or(std::vector<TUpdateRecord>{});
}

std::optional<TUpdateRecord> TUpdateRecords::Find(const std::string& serial) const {
    if (IsUnknownSerial(serial)) {
        return std::nullopt;
    }
    for (const TUpdateRecord& record : All()) {
        if (record.serial == serial) {
            return record;
        }
    }
    return std::nullopt;
}

bool TUpdateRecords::Put(const TUpdateRecord& record) const {
    std::vector<TUpdateRecord> records = All();
    std::erase_if(records, [&](const TUpdateRecord& kept) { return SameController(kept, record.serial); });
    records.push_back(record);
    return WriteAll(std::move(records));
}

bool TUpdateRecords::Remove(const std::string& serial) const {
    std::vector<TUpdateRecord> records = All();
    const std::size_t before = records.size();
    std::erase_if(records, [&](const TUpdateRecord& kept) { return SameController(kept, serial); });
    return records.size() == before || WriteAll(std::move(records));
}

bool TUpdateRecords::WriteAll(std::vector<TUpdateRecord> records) const {
    const QString path = QString::fromStdString(Path());
    if (records.empty()) {
        return !QFile::exists(path) || QFile::remove(path);
    }
    if (records.size() > kMaxRecords) {
        records.erase(records.begin(), records.end() - static_cast<std::ptrdiff_t>(kMaxRecords));
    }
    const QByteArray bytes = Encode(records);
    (void)QDir().mkpath(QFileInfo(path).absolutePath());
    // The old file goes only once the new one is complete; a link at the name is replaced, never
    // written through, so that no other file is ever written over with records.
    TSerializacjaDanych::TReplaceRules rules;
    rules.mode = kFileMode;
    try {
        return TSerializacjaDanych::ReplaceFileAtName(Path(), std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                                                      rules);
    } catch (const std::exception&) {
        return false;
    }
}

QByteArray TUpdateRecords::Encode(const std::vector<TUpdateRecord>& records) {
    // A record of the earliest build has no tag after its serial text, so it can only stand
    // first: put again as the newest, it would make the whole file unreadable.
    std::vector<const TUpdateRecord*> order;
    order.reserve(records.size());
    for (const TUpdateRecord& record : records) {
        order.push_back(&record);
    }
    std::stable_partition(order.begin(), order.end(), [](const TUpdateRecord* record) {
        return record->settings == TUpdateRecord::kSettingsUnknown;
    });
    QByteArray bytes;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i != 0) {
            AppendTag(bytes, kNextTag);
        }
        AppendRecord(bytes, *order[i]);
    }
    return bytes;
}

std::optional<std::vector<TUpdateRecord>> TUpdateRecords::Decode(const QByteArray& bytes) {
    std::vector<TUpdateRecord> records;
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (records.size() == kMaxRecords) {
            return std::nullopt;
        }
        TRecordReader reader(bytes, at);
        TUpdateRecord record;
        if (!reader.Read(record) || (record.settings == TUpdateRecord::kSettingsUnknown && !records.empty())) {
            return std::nullopt;
        }
        records.push_back(std::move(record));
        at = reader.At();
    }
    if (records.empty()) {
        return std::nullopt;
    }
    return records;
}

bool TUpdateRecords::IsUnknownSerial(const std::string& serial) {
    return serial.find_first_not_of('0') == std::string::npos;
}

bool TUpdateRecords::IsBackupName(const std::string& name) {
    // Anchored at both ends of the whole name: a "$" alone would let a line end follow.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("settingsBackup(-[0-9]{8}-[0-9]{6}(-[0-9]{1,3})?)?\\.ust")));
    return name.size() <= static_cast<std::size_t>(kMaxBackupNameLength) &&
           pattern.match(QString::fromStdString(name)).hasMatch();
}
