#pragma once

#include "Clock.h"
#include "TCzytnikAktualizacjiVark.h"
#include "TDateTimeValue.h"

#include <QByteArray>
#include <QDateTime>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class TAVirtualVark;
class TUpdateApplication;
class TKontrolerVark_v2;
class TVark_v2;

/// What the controller update window decides, without the window: the controller's row and
/// the package list, the questions and backups before an upload, the upload driven by the
/// window's 50 ms timer, the check that the controller came back with the new firmware, and
/// the settings written back after the reconnection (the same controller within one hour).
///
/// It speaks to the user through the program's dialog box only; the window shows the lists
/// and the progress and closes when `OnEnded` fires.
class TControllerUpdate {
public:
    static constexpr const char* kSettingsBackupName = "settingsBackup.ust";
    static constexpr const char* kIdBackupName = "controllerIdBackup.ust";
    /// The id backup holds a time, a length and at most this many serial-number bytes.
    static constexpr std::int32_t kMaxSerialTextLength = 64;
    /// The time, the length, the longest text, the record of the settings backup, the
    /// record of the firmware before the update and the mark of a failed update.
    static constexpr std::int64_t kMaxIdBackupSize = 8 + 4 + kMaxSerialTextLength + 4 + 1 + 32 + 4 + 16 + 4;
    static constexpr TMillis kUpdateTickMs = 50;
    static constexpr TMillis kNotifyTickMs = 500;
    /// How long the controller has to come back with the new firmware.
    static constexpr TMillis kVerifyBoundMs = 30000;
    static constexpr std::int64_t kRestoreWithinSeconds = 3600;

    /// The application firmware a controller runs, as it reports it: major and minor
    /// version, then the build's year, month, day, hour, minute and second.
    using TFirmwareIdentity = std::array<std::uint16_t, 8>;

    /// The time of writing and the controller's serial-number text, and which settings
    /// backup was written together with it. A settings backup is written back only into the
    /// controller of the identity backup it was made with: one left from another update or
    /// another controller is set aside, never loaded.
    struct TIdBackup {
        /// No record of a settings backup: a file written before the record was kept.
        static constexpr int kSettingsUnknown = -1;
        /// No settings backup was made with this identity backup.
        static constexpr int kNoSettings = 0;
        /// The settings backup of `settingsDigest` was made with it.
        static constexpr int kSettingsWritten = 1;

        TDateTime written = 0;
        std::string serial;
        int settings = kSettingsUnknown;
        /// SHA-256 of the settings backup's bytes.
        std::string settingsDigest{};
        /// The firmware the controller ran when the update started; none when the update
        /// started from its bootloader, where it is not known. Recorded only together with
        /// the settings record.
        std::optional<TFirmwareIdentity> firmwareBefore{};
        /// An update with these backups was seen to fail: nothing is written back until an
        /// update succeeds. Recorded only together with the settings record.
        bool updateFailed = false;
    };

    explicit TControllerUpdate(std::unique_ptr<TUpdateApplication> app);
    ~TControllerUpdate();
    TControllerUpdate(const TControllerUpdate&) = delete;
    TControllerUpdate& operator=(const TControllerUpdate&) = delete;

    // Binding and packages.
    /// Binds the model (null allowed) and reads the packages of both "Firmware/" folders and
    /// of every file picked before; says nothing about a missing key.
    void SetModel(std::shared_ptr<TAVirtualVark> model);
    [[nodiscard]] const std::shared_ptr<TAVirtualVark>& GetModel() const { return model_; }
    [[nodiscard]] const TCzytnikAktualizacjiVark& Packages() const { return reader_; }
    /// Shows "1030_3" when the last read found no valid package key; true when it did.
    bool ReportMissingKey();
    /// Reads a package picked by hand: "1030_3" without a key, "1030_2" for a file that does
    /// not open, "Upd_NoImageForDevice" for one without an image for this controller.
    /// True when the lists were read again with it.
    bool OpenPackage(const std::string& path);
    /// Device name, "model.type.board", firmware date and "major.minor" of the controller.
    [[nodiscard]] std::array<std::string, 4> ControllerRow() const;
    /// The texts of the four columns of image index.
    [[nodiscard]] std::array<std::string, 4> PackageRow(unsigned index) const;
    /// The controller is connected or can take an update.
    [[nodiscard]] bool MayShowWindow() const;
    /// While connected, 1301 (engine running) must read 0; "1000_1" otherwise.
    [[nodiscard]] bool RefuseWhileEngineRuns() const;

