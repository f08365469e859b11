#pragma once

#include "Clock.h"
#include "TCzytnikAktualizacjiVark.h"
#include "TDateTimeValue.h"
#include "TUpdateRecords.h"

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
/// window's 50 ms timer, the wait for the controller's return with its new firmware, and what
/// every later connection of a controller does about its update: write its settings back,
/// write nothing and say why, or nothing at all. That decision is its record's
/// (`TUpdateRecords`), asked at every connection of that controller; nothing of one run or of
/// another controller decides it.
///
/// It speaks to the user through the program's dialog box only; the window shows the lists
/// and the progress and closes when `OnEnded` fires.
class TControllerUpdate {
public:
    static constexpr const char* kSettingsBackupName = TUpdateRecords::kSettingsBackupName;
    static constexpr const char* kIdBackupName = TUpdateRecords::kFileName;
    static constexpr TMillis kUpdateTickMs = 50;
    static constexpr TMillis kNotifyTickMs = 500;
    /// How long the program looks for the controller after the upload. It ends the waiting,
    /// not the judgement: a controller back later is judged at its connection.
    static constexpr TMillis kVerifyBoundMs = 30000;
    /// While the return is awaited, a recognition that found nothing is tried again after this.
    static constexpr TMillis kLookAgainMs = 500;
    static constexpr std::int64_t kRestoreWithinSeconds = 3600;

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
    /// Whether the program may quit now: while segments go out, or the controller's return is
    /// awaited, the technician is asked first, No being the default.
    [[nodiscard]] bool MayQuit();
    /// Fired when the update has ended and its box was shown; the window closes then.
    std::function<void()> OnEnded;

    // After a reconnection.
    /// The restore of the backed-up settings and the notice "1829"; run on every refresh.
    void Process();
    /// A restore check or the notice waits for `Process`.
    [[nodiscard]] bool HasProcessWork() const {
        return restoreCheckPending_ || oldSettingsNotice_ || !notice_.empty();
    }
    void OnConnectionChanged();
    void OnDisconnected();
    void OnControllerConnected();
    /// The program is asked to quit: an update's work running says No unless the technician
    /// agrees.
    void OnProgramClosing();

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
    /// The records of the controllers' updates in the data folder.
    [[nodiscard]] TUpdateRecords Records() const;
    /// The bytes of a settings backup: nothing unless it is a regular file of settings size.
    [[nodiscard]] static std::optional<QByteArray> ReadSettingsBackup(const std::string& path);
    /// The digest a record keeps of these settings-backup bytes.
    [[nodiscard]] static std::string SettingsDigest(const QByteArray& settings);

    // For the window's tests.
    [[nodiscard]] bool IsLambdaCorrectionPending() const { return lambdaPending_; }

private:
    enum class TPhase { Idle, Uploading, Verifying };

    /// The update this run started, from its start until the next one.
    struct TAttempt {
        TFirmwareIdentity image{};
        /// The firmware the controller ran before, as far as it was told.
        std::optional<TFirmwareIdentity> before;
        /// The serial of the record this update keeps; none when it keeps none.
        std::optional<std::string> recordSerial;
        /// From the bootloader, the technician confirmed that the record's settings backup
        /// goes into the controller being updated.
        bool confirmed = false;
        /// From the bootloader, where the controller tells no serial number: its record is
        /// found when it is back.
        bool fromBootloader = false;
        /// From the bootloader, the technician said that no backup goes into this controller.
        bool declined = false;
        int oldMajor = 0;
        /// The controller being updated has learnt 3D maps.
        bool maps = false;
    };

