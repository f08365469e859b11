#pragma once

#include "Bytes.h"
#include "TAKontrolerVark_v2.h"
#include "THardwareIdentityRecord.h"
#include "TVark_v2.h"
#include "TVirtualVarkCommPortSocket.h"
#include "TVirtualVarkEvent.h"
#include "TVirtualVarkTimeCounter.h"

#include <QDate>
#include <QDateTime>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TAVirtualVark2DParam;
class TAVirtualVarkScalarParam;
class TVVTransmissionCombinedPacket_v2;
class TVirtualVarkCommPort;
class TVirtualVarkCommPortSocket;
class TVirtualVarkHardParameter;
class TVirtualVarkInternalParam;
class TVirtualVarkTransmissionQueue_v2;

/// For the length of a scope the main queue confirms every write offered without sending it:
/// values set meanwhile change the model only. The block ends however the scope ends.
class TModelOnlyScope {
public:
    explicit TModelOnlyScope(TVirtualVarkTransmissionQueue_v2& queue);
    ~TModelOnlyScope();
    TModelOnlyScope(const TModelOnlyScope&) = delete;
    TModelOnlyScope& operator=(const TModelOnlyScope&) = delete;

private:
    TVirtualVarkTransmissionQueue_v2& queue_;
};

/// The controller logic of a generation-2 controller, and the base of the logic of every
/// later generation. It adds what is more than a plain transfer of bytes: the link watch,
/// the live-data flags, the rules that keep dependent parameters consistent, the hardware
/// variant and the texts that describe the controller, the connection register and the write
/// permission, the settings file, the factory defaults, a few commands and the buffers of the
/// map points the controller reports while it learns.
///
/// The model creates it through the creator hook (`InstallCreator`), owns it and calls
/// `AttachModel` once, then `Process` from every step. The logic keeps plain pointers to the
/// model. It reports what happened through its events, to which windows and the application
/// subscribe, and opens no window of its own, with one exception in a later generation: when
/// the 3-D adaptation is switched on and the generation-8 logic then reads that the
/// controller's petrol map is invalid, it asks the technician, from the handler of that read
/// and through the program's dialog box (`GetDialogBox`), whether to clear the map, and goes
/// on with the answer.
class TKontrolerVark_v2 : public TAKontrolerVark_v2 {
public:
    /// The link time-out of a logic attached before anyone changed it, in seconds.
    static constexpr int kDefaultLinkTimeoutSeconds = 3;
    /// Steps without traffic that must pass, besides the time-out, before the link counts as lost.
    static constexpr std::uint32_t kTicksBeforeLinkLost = 40;
    /// Cells of each map-update buffer (one per map position).
    static constexpr std::size_t kMapCells = 256;

    TKontrolerVark_v2();
    ~TKontrolerVark_v2() override;

    /// Makes generation-2 models create this logic (the hook of the model layer).
    static void InstallCreator();

    // The model's face (see `TAKontrolerVark_v2`).
    void AttachModel(TVark_v2* model, TInicjalizatorWersji* initialiser) override;
    void Process() override;
    /// The link is down, no firmware transfer or settings upload is under way, no failed
    /// upload or map update waits to be looked into, no live data waits to be acknowledged
    /// and the derived values are up to date.
    [[nodiscard]] bool IsAtRest() override;
    void ClearFirmwareUpdateAvailable() override;
    void ApplyIdentityRecord(const THardwareIdentityRecord& record) override;
    [[nodiscard]] bool IsLiveDataUpdated() override;
    [[nodiscard]] bool IsFirmwareUpdateRunning() override;
    [[nodiscard]] bool IsUpdateOnlyMode() override;
    void CheckConnectionCode() override;
    void AllowWriting() override;
    void CheckForeignPcModification() override;
    void RecordSettingsModification() override;
    void ReleaseParameterWriteLocks() override;
    void OnTransmissionFailed() override;
    void SendSettings() override;
    void StartFirmwareUpdate(double modelNumber, TBytes image) override;
    void ClearErrorFlags() override;
    void ApplyFactoryDefaults() override;
    [[nodiscard]] std::string GetVariantName() override;

