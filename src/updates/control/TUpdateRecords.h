#pragma once

#include "TDateTimeValue.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

/// The application firmware a controller runs, as it reports it: major and minor version,
/// then the build's year, month, day, hour, minute and second.
using TFirmwareIdentity = std::array<std::uint16_t, 8>;

/// What the program knows of the firmware update of one controller, told apart by its serial
/// number: what was backed up and when, the firmware it ran before, the image sent, and how
/// the update ended. It outlives the program's run, so that a controller that comes back late,
/// after a restart of the program or after another controller was updated, is judged by what
/// happened to it and to nothing else.
struct TUpdateRecord {
    /// No settings backup was made with the record.
    static constexpr int kNoSettings = 0;
    /// The settings backup of `settingsDigest` was made with it.
    static constexpr int kSettingsWritten = 1;
    /// A file written before the record was kept holds only the time and the serial.
    static constexpr int kSettingsUnknown = -1;

    enum class TOutcome : std::uint8_t {
        /// The update started, and no return of the controller was judged yet.
        Awaited = 0,
        /// The controller came back with the image's firmware.
        Took = 1,
        /// The upload broke off, or the controller came back without the image's firmware.
        DidNotTake = 2,
    };

    /// When the latest attempt started: the settings go back only within an hour of it.
    TDateTime started = 0;
    std::string serial;
    int settings = kSettingsUnknown;
    /// SHA-256 of the settings backup's bytes.
    std::string settingsDigest{};
    /// The settings backup's file in the data folder: empty for "settingsBackup.ust", else the
    /// name it was set aside under while another controller's backup took that name.
    std::string backupName{};
    /// When the settings backup was made; a retry keeps it, and with it this time.
    std::optional<TDateTime> backupMade{};
    /// The firmware the controller ran before the update, as far as it was told.
    std::optional<TFirmwareIdentity> firmwareBefore{};
    /// The image sent: its version and build time in the same order.
    std::optional<TFirmwareIdentity> image{};
    /// The controller took every segment of the image.
    bool everySegmentAccepted = false;
    TOutcome outcome = TOutcome::Awaited;

    [[nodiscard]] bool HasSettingsBackup() const { return settings == kSettingsWritten; }
    [[nodiscard]] TDateTime BackupMade() const { return backupMade.value_or(started); }
};

/// What a connection of a controller does about its record.
enum class TRecordAction {
    /// No record, or nothing left for one.
    Nothing,
    /// Write the settings backup back (or, with none made, the factory settings), then drop
    /// the record.
    WriteBack,
    /// Write nothing, keep the record and tell the technician what is kept and why.
    Hold,
    /// Write nothing and drop the record: it can never do anything any more.
    Drop,
};

struct TRecordDecision {
    TRecordAction action = TRecordAction::Nothing;
    /// The record's outcome once this connection judged the return.
    TUpdateRecord::TOutcome outcome = TUpdateRecord::TOutcome::Awaited;
};

/// The firmware the controller reports is the image's: the image's own build, or, of the
/// image's version, a build other than the one it ran before. With nothing known of the
/// firmware before, the image's version alone tells.
[[nodiscard]] bool RunsImageFirmware(const TFirmwareIdentity& current, const TFirmwareIdentity& image,
                                     const std::optional<TFirmwareIdentity>& before);

/// What a connection of the record's controller, running `current`, does. `withinHour`: the
/// connection comes within an hour of the record's attempt. A return awaited is judged here,
/// whatever the bound of the wait said; past the hour nothing is judged or written any more,
/// and only a settings backup is worth keeping.
[[nodiscard]] TRecordDecision DecideAtConnection(const TUpdateRecord& record, const TFirmwareIdentity& current,
                                                 bool withinHour);