    [[nodiscard]] TKontrolerVark_v2* Logic() const;
    [[nodiscard]] double Value(int number) const;
    /// The firmware of these parameters: its version's and its build year's, the rest of the
    /// build time following the year.
    [[nodiscard]] TFirmwareIdentity FirmwareOf(int major, int minor, int year) const;
    /// The firmware the connected controller reports now.
    [[nodiscard]] TFirmwareIdentity CurrentFirmware() const;
    /// The application firmware the bootloader says it holds; none when it names none.
    [[nodiscard]] std::optional<TFirmwareIdentity> FirmwareTheBootloaderHolds() const;
    [[nodiscard]] TFirmwareIdentity ImageIdentity(unsigned index) const;
    void ReadPackages();
    /// The questions and the record of an update of the connected controller; false when the
    /// technician stopped, or a backup or the record could not be written (which was told).
    [[nodiscard]] bool PrepareFromApplication(TAttempt& attempt);
    /// The same from its bootloader, where the controller tells no serial number.
    [[nodiscard]] bool PrepareFromBootloader(TAttempt& attempt);
    /// The settings backup of a record is there as it was made.
    [[nodiscard]] bool BackupIntact(const TUpdateRecord& record) const;
    /// Before a new backup takes "settingsBackup.ust": another controller's backup there is
    /// set aside under a name its record keeps, and one of no record is set aside and told.
    [[nodiscard]] bool MakeRoomForBackup() const;
    /// A settings backup that belongs to no record is set aside, and the technician told.
    void SetOrphanBackupAside(const char* key) const;
    /// Changes the record of this update, when it keeps one.
    void UpdateRecord(const std::function<void(TUpdateRecord&)>& change) const;
    void EndUpload();
    void CheckReturn();
    /// The failure's box, with what the record now keeps; the window closes after it unless
    /// it stays for another try.
    void Fail(const std::string& reasonKey, bool endWindow = true);
    void Succeed();
    /// The sentence of the failure's box that says what is kept for the controller.
    [[nodiscard]] std::string KeptText(const std::string& reasonKey) const;
    [[nodiscard]] std::string RetryText(const std::string& reasonKey) const;
    /// The controller has the learnt 3D maps that its factory settings clear.
    [[nodiscard]] bool HasLearntMaps() const;
    [[nodiscard]] bool ClearsAdaptation() const;
    /// A record that no controller can match, and with no settings backup made with it, is
    /// of no use: it goes.
    void DropUselessRecords() const;
    /// What this connection of the controller does about its record.
    void OnControllerBack();
    /// The record of the controller connected now, serial `serial`: its own, or the record of
    /// no serial whose backup the technician confirmed for the update that brought it back.
    [[nodiscard]] std::optional<TUpdateRecord> RecordOfConnection(const std::string& serial) const;
    void WriteBack(const TUpdateRecord& record, bool late);
    /// What is kept for a held controller, why nothing was written, and what the technician may
    /// do; told once no box is open.
    void TellHeld(const TUpdateRecord& record, bool withinHour);
    void Tell(unsigned char type, std::string text);
    void FinishRestore();
    void OnRestoreFailed();
    void OnSettingsSent();
    void StopWatchingRestore();
    /// Renames a settings backup out of the way, keeping it for the technician; its new name,
    /// empty when none was moved.
    [[nodiscard]] std::string SetBackupAside(const std::string& path) const;
    [[nodiscard]] std::string DateText(TDateTime value) const;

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
    TMillis lookAgainAt_ = 0;
    std::optional<TAttempt> attempt_;
    /// The failure of an upload that has ended, told once no box is open.
    std::string failureToTell_;
    /// The return was judged at the connection the next restore check looks at: its box has
    /// told what is kept.
    bool returnJudged_ = false;

    /// What waits to be told once no box is open.
    unsigned char noticeType_ = 0;
    std::string notice_;
    /// What the restore running now writes, and the record it writes back.
    std::string restoreText_;
    std::optional<TUpdateRecord> restoring_;
    TKontrolerVark_v2* restoringLogic_ = nullptr;
    bool lambdaPending_ = false;
    bool oldSettingsNotice_ = false;
    bool restoreCheckPending_ = false;
    bool newConnection_ = false;
    bool autoNotify_ = false;
};