    // Identity and hardware variant.
    virtual void NotifyIdentityChanged();
    /// Run when the bootloader information or the settings were read; nothing in this generation.
    void AfterConnect() override;
    [[nodiscard]] virtual std::uint8_t GetVariantOfIdentity(const THardwareIdentityRecord& record);
    /// The display name of a hardware variant code ("???" for a code without one).
    [[nodiscard]] static std::string VariantDisplayName(std::uint8_t variant);
    /// 7 when forced offline, otherwise the variant of the bootloader identity parameters.
    [[nodiscard]] virtual std::uint8_t GetHardwareVariant();
    /// Decodes the brand code; this generation keeps no brand and answers false.
    [[nodiscard]] virtual bool RefreshBrandCode();
    /// Only while the link is down: from then on this logic answers variant 7.
    virtual void ForceOfflineVariant();
    [[nodiscard]] virtual std::string GetFirmwareInfoText();
    [[nodiscard]] virtual bool IsLegacyVariant();
    [[nodiscard]] virtual std::string GetDeviceName();
    [[nodiscard]] virtual bool HasRpmCorrection();
    [[nodiscard]] virtual bool HasTemperatureCorrection();
    [[nodiscard]] virtual bool HasPressureCorrection();
    [[nodiscard]] virtual bool HasVariantFeature();
    [[nodiscard]] virtual bool IsVariantSix();
    [[nodiscard]] virtual bool IsAdaptationActive();
    /// An adaptation parameter changed in the current cycle; a parameter that counts its
    /// changes (`ParamChangeCount`) tells it.
    [[nodiscard]] virtual bool HasAdaptation();
    /// The serial number's bytes as upper-case hex pairs, up to the first byte 255.
    [[nodiscard]] virtual std::string GetSerialNumberText();
    /// Serial number bytes 2 to 4 as BCD year (from 2000), month and day; 1900-01-01 when
    /// they form no date.
    [[nodiscard]] virtual QDate GetProductionDate();
    [[nodiscard]] virtual int BcdToInt(std::uint8_t value);

    // Parameter rules and presets, each a handler of a parameter event.
    virtual void RaiseWorkingPressureToMinimum();
    virtual void LowerMinimumPressureToWorking();
    virtual void ApplyLevelSensorLedThresholds();
    virtual void ApplyInjectorTypeDefaults();
    virtual void BuildCylinderCountOptions();
    virtual void UpdateGeneralPetrolInjectionTime();
    virtual void AdaptParameterSet();

    // Link watch and live data.
    virtual void MarkLiveDataReceived();
    virtual void OnParametersUpdated();
    virtual void ResetLinkWatchdog();
    /// Declares the link lost (once) and disconnects the model; every wait on the link ends
    /// with a failure because the model's queues fail what they hold.
    virtual void HandleLinkLost();
    [[nodiscard]] bool HasModel() const { return model_ != nullptr; }
    virtual void AcknowledgeLiveDataUpdate();
    /// Shared by every logic attached later; also restarts this logic's watchdog interval.
    virtual void SetLinkTimeout(int seconds);
    [[nodiscard]] virtual std::shared_ptr<TVirtualVarkCommPort> GetCommPort();