    // The update.
    /// The questions, the backups and the start of the upload of image index; false when
    /// nothing started (a refusal was shown, or the user said no).
    bool StartUpdate(unsigned index);
    /// One tick of the window's timer while `IsBusy`.
    void Tick();
    /// An upload or its check runs.
    [[nodiscard]] bool IsBusy() const { return phase_ != TPhase::Idle; }
    [[nodiscard]] bool IsUploading() const { return phase_ == TPhase::Uploading; }
    [[nodiscard]] double GetProgress() const;
    /// Segments still go out: the upload may yet be stopped.
    [[nodiscard]] bool IsSending() const;
    /// Whether the window may close now. While segments go out it asks whether to stop the
    /// update; once every segment was taken it asks whether to close while the controller's
    /// return is awaited, which goes on behind the window. The transfer goes on meanwhile,
    /// and a Yes that comes after its last segment closes the window without stopping it.
    [[nodiscard]] bool MayCloseWindow();
    /// The window closes: an upload still sending is aborted and the link closed; anything
    /// later goes on and is reported.
    void OnWindowClosed();
    /// Fired when the update has ended and its box was shown; the window closes then.
    std::function<void()> OnEnded;

    // After a reconnection.
    /// The restore of the backed-up settings and the notice "1829"; run on every refresh.
    void Process();
    /// A restore check or the notice waits for `Process`.
    [[nodiscard]] bool HasProcessWork() const {
        return restoreCheckPending_ || oldSettingsNotice_ || !restoreNotice_.empty();
    }
    void OnConnectionChanged();
    void OnControllerConnected();

    // The offer of new firmware.
    void SetAutoNotify(bool on) { autoNotify_ = on; }
    [[nodiscard]] bool GetAutoNotify() const { return autoNotify_; }
    /// Once per connection, while no box is open: the first image newer than the
    /// controller's firmware is offered with "1035"; the index when the user said yes.
    [[nodiscard]] std::optional<unsigned> OfferNewerFirmware();
    /// `OfferNewerFirmware` may still have something to offer: the offer is wanted and a
    /// connection came since it last looked.
    [[nodiscard]] bool MayOfferNewerFirmware() const { return autoNotify_ && newConnection_; }

    // The backup files.
    /// The program's folder, ending with a separator.
    [[nodiscard]] std::string GetProgramFolder() const;
    [[nodiscard]] std::string SettingsBackupPath() const;
    [[nodiscard]] std::string IdBackupPath() const;
    /// Writes the file in place of an older one only when complete. The record of the
    /// settings backup follows the serial text, so a reader that takes only the time and
    /// the serial reads the file as before; without a record nothing follows the text. The
    /// record of the firmware before the update follows the settings record.
    [[nodiscard]] static bool WriteIdBackup(const std::string& path, const TIdBackup& backup);
    /// Nothing for a missing file, or one shorter or longer than its fields say.
    [[nodiscard]] static std::optional<TIdBackup> ReadIdBackup(const std::string& path);
    /// The bytes of a settings backup: nothing unless it is a regular file of settings size.
    [[nodiscard]] static std::optional<QByteArray> ReadSettingsBackup(const std::string& path);
    /// The digest an identity backup records for these settings-backup bytes.
    [[nodiscard]] static std::string SettingsDigest(const QByteArray& settings);
    /// Whether the settings-backup bytes are the ones made together with the identity backup.
    [[nodiscard]] static bool BelongsTo(const QByteArray& settings, const std::optional<TIdBackup>& id);
    /// An identity backup of this serial text can never be matched by a controller: a
    /// serial never programmed (empty) or never read (the bootloader's zeros).
    [[nodiscard]] static bool IsUnknownSerial(const std::string& serial);
    [[nodiscard]] static TDateTime ToDateTime(const QDateTime& moment);
    /// A day count holds a date and a time as a clock shows them, with no zone: `ToDateTime`
    /// counts the moment's own date and time, and `FromDateTime` gives them back as a UTC date
    /// and time, which, shown, are never turned into another zone's.
    [[nodiscard]] static QDateTime FromDateTime(TDateTime value);