/// The records of every controller in the data folder's "controllerIdBackup.ust". Each call
/// reads the file as it stands and writes it whole in place of the old one, so that what one
/// step leaves is what the next one finds, in this run or after a restart.
///
/// The file is the records one after another, each after the first behind the tag "NEXT".
/// A record is the time (a little-endian double), the serial text's length (32 bits) and the
/// text, then "UST1" with a byte saying whether a settings backup was made and its SHA-256
/// (zeros when none was), then the optional parts in this order: "FWB1" and the firmware
/// before, "IMG1" and the image sent (eight 16-bit numbers each), "BKT1" and the time the
/// backup was made, "BKF1" with a length byte and the backup's file name, "ACC1" when every
/// segment was accepted, "OUT1" and the outcome's byte. A file of an earlier build holds one
/// record, without any tag or with "FWB1" and "FAIL", the mark of an update seen to fail; a
/// record of the earliest build, without any tag, is kept as it was and always written first,
/// the only place it reads from.
class TUpdateRecords {
public:
    static constexpr const char* kFileName = "controllerIdBackup.ust";
    static constexpr const char* kSettingsBackupName = "settingsBackup.ust";
    /// At most this many serial-number bytes.
    static constexpr std::int32_t kMaxSerialTextLength = 64;
    static constexpr std::int32_t kMaxBackupNameLength = 64;
    /// The records kept at most; the oldest go first.
    static constexpr std::size_t kMaxRecords = 16;
    /// The file's permission bits: the records name the user's controllers and backups.
    static constexpr mode_t kFileMode = 0600;
    static constexpr std::int64_t kMaxRecordSize = 8 + 4 + kMaxSerialTextLength + (4 + 1 + 32) + (4 + 16) +
                                                   (4 + 16) + (4 + 8) + (4 + 1 + kMaxBackupNameLength) + 4 +
                                                   (4 + 1);
    static constexpr std::int64_t kMaxFileSize =
        static_cast<std::int64_t>(kMaxRecords) * kMaxRecordSize + static_cast<std::int64_t>(kMaxRecords - 1) * 4;

    /// The data folder, ending with a separator.
    explicit TUpdateRecords(std::string dataFolder);

    [[nodiscard]] std::string Path() const;
    /// The path of a record's settings backup.
    [[nodiscard]] std::string BackupPath(const TUpdateRecord& record) const;

    /// Every record; none for a missing file, and none for one that is no regular file, is
    /// larger than any it writes or does not read as records.
    [[nodiscard]] std::vector<TUpdateRecord> All() const;
    /// The records of the file at this path, read as `All` reads them.
    [[nodiscard]] static std::vector<TUpdateRecord> Read(const std::string& path);
    /// The record of this controller; never one of a serial number never programmed or never
    /// read, which two controllers may share.
    [[nodiscard]] std::optional<TUpdateRecord> Find(const std::string& serial) const;
    /// The record in place of the one of its serial (records of unknown serials count as one),
    /// as the newest; false when the file could not be written.
    [[nodiscard]] bool Put(const TUpdateRecord& record) const;
    /// Drops the record of this serial; the file goes with the last record.
    [[nodiscard]] bool Remove(const std::string& serial) const;
    /// Writes these records, or deletes the file when there are none.
    [[nodiscard]] bool WriteAll(std::vector<TUpdateRecord> records) const;

    [[nodiscard]] static QByteArray Encode(const std::vector<TUpdateRecord>& records);
    /// Nothing for bytes that are not whole records.
    [[nodiscard]] static std::optional<std::vector<TUpdateRecord>> Decode(const QByteArray& bytes);

    /// A serial number never programmed (empty) or never read (the bootloader's zeros): no
    /// controller can be recognised by it.
    [[nodiscard]] static bool IsUnknownSerial(const std::string& serial);
    /// A name the record may give its settings backup: "settingsBackup.ust" or one set aside
    /// beside it, never a path.
    [[nodiscard]] static bool IsBackupName(const std::string& name);

private:
    std::string dataFolder_;
};