    // Connection register and write permission.
    /// The time areas of the information area, oldest kind first; 620 to 624 are the list of
    /// the newest modifications, 620 the newest.
    static constexpr int kTimeAreas[] = {610, 611, 612, 613, 614, 615, 620, 621, 622, 623, 624};
    /// Remembers the connection code of the settings image just read.
    virtual void RememberStartConnectionCode();
    /// Rebuilds the information area when a time area that is set holds no valid moment.
    virtual void ValidateTimeAreas();
    /// Once per connection, when the link is quiet: moves the last-connection counters to
    /// the current totals and stamps the connection areas with this PC and the moment.
    virtual void UpdateConnectionRecord();
    /// Year, month and day are all non-zero.
    [[nodiscard]] virtual bool IsTimeAreaSet(int number);
    /// The reading of the PC's clock a time area holds, as a UTC date and time with its fields
    /// (the register keeps no zone). Fields that form no valid date and time give the zero of
    /// the date count, 1899-12-30 00:00, without a message; never raises.
    [[nodiscard]] virtual QDateTime TimeAreaToDateTime(int number);
    /// Whether the fields of a time area form a valid date and time (year 1 to 9999).
    [[nodiscard]] virtual bool IsTimeAreaValid(int number);
    /// The PC code a time area holds.
    [[nodiscard]] virtual std::uint32_t TimeAreaPcCode(int number);
    /// Writes the moment (whole seconds) and the PC code into a time area, marking it for
    /// transfer.
    virtual void WriteTimeArea(std::uint32_t pcCode, int number, const QDateTime& moment);
    /// Copies the ten values of one time area into another, marking it for transfer.
    virtual void CopyTimeArea(int source, int destination);
    virtual void ResetInfoArea();
    virtual void GetPetrolTimeSinceLastConnection(std::int32_t& hours, std::int32_t& minutes,
                                                  std::int32_t& seconds);
    virtual void GetGasTimeSinceLastConnection(std::int32_t& hours, std::int32_t& minutes,
                                               std::int32_t& seconds);
    /// Checks the newest modification's PC first (which may ask the user through
    /// `OnForeignPcModification`); true without a connection.
    [[nodiscard]] virtual bool IsWritingAllowed();

    // Firmware transfer: the upload of an image into the controller's bootloader, in
    // segments of `kFirmwareSegmentLength` bytes each followed by its sum, over a channel of
    // the firmware port while both queues confirm every packet unsent.
    static constexpr std::size_t kFirmwareSegmentLength = 272;
    /// A segment goes out at most this many times.
    static constexpr std::uint32_t kFirmwareMaxSendings = 4;
    static constexpr double kFirstSegmentDelaySeconds = 0.55;
    static constexpr double kFirmwareEndDelaySeconds = 2.0;
    static constexpr std::uint32_t kSegmentExtraAnswerMs = 100;
    static constexpr std::uint32_t kBootloaderCheckExtraAnswerMs = 500;
    static constexpr TMillis kSettleBeforeFirmwareMs = 500;
    static constexpr TMillis kSettleAfterFirmwareMs = 100;
    /// The text a failed step raises.
    static constexpr const char* kFirmwareStepError = "Error! WysylajSegmentyFirmware";

    virtual void SetFirmwareUpdateAvailable();
    virtual void StartFirmwareTransfer();
    /// One step of the transfer; does nothing while no transfer runs. A failure inside the
    /// step ends the transfer at once (queues emptied and released, the model disconnected)
    /// and raises `Exception` with `kFirmwareStepError`.
    virtual void StepFirmwareTransfer();
    virtual void ReservedFirmwareOperation();
    /// The controller can only be updated: update-only and update-available both set.
    void EnterUpdateOnlyMode() override;
    void SetBootloaderMode(bool on) override;
    [[nodiscard]] bool IsBootloaderMode() override;
    /// The model's port becomes the firmware port (kept as it is while a transfer runs).
    virtual void UseModelPortForFirmware();
    /// An empty pointer removes the firmware port. While a transfer runs the channel stays.
    void SetFirmwarePort(std::shared_ptr<TVirtualVarkCommPort> port) override;
    [[nodiscard]] virtual bool IsFirmwareUpdateAvailable();
    [[nodiscard]] virtual bool IsFirmwareUpdateIdle();
    /// Ends a running transfer as failed; the queues are released once the end delay passed.
    virtual void AbortFirmwareUpdate();
    /// Segment index / segment count x 99 + 1; 0 before any image was taken.
    [[nodiscard]] virtual double GetFirmwareUpdateProgress();
    [[nodiscard]] virtual bool IsFirmwareUpdateSucceeded();
    /// The 2 s after a transfer ended or was aborted, in which no new one starts.
    [[nodiscard]] virtual bool IsFirmwareEndDelayRunning();
    /// The text key of why the last start was refused or the last transfer failed; empty
    /// after a success or before any start.
    [[nodiscard]] const std::string& GetFirmwareFailureKey() const { return firmwareFailureKey_; }
    [[nodiscard]] const std::shared_ptr<TVirtualVarkCommPort>& GetFirmwarePort() const {
        return firmwarePort_;
    }