    // For the window's tests.
    [[nodiscard]] bool IsRestoreConfirmed() const { return restoreConfirmed_; }
    [[nodiscard]] bool IsLambdaCorrectionPending() const { return lambdaPending_; }

private:
    enum class TPhase { Idle, Uploading, Verifying };

    [[nodiscard]] TKontrolerVark_v2* Logic() const;
    [[nodiscard]] double Value(int number) const;
    /// The firmware the connected controller reports now.
    [[nodiscard]] TFirmwareIdentity CurrentFirmware() const;
    void ReadPackages();
    [[nodiscard]] bool DecideBackups(unsigned index, bool& newSettingsBackup);
    void EndUpload();
    void CheckReturn();
    /// The controller came back with the image's own identity, or with the image's version in
    /// a build other than the firmware recorded before the update.
    [[nodiscard]] bool CameBackUpdated(const TFirmwareIdentity& current) const;
    /// The failure's box, with what the backups now hold; the window closes after it unless
    /// it stays for another try.
    void Fail(const std::string& reasonKey, bool endWindow = true);
    void Succeed();
    /// Marks the identity backup with the outcome of the update that made or kept it.
    void RecordOutcome(bool failed) const;
    /// The sentence of the failure's box that says what the backups now hold.
    [[nodiscard]] std::string KeptText() const;
    /// The controller has the learnt 3D maps that its factory settings clear.
    [[nodiscard]] bool HasLearntMaps() const;
    /// An identity backup that no controller can match, and with no settings backup made
    /// with it, is of no use: it is deleted.
    void DeleteUselessIdBackup() const;
    void Restore();
    /// The update whose backups these are did not take: it was seen to fail, or the
    /// controller came back with the firmware it ran when the update started.
    [[nodiscard]] bool DidNotTake(const std::optional<TIdBackup>& id) const;
    void FinishRestore();
    void OnRestoreFailed();
    void OnSettingsSent();
    void StopWatchingRestore();
    void DeleteBackups() const;
    /// Renames a settings backup that belongs to no identity backup of this update out of
    /// the way, keeping it for the technician; its new path, empty when none was moved.
    std::string SetSettingsBackupAside() const;
    /// Before an upload: a settings backup from before is set aside, and the technician is
    /// told where it went.
    void SetSettingsBackupAsideBefore() const;

    std::unique_ptr<TUpdateApplication> app_;
    std::shared_ptr<TAVirtualVark> model_;
    TVark_v2* vark_ = nullptr;
    TKontrolerVark_v2* watchedLogic_ = nullptr;
    TCzytnikAktualizacjiVark reader_;
    TDateTime firmwareDate_ = 0;
    int majorNumber_ = 41;
    int minorNumber_ = 42;

    TPhase phase_ = TPhase::Idle;
    TMillis verifyDeadline_ = 0;
    int oldMajor_ = 0;
    int newMajor_ = 0;
    int newMinor_ = 0;
    TDateTime newDate_ = 0;
    /// The failure of an upload that has ended, told once no box is open.
    std::string failureToTell_;
    /// The firmware the controller ran before the upload, when known.
    std::optional<TFirmwareIdentity> recordedBefore_;
    /// The controller being updated has learnt 3D maps.
    bool mapsAtStart_ = false;

    bool restoreConfirmed_ = false;
    /// The controller came back with the new firmware after this program's upload.
    bool updateTook_ = false;
    /// This program's last update failed: nothing is written back until one succeeds.
    bool failureSeen_ = false;
    /// What the last restore wrote, told once no box is open; empty when nothing waits.
    std::string restoreNotice_;
    /// What the restore running now writes.
    std::string restoreText_;
    bool lambdaPending_ = false;
    bool oldSettingsNotice_ = false;
    bool restoreCheckPending_ = false;
    bool newConnection_ = false;
    bool autoNotify_ = false;
    TKontrolerVark_v2* restoring_ = nullptr;
};