    // Settings files.
    /// The current layout's first text and the tag of this logic's class.
    static constexpr const char* kSettingsHeader = "NoweUstV2";
    static constexpr const char* kSettingsClassTag = "VarkUst_TKontrolerVark_v2";
    /// The read-only layout of fixed size.
    static constexpr const char* kOldSettingsHeader = "VarkUstV2";
    static constexpr int kOldSettingsSize = 700;
    /// The largest settings file that is read. A file holds each parameter's bytes once (a few
    /// hundred parameters of a few bytes, maps of some hundred bytes): tens of kilobytes at
    /// most for every generation, so a larger file is no settings file.
    static constexpr std::int64_t kMaxSettingsFileSize = 1024 * 1024;
    /// The edition byte this program writes.
    static constexpr std::uint8_t kEditionCode = 4;
    /// Results of `LoadSettings`; 2 is never given.
    static constexpr std::int32_t kLoaded = 0;
    static constexpr std::int32_t kUnreadable = 1;
    /// Why a connected load was refused when the controller did not answer: an earlier
    /// transfer never ended, or the factory settings every load starts from were not confirmed.
    static constexpr const char* kControllerDidNotAnswerKey = "90_V6";
    static constexpr std::int32_t kOtherHardware = 3;
    static constexpr std::int32_t kNewerVersion = 4;
    /// Text key of the reason a save was refused: the controller's settings could not be read.
    static constexpr const char* kSaveReadFailedKey = "804_1";

    /// Whether this program reads settings files of a version: the model factory's highest.
    [[nodiscard]] static bool IsVersionSupported(unsigned version);

    /// `TrySaveSettings`; a refusal raises `Exception` with its reason and appends nothing.
    void SaveSettings(TSerializacjaDanych& out) override;
    /// Appends the settings file to out. With a controller connected its settings are read
    /// first; when that read fails nothing is appended, the answer is false and reasonKey
    /// names the reason (a text key). Offline the model is written as it stands.
    [[nodiscard]] virtual bool TrySaveSettings(TSerializacjaDanych& out, std::string& reasonKey);
    /// The whole file is read and checked before anything changes: a file that is cut short
    /// or corrupt gives `kUnreadable` and leaves the model and the controller as they were.
    [[nodiscard]] std::int32_t LoadSettings(TSerializacjaDanych& in, std::int32_t& editionCode,
                                            THardwareIdentityRecord& record) override;
    /// The upload ended well: the pending state ends and `OnSettingsUploaded` fires.
    virtual void OnSettingsSent();
    /// The upload failed for good: the pending state ends, and the next step finds out what
    /// the controller holds before `OnSettingsUploadFailed` fires.
    virtual void OnSettingsSendFailed();
    /// Reads the body of this generation into the model's parameters; the stream must have
    /// passed `CheckSettingsBody`. Later generations read their own parts after it.
    virtual void ReadSettingsBody(TSerializacjaDanych& in, std::uint8_t version,
                                  const THardwareIdentityRecord& record);
    /// Walks the body without changing anything: false when a part does not fit the model's
    /// parameters; raises the stream's read error when the stream ends inside it. Every
    /// generation that reads more must check more.
    [[nodiscard]] virtual bool CheckSettingsBody(TSerializacjaDanych& in, std::uint8_t version);
    virtual void WriteSettingsBody(TSerializacjaDanych& out);
    [[nodiscard]] virtual std::int32_t GetLoadedFileVersion();
    /// The text key of why the last load was refused, where a generation or the controller
    /// gave a reason; empty otherwise.
    [[nodiscard]] const std::string& GetSettingsFileProblemKey() const { return fileProblemKey_; }
    [[nodiscard]] virtual bool IsSettingsUploadPending();
    /// After an upload that failed and could not be followed by a read of the controller's
    /// settings (the link was lost): the settings the model shows are not the controller's.
    /// Cleared by the next settings image the controller sends and by the next file loaded.
    [[nodiscard]] bool AreSettingsNotRead() const { return settingsNotRead_; }
    virtual void AllowVariantMismatchOnce();

    // Commands.
    virtual void ToggleGasPetrol();
    virtual void ClearRpmCorrectionMap();

    // Map-update buffers.
    virtual void InitMapUpdateBuffers();
    virtual void CollectMapUpdates();
    [[nodiscard]] virtual bool IsPetrolMapUpdated();
    [[nodiscard]] virtual bool IsGasMapUpdated();
    [[nodiscard]] virtual bool CanApproximatePetrolMap();
    [[nodiscard]] virtual bool CanApproximateGasMap();
    virtual void TakePetrolMapPoints(std::vector<double>& values, std::vector<double>& positions);
    virtual void TakeGasMapPoints(std::vector<double>& values, std::vector<double>& positions);

    [[nodiscard]] TVark_v2* GetModel() const { return model_; }

    TVirtualVarkEvent OnLiveDataUpdated;
    TVirtualVarkEvent OnLinkLost;
    TVirtualVarkEvent OnWriteRequested;
    TVirtualVarkEvent OnForeignPcModification;
    TVirtualVarkEvent OnIdentityChanged;
    TVirtualVarkEvent OnSettingsUploaded;
    /// The upload of loaded settings failed. By then the model holds the controller's
    /// settings read again, or, with the link lost, `AreSettingsNotRead` is true.
    TVirtualVarkEvent OnSettingsUploadFailed;
    /// A settings file was loaded (a backup written back after an update is one): the model
    /// holds its whole settings, converted, and with a controller connected they are on their
    /// way to it. Whatever the windows held of the values before is stale now. The firmware
    /// update fires it too, for the factory settings it writes back in place of a backup.
    TVirtualVarkEvent OnSettingsLoaded;

protected:
    /// Names why the load under way is refused.
    void SetSettingsFileProblemKey(const std::string& key) { fileProblemKey_ = key; }
    /// The model's object of a number seen as the asked class; null when it has none.
    template <class T> [[nodiscard]] T* Param(int number) const;
    /// The model's scalar parameter of a number; null when it has none.
    [[nodiscard]] TAVirtualVarkScalarParam* Scalar(int number) const;
    /// Sets value 0 of a parameter the model has; nothing otherwise.
    void SetIfPresent(int number, double value) const;
    /// Values set while the scope lives change the attached model only (a model is needed).
    [[nodiscard]] TModelOnlyScope ChangeModelOnly() const;
    [[nodiscard]] double ValueOf(int number) const;
    /// Refreshes the value from the controller bytes and returns it (0 without the parameter).
    [[nodiscard]] double DecodedValue(int number) const;
    void Enable(int number, bool enabled) const;
    /// The controller-side face of a parameter the model must have; raises `Exception` otherwise.
    [[nodiscard]] TVirtualVarkHardParameter& HardParam(int number) const;
    /// Reads the settings-file record of a parameter, or only checks it fits when apply is false.
    [[nodiscard]] bool ReadBody(TSerializacjaDanych& in, int number, bool apply);

    /// Writes, once per settings image and only while writing is allowed, what a variant that
    /// offers fewer choices asks of the controller: the lambda type's default for a code the
    /// variant lacks and the forced state of the plus-side injector bit.
    virtual void WriteVariantRestrictions();
    /// The writes of `WriteVariantRestrictions`, each only when the controller's value differs;
    /// a later generation that restricts more adds its own after these.
    virtual void WriteRestrictedValues();

    /// Set by `ForceOfflineVariant`: the logic serves a model without a controller.
    [[nodiscard]] bool IsForcedOffline() const { return forcedOffline_; }
    /// Has the next cycle work out the derived values again: for a change of state of the
    /// logic they depend on that no parameter counts (`ParamChangeCount`).
    void InvalidateDerivedValues() { ++derivedValuesEpoch_; }
    /// No parameter of the model is in a changed state (see `TVirtVarkParamBucket::HoldsNoChange`):
    /// the rules that follow a change have nothing to follow.
    [[nodiscard]] bool ParamsHoldNoChange() const;

    /// Runs the model until its main queue is idle, for at most a bounded time; false when
    /// the bound passed first.
    [[nodiscard]] bool WaitForMainQueueIdle();
    /// Lets the firmware port read for this long without holding up anything else; the
    /// link watchdog is reset before and after.
    void SettleFirmwarePort(TMillis ms);

private:
    /// Adds the handler and remembers the event, so that the destructor can leave it again.
    void Subscribe(TVirtualVarkEvent& event, void (TKontrolerVark_v2::*handler)());
    void SubscribeToModel();
    void FireWriteRequested() { OnWriteRequested.Fire(); }
    /// Last handler of the write gate: remembers whether the gate refuses the packet at hand.
    void NoteGateAnswer();
    void OnSettingsImageRead();
    /// The factory settings before a file is applied: the controller's own when connected,
    /// this program's copy otherwise. False when the controller's reset failed.
    [[nodiscard]] bool ResetToFactorySettings();
    [[nodiscard]] std::int32_t LoadOldSettingsLayout(TSerializacjaDanych& in, int start,
                                                     THardwareIdentityRecord& record);
    /// Reads the identity block into the record; false when a body does not fit.
    [[nodiscard]] bool ReadIdentityBlock(TSerializacjaDanych& in, THardwareIdentityRecord& record);
    [[nodiscard]] bool IdentityMatches(const THardwareIdentityRecord& record);
    [[nodiscard]] bool ReadLevelSensorEntry(TSerializacjaDanych& in, bool apply);
    void ForgetUploadHandlers();
    /// Ends a pending upload and reports it through the event.
    void EndSettingsUpload(TVirtualVarkEvent& report);
    /// After a failed upload: reads the controller's settings again while the link is up,
    /// declares the link lost when that read fails, then reports the failure.
    void CheckAfterFailedUpload();
    void CollectMapUpdate(TAVirtualVark2DParam* update, std::vector<double>& values,
                          std::vector<double>& positions, bool& updated);
    /// Handler of the cycle's end: `UpdateGeneralPetrolInjectionTime` when a parameter or the
    /// logic's state may have moved its inputs since it last ran.
    void UpdateDerivedValues();

    TVark_v2* model_ = nullptr;
    TInicjalizatorWersji* initialiser_ = nullptr;
    TVirtualVarkTransmissionQueue_v2* mainQueue_ = nullptr;
    bool variantMismatchAllowed_ = false;
    bool forcedOffline_ = false;
    bool liveDataReceived_ = false;
    bool liveDataUpdated_ = false;
    std::uint32_t ticksSinceTraffic_ = 0;
    // What the derived values were last worked out from: the parameters' change count and the
    // logic's own changes before that run.
    bool derivedValuesKnown_ = false;
    std::uint64_t derivedValuesCount_ = 0;
    std::uint64_t derivedValuesEpoch_ = 0;
    std::uint64_t derivedValuesSeenEpoch_ = 0;
    TVirtualVarkTimeCounter linkWatchdog_;
    // Set while this logic itself takes the link down, so that the failures its disconnect
    // causes do not declare the loss a second time.
    bool takingLinkDown_ = false;
    // The write gate has just refused a packet, whose failure follows at once.
    bool gateRefusing_ = false;
    bool writingAllowed_ = false;

protected:
    // While set, the presets leave dependent parameters alone (factory defaults set them all).
    bool presetsSuspended_ = false;

private:
    // Variant restrictions that may reach the controller, and whether the current settings
    // image has had them written.
    bool lambdaRestricted_ = false;
    bool plusSideForced_ = false;
    bool restrictionsWritten_ = true;

    // Firmware transfer.
    /// Refuses the start under way: running ends, the main queue gets its own channel back.
    void RefuseFirmwareStart(const char* key);
    /// The check that the controller on a foreign port is a bootloader of the image's model.
    [[nodiscard]] bool CheckForeignBootloader();
    /// The bootloader information asked through the main queue on the transfer channel.
    [[nodiscard]] bool ReadBootloaderInfoOnChannel();
    /// Polls the transfer channel until its exchange ended or the bound passed.
    [[nodiscard]] bool WaitForTransferChannel();
    void SendFirmwareSegment();
    void TakeSegmentAnswer();
    /// State 4's work: the queues emptied and released, the model without port and link.
    void FinishFirmwareTransfer();
    void FailFirmwareTransfer(const char* key);

    std::shared_ptr<TVirtualVarkCommPort> firmwarePort_;
    std::unique_ptr<TVirtualVarkCommPortSocket> transferChannel_;
    bool firmwareUpdateAvailable_ = false;
    bool bootloaderMode_ = false;
    bool firmwareRunning_ = false;
    bool transferActive_ = false;
    bool firmwareSucceeded_ = false;
    bool updateOnlyMode_ = false;
    TBytes firmwareImage_;
    std::uint8_t transferState_ = 0;
    TVirtualVarkTimeCounter firstSegmentDelay_;
    TVirtualVarkTimeCounter endDelay_;
    std::uint32_t segmentIndex_ = 0;
    std::uint32_t attempts_ = 0;
    std::uint32_t segmentCount_ = 0;
    std::string firmwareFailureKey_;

    std::int32_t loadedFileVersion_ = 0;
    std::string fileProblemKey_;
    bool settingsUploadPending_ = false;
    // The upload failed for good; the next step reads back what the controller holds.
    bool uploadFailed_ = false;
    bool settingsNotRead_ = false;

    // Connection register. The information area goes back to the controller as a whole, so
    // nothing is written into it before the controller's own area has been read.
    bool infoAreaFromController_ = false;
    bool startCodeArmed_ = false;
    std::uint8_t startCode_ = 0;
    bool connectionRecorded_ = false;
    std::uint32_t ticksInConnection_ = 0;
    TVirtualVarkTimeCounter recordDelay_;
    bool stampPending_ = false;
    TVirtualVarkTimeCounter stampTimer_;
    std::int32_t petrolSince_[3] = {0, 0, 0};
    std::int32_t gasSince_[3] = {0, 0, 0};

    TAVirtualVark2DParam* petrolMapUpdate_ = nullptr;
    TAVirtualVark2DParam* gasMapUpdate_ = nullptr;
    TAVirtualVarkScalarParam* petrolApproximation_ = nullptr;
    TAVirtualVarkScalarParam* gasApproximation_ = nullptr;
    bool petrolMapUpdated_ = false;
    bool gasMapUpdated_ = false;
    bool petrolPointsTaken_ = false;
    bool gasPointsTaken_ = false;
    std::vector<double> petrolValues_;
    std::vector<double> petrolPositions_;
    std::vector<double> gasValues_;
    std::vector<double> gasPositions_;

    std::shared_ptr<TVVTransmissionCombinedPacket_v2> ownPacket_;
    std::vector<TVirtualVarkEvent*> subscribedEvents_;
};

template <class T> T* TKontrolerVark_v2::Param(int number) const {
    if (model_ == nullptr) {
        return nullptr;
    }
    return dynamic_cast<T*>(model_->GetParamObject(number));
}
