#include "TControllerUpdate.h"

#include "MessageBoxFlags.h"
#include "ParamNumbers.h"
#include "PcIdentity.h"
#include "ProgramLocale.h"
#include "RegularFile.h"
#include "TAVirtualVark.h"
#include "TAVirtualVarkParamHandler.h"
#include "TAVirtualVarkParamWithString.h"
#include "TAVirtualVarkScalarParam.h"
#include "TDialogBox.h"
#include "TNotifyEventList.h"
#include "TUpdateApplication.h"
#include "TKontrolerVark_v2.h"
#include "TPackageFolders.h"
#include "TSerializacjaDanych.h"
#include "TVark_v7.h"
#include "TVark_v8.h"
#include "TVirtualVarkInternalParam.h"
#include "Translate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <tuple>

namespace {

// The build date of the application firmware and as its bootloader reports it.
constexpr int kFirstNewLambdaMajor = 8;
constexpr double kLambdaAfterUpdate = 4;

constexpr const char* kFailBackup = "Upd_FailBackup";
constexpr const char* kFailNotBack = "Upd_FailNotBack";
constexpr const char* kFailOldVersion = "Upd_FailOldVersion";
constexpr const char* kFailSameFirmware = "Upd_FailSameFirmware";
constexpr const char* kFailStillBootloader = "Upd_FailStillBootloader";
constexpr const char* kFailError = "Upd_FailError";

// A day count is a reading of a clock, with no zone: counted in UTC, where every day has its
// 24 hours, its fields are never shifted by what a zone's offset was in 1899 or by a change
// of the clocks since.
const QDateTime& DayCountEpoch() {
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return epoch;
}

std::string WholeText(double value) {
    return std::to_string(static_cast<long long>(std::trunc(value)));
}

void ShowText(unsigned char type, const std::string& text, int flags = 0) {
    if (const std::shared_ptr<TDialogBox> box = GetDialogBox()) {
        (void)box->Show(type, text, flags);
    }
}

void Show(unsigned char type, const std::string& key, int flags = 0) {
    ShowText(type, Translate(key), flags);
}

int AskText(unsigned char type, const std::string& text, int flags) {
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    return box ? box->Show(type, text, flags) : 0;
}

int Ask(unsigned char type, const std::string& key, int flags) {
    return AskText(type, Translate(key), flags);
}

// Texts of one box, each on a line of its own; an empty one adds nothing.
std::string Lines(std::initializer_list<std::string> texts) {
    std::string joined;
    for (const std::string& text : texts) {
        if (!text.empty()) {
            joined += (joined.empty() ? "" : "\n") + text;
        }
    }
    return joined;
}

void AddArg(const std::string& placeholder, const std::string& value) {
    if (const std::shared_ptr<TDialogBox> box = GetDialogBox()) {
        box->AddTextArg(placeholder, value);
    }
}

// A box is open: the question of the window's close, or any other. The update's outcome
// waits for it, so that its box never stands over a question that is still to be answered.
bool BoxOpen() {
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    return box && box->IsShowing();
}

bool Exists(const std::string& path) {
    return QFile::exists(QString::fromStdString(path));
}

// The record of the settings backup after the serial text: a tag, whether one was made,
// and the SHA-256 of its bytes (zeros when none was).
constexpr const char* kSettingsRecordTag = "UST1";
constexpr qsizetype kDigestLength = 32;
constexpr qsizetype kSettingsRecordLength = 4 + 1 + kDigestLength;
// The record of the firmware before the update after it: a tag and the eight numbers of
// `TFirmwareIdentity`, 16 bits each.
constexpr const char* kFirmwareRecordTag = "FWB1";
constexpr qsizetype kFirmwareRecordLength =
    4 + 2 * static_cast<qsizetype>(std::tuple_size_v<TControllerUpdate::TFirmwareIdentity>);
// Last, the tag alone when the update was seen to fail.
constexpr const char* kFailedRecordTag = "FAIL";
constexpr qsizetype kFailedRecordLength = 4;
static_assert(TControllerUpdate::kMaxIdBackupSize == 12 + TControllerUpdate::kMaxSerialTextLength +
                                                         kSettingsRecordLength + kFirmwareRecordLength +
                                                         kFailedRecordLength);
// A settings file of the largest generation is a few kilobytes.
constexpr qint64 kMaxSettingsBackupSize = 1024 * 1024;
// Settings backups set aside within the same second.
constexpr int kMaxSetAside = 100;

constexpr int kYes = IDYES;
constexpr int kNo = IDNO;
constexpr int kYesNo = MB_YESNO;
constexpr int kYesNoCancel = MB_YESNOCANCEL;

} // namespace

TControllerUpdate::TControllerUpdate(std::unique_ptr<TUpdateApplication> app)
    : app_(std::move(app)), reader_(app_->GetHighestVersion()) {
    app_->ConnectedList().AddSimple(this, &TControllerUpdate::OnControllerConnected);
    app_->ConnectedList().AddSimple(this, &TControllerUpdate::OnConnectionChanged);
    app_->DisconnectedList().AddSimple(this, &TControllerUpdate::OnConnectionChanged);
}

TControllerUpdate::~TControllerUpdate() {
    StopWatchingRestore();
    if (watchedLogic_ != nullptr) {
        watchedLogic_->OnSettingsUploaded.Remove(this, &TControllerUpdate::OnSettingsSent);
    }
    app_->ConnectedList().RemoveSimple(this, &TControllerUpdate::OnControllerConnected);
    app_->ConnectedList().RemoveSimple(this, &TControllerUpdate::OnConnectionChanged);
    app_->DisconnectedList().RemoveSimple(this, &TControllerUpdate::OnConnectionChanged);
}

// ---------------------------------------------------------------------------------------------
// Binding and packages

TKontrolerVark_v2* TControllerUpdate::Logic() const {
    return vark_ != nullptr ? LogicAs<TKontrolerVark_v2>(vark_->GetControllerLogic()) : nullptr;
}

double TControllerUpdate::Value(int number) const {
    // The bytes of a model just recognised may not have been converted yet.
    if (vark_ != nullptr) {
        if (TVirtualVarkInternalParam* object = vark_->GetParamObject(number)) {
            object->DecodeBytes();
        }
    }
    TAVirtualVarkScalarParam* parameter = nullptr;
    if (!model_ || !model_->GetScalarParam(number, parameter) || parameter == nullptr) {
        return 0.0;
    }
    return parameter->GetValue();
}

void TControllerUpdate::SetModel(std::shared_ptr<TAVirtualVark> model) {
    if (watchedLogic_ != nullptr) {
        watchedLogic_->OnSettingsUploaded.Remove(this, &TControllerUpdate::OnSettingsSent);
        watchedLogic_ = nullptr;
    }
    model_ = std::move(model);
    vark_ = ModelAs<TVark_v2>(model_.get());
    if (TKontrolerVark_v2* logic = Logic()) {
        logic->OnSettingsUploaded.Add(this, &TControllerUpdate::OnSettingsSent);
        watchedLogic_ = logic;
    }
    const bool connected = model_ && model_->IsConnected();
    const int year = connected ? Par_InfoOFirmware_CzasKompilacjiFirmware_Rok
                               : Par_InfoOBootloader_CzasKompilacjiFirmware_Rok;
    majorNumber_ = connected ? 41 : 56;
    minorNumber_ = connected ? 42 : 57;
    if (Value(year) != 0.0) {
        const std::optional<TDateTime> date = TryEncodeDateTime(
            static_cast<int>(Value(year)), static_cast<unsigned>(Value(year + 1)), static_cast<unsigned>(Value(year + 2)),
            static_cast<unsigned>(Value(year + 3)), static_cast<unsigned>(Value(year + 4)),
            static_cast<unsigned>(Value(year + 5)));
        if (date) {
            firmwareDate_ = *date;
        }
    }
    ReadPackages();
    // A controller still in its bootloader while its new firmware is awaited: the check
    // ends now, and the window, filled for this controller, is there for another try.
    if (phase_ == TPhase::Verifying && Logic() != nullptr && Logic()->IsBootloaderMode() &&
        Logic()->IsFirmwareUpdateAvailable()) {
        Fail(kFailStillBootloader, false);
    }
}

void TControllerUpdate::ReadPackages() {
    for (const int number : {Par_InfoOBootloader_ModelSterownika, Par_InfoOBootloader_TypSterownika,
                             Par_InfoOBootloader_WersjaPlytki}) {
        (void)Value(number);
    }
    LoadPackageFolders(reader_, app_->GetDataFolder(), app_->GetProgramFolder(), model_.get());
}

bool TControllerUpdate::ReportMissingKey() {
    return ReportMissingPackageKey(reader_);
}

bool TControllerUpdate::OpenPackage(const std::string& path) {
    return OpenPickedPackage(reader_, path, "1030_2", [this] { ReadPackages(); });
}

std::array<std::string, 4> TControllerUpdate::ControllerRow() const {
    std::array<std::string, 4> row;
    if (TKontrolerVark_v2* logic = Logic()) {
        row[0] = logic->GetDeviceName();
    }
    row[1] = WholeText(Value(Par_InfoOBootloader_ModelSterownika)) + "." +
             WholeText(Value(Par_InfoOBootloader_TypSterownika)) + "." +
             WholeText(Value(Par_InfoOBootloader_WersjaPlytki));
    if (firmwareDate_ != 0) {
        row[2] = DateForm().DateTime(FromDateTime(firmwareDate_)).toStdString();
    }
    row[3] = WholeText(Value(majorNumber_)) + "." + WholeText(Value(minorNumber_));
    return row;
}

std::array<std::string, 4> TControllerUpdate::PackageRow(unsigned index) const {
    std::array<std::string, 4> row;
    const int modelCode = reader_.GetModel(index);
    row[0] = std::to_string(modelCode);
    TAVirtualVarkParamHandler* handler = nullptr;
    if (model_ && model_->GetParamHandler(Par_InfoOBootloader_ModelSterownika, handler) &&
        handler != nullptr) {
        if (auto* names = dynamic_cast<TAVirtualVarkParamWithString*>(handler)) {
            row[0] = names->GetTextForValue(modelCode);
        }
    }
    row[1] = reader_.GetHardwareText(index);
    row[2] = DateForm().DateTime(FromDateTime(reader_.GetDate(index))).toStdString();
    row[3] = reader_.GetVersionText(index);
    return row;
}

bool TControllerUpdate::MayShowWindow() const {
    if (!model_) {
        return false;
    }
    if (model_->IsConnected()) {
        return true;
    }
    TKontrolerVark_v2* logic = Logic();
    return logic != nullptr && logic->IsFirmwareUpdateAvailable();
}

bool TControllerUpdate::RefuseWhileEngineRuns() const {
    if (!model_ || !model_->IsConnected() || Value(Par_Silnik_Pracuje) == 0.0) {
        return false;
    }
    Show(TDialogBox::Information, "1000_1");
    return true;
}

// ---------------------------------------------------------------------------------------------
// The update

bool TControllerUpdate::DecideBackups(unsigned index, bool& newSettingsBackup) {
    newSettingsBackup = false;
    TKontrolerVark_v2* logic = Logic();
    const bool connected = model_->IsConnected() && !logic->IsUpdateOnlyMode();
    if (connected) {
        if (firmwareDate_ > reader_.GetDate(index) &&
            Ask(TDialogBox::Warning, "1031_2", kYesNo) != kYes) {
            return false;
        }
        // The controller is at hand: its identity is written anew, and no backup confirmed
        // for an earlier try from its bootloader is written back any more.
        const std::string question = Lines(
            {Translate("1031_5"), HasLearntMaps() ? Translate("Upd_FactoryClearsMaps") : std::string()});
        switch (AskText(TDialogBox::Question, question, kYesNoCancel)) {
        case kYes:
            newSettingsBackup = true;
            restoreConfirmed_ = false;
            return true;
        case kNo:
            restoreConfirmed_ = false;
            return true;
        default:
            return false;
        }
    }
    // Without the controller's settings at hand (its bootloader, or update-only mode): a
    // backup from before may be written back; both backups stay on disk until then. Only a
    // settings backup made with the identity backup beside it is offered: any other may
    // come from another controller or be older than the controller's settings.
    DeleteUselessIdBackup();
    if (!Exists(SettingsBackupPath())) {
        return true;
    }
    const std::optional<QByteArray> settings = ReadSettingsBackup(SettingsBackupPath());
    if (!settings || !BelongsTo(*settings, ReadIdBackup(IdBackupPath()))) {
        SetSettingsBackupAsideBefore();
        return true;
    }
    switch (Ask(TDialogBox::Question, "1031_6", kYesNoCancel)) {
    case kYes:
        restoreConfirmed_ = true;
        return true;
    case kNo:
        restoreConfirmed_ = false;
        DeleteBackups();
        return true;
    default:
        return false;
    }
}

TControllerUpdate::TFirmwareIdentity TControllerUpdate::CurrentFirmware() const {
    const int numbers[] = {
        Par_InfoOFirmware_MajorFirmwareVersion,           Par_InfoOFirmware_MinorFirmwareVersion,
        Par_InfoOFirmware_CzasKompilacjiFirmware_Rok,     Par_InfoOFirmware_CzasKompilacjiFirmware_Rok + 1,
        Par_InfoOFirmware_CzasKompilacjiFirmware_Rok + 2, Par_InfoOFirmware_CzasKompilacjiFirmware_Rok + 3,
        Par_InfoOFirmware_CzasKompilacjiFirmware_Rok + 4, Par_InfoOFirmware_CzasKompilacjiFirmware_Rok + 5};
    static_assert(std::size(numbers) == std::tuple_size_v<TFirmwareIdentity>);
    TFirmwareIdentity firmware{};
    for (std::size_t i = 0; i < firmware.size(); ++i) {
        const double value = std::trunc(Value(numbers[i]));
        firmware[i] = static_cast<std::uint16_t>(value < 0 ? 0 : std::min(value, 65535.0));
    }
    return firmware;
}

bool TControllerUpdate::StartUpdate(unsigned index) {
    TKontrolerVark_v2* logic = Logic();
    if (logic == nullptr || phase_ != TPhase::Idle || logic->IsFirmwareUpdateRunning() ||
        !logic->IsWritingAllowed()) {
        return false;
    }
    if (RefuseWhileEngineRuns() || index >= reader_.GetCount()) {
        return false;
    }
    if (!reader_.IsSendable(index)) {
        AddArg("%s", Translate("Upd_FailImage"));
        Show(TDialogBox::Error, "1031_4");
        return false;
    }
    // What the controller runs, and its serial number, are known only from its application:
    // from its bootloader (or a firmware that can only be updated) neither is read.
    const bool fromApplication = model_->IsConnected() && !logic->IsUpdateOnlyMode();
    oldMajor_ = static_cast<int>(std::trunc(Value(majorNumber_)));
    newMajor_ = reader_.GetVersionMajor(index);
    newMinor_ = reader_.GetVersionMinor(index);
    newDate_ = reader_.GetDate(index);
    // The model bound while the controller's return is awaited need not be its own.
    mapsAtStart_ = HasLearntMaps();
    bool newSettingsBackup = false;
    if (!DecideBackups(index, newSettingsBackup)) {
        return false;
    }
    TIdBackup id;
    id.settings = TIdBackup::kNoSettings;
    if (newSettingsBackup) {
        // The old backup goes only once a new one is complete.
        if (!app_->SaveSettingsFile(SettingsBackupPath())) {
            return false;
        }
        const std::optional<QByteArray> written = ReadSettingsBackup(SettingsBackupPath());
        if (!written) {
            AddArg("%s", Translate(kFailBackup));
            Show(TDialogBox::Error, "1031_4");
            return false;
        }
        id.settings = TIdBackup::kSettingsWritten;
        id.settingsDigest = SettingsDigest(*written);
    } else if (!restoreConfirmed_) {
        // A backup left from before belongs to no identity written now: it is moved out of
        // the way so that it is never written into this controller.
        SetSettingsBackupAsideBefore();
    }
    if (fromApplication) {
        id.written = ToDateTime(CurrentLocalDateTime());
        id.serial = logic->GetSerialNumberText();
        id.firmwareBefore = CurrentFirmware();
        recordedBefore_ = id.firmwareBefore;
        // A controller without a serial number matches no identity: without settings to go
        // with it the file would never be of use, and one from before belongs to no update.
        if (id.settings != TIdBackup::kSettingsWritten && IsUnknownSerial(id.serial)) {
            (void)QFile::remove(QString::fromStdString(IdBackupPath()));
        } else if (!WriteIdBackup(IdBackupPath(), id)) {
            AddArg("%s", Translate(kFailBackup));
            Show(TDialogBox::Error, "1031_4");
            return false;
        }
    } else {
        // The bootloader tells neither the serial number nor the firmware: an identity
        // backup from before stays as it is, and what it recorded of the firmware is what
        // this upload is judged against.
        const std::optional<TIdBackup> before = ReadIdBackup(IdBackupPath());
        recordedBefore_ = before ? before->firmwareBefore : std::nullopt;
    }
    updateTook_ = false;
    failureSeen_ = false;
    lambdaPending_ = oldMajor_ < kFirstNewLambdaMajor && newMajor_ >= kFirstNewLambdaMajor &&
                     model_->IsConnected() && Value(Par_Sonda_LambdaRodzaj) == 0.0;
    app_->SuspendProcessing();
    phase_ = TPhase::Uploading;
    logic->StartFirmwareUpdate(reader_.GetModel(index), reader_.GetImage(index));
    return true;
}

void TControllerUpdate::Tick() {
    if (phase_ == TPhase::Verifying) {
        if (BoxOpen()) {
            // The program may reconnect only once the box is answered: the bound counts from
            // then.
            verifyDeadline_ = std::max(verifyDeadline_, NowMs() + kVerifyBoundMs);
        } else {
            CheckReturn();
        }
        return;
    }
    if (phase_ != TPhase::Uploading) {
        return;
    }
    // A failure held behind an open box is told once it is answered, whatever the model bound
    // meanwhile.
    if (!failureToTell_.empty()) {
        if (!BoxOpen()) {
            Fail(std::exchange(failureToTell_, std::string()));
        }
        return;
    }
    TKontrolerVark_v2* logic = Logic();
    if (logic == nullptr) {
        return;
    }
    try {
        logic->Process();
    } catch (const std::exception&) {
        // The logic has ended the transfer already; the program runs on.
        app_->Disconnect();
        app_->ResumeProcessing();
        Fail(kFailError);
        return;
    }
    // An aborted transfer releases the model's queues only once its end delay has passed.
    if (logic->IsFirmwareUpdateIdle() && !logic->IsFirmwareEndDelayRunning()) {
        EndUpload();
    }
}

void TControllerUpdate::EndUpload() {
    TKontrolerVark_v2* logic = Logic();
    if (logic->IsFirmwareUpdateSucceeded()) {
        app_->Connect();
        app_->ResumeProcessing();
        phase_ = TPhase::Verifying;
        verifyDeadline_ = NowMs() + kVerifyBoundMs;
        return;
    }
    app_->Disconnect();
    app_->ResumeProcessing();
    const std::string reason = logic->GetFirmwareFailureKey();
    // Told at this tick, or once the box open now (the close's question) is answered.
    failureToTell_ = reason.empty() ? std::string("Upd_FailAborted") : reason;
    Tick();
}

void TControllerUpdate::CheckReturn() {
    if (model_ && model_->IsConnected() && Logic() != nullptr && !Logic()->IsBootloaderMode() &&
        app_->IsNormalWork()) {
        const TFirmwareIdentity current = CurrentFirmware();
        if (CameBackUpdated(current)) {
            Succeed();
        } else {
            Fail(recordedBefore_ == current ? kFailSameFirmware : kFailOldVersion);
        }
        return;
    }
    if (NowMs() > verifyDeadline_) {
        Fail(kFailNotBack);
    }
}

bool TControllerUpdate::CameBackUpdated(const TFirmwareIdentity& current) const {
    // A version other than the image's is never the new firmware.
    if (current[0] != newMajor_ || current[1] != newMinor_) {
        return false;
    }
    const std::optional<TDateTime> built =
        TryEncodeDateTime(current[2], current[3], current[4], current[5], current[6], current[7]);
    // The image's own build, or, of its version, a build other than the one recorded before.
    // Nothing is known of the firmware before (an update from the bootloader without an
    // identity backup): the image's version is all there is to go by.
    return (built && *built == newDate_) || !recordedBefore_ || current != *recordedBefore_;
}

std::string TControllerUpdate::KeptText() const {
    const std::optional<TIdBackup> id = ReadIdBackup(IdBackupPath());
    if (Exists(SettingsBackupPath())) {
        const std::optional<QByteArray> settings = ReadSettingsBackup(SettingsBackupPath());
        if (settings && BelongsTo(*settings, id)) {
            return Translate("Upd_KeptBackup");
        }
    }
    if (id && !IsUnknownSerial(id->serial)) {
        return Lines({Translate("Upd_KeptIdentity"),
                      mapsAtStart_ ? Translate("Upd_FactoryClearsMaps") : std::string()});
    }
    return {};
}

bool TControllerUpdate::HasLearntMaps() const {
    return ModelAs<TVark_v7>(vark_) != nullptr;
}

void TControllerUpdate::RecordOutcome(bool failed) const {
    std::optional<TIdBackup> id = ReadIdBackup(IdBackupPath());
    // A file of an earlier build, without the settings record, has no room for the mark.
    if (id && id->settings != TIdBackup::kSettingsUnknown && id->updateFailed != failed) {
        id->updateFailed = failed;
        (void)WriteIdBackup(IdBackupPath(), *id);
    }
}

void TControllerUpdate::Fail(const std::string& reasonKey, bool endWindow) {
    phase_ = TPhase::Idle;
    failureSeen_ = true;
    RecordOutcome(true);
    AddArg("%s", Translate(reasonKey));
    // The window stays for another try when the controller waits in its bootloader.
    ShowText(TDialogBox::Error,
             Lines({Translate("1031_4"), KeptText(), endWindow ? Translate("Upd_Retry") : std::string()}));
    if (endWindow && OnEnded) {
        OnEnded();
    }
}

void TControllerUpdate::Succeed() {
    phase_ = TPhase::Idle;
    // The new firmware may be the one the controller ran before (the same image again): the
    // restore waits for this.
    updateTook_ = true;
    failureSeen_ = false;
    RecordOutcome(false);
    Show(TDialogBox::Information, "1031_3");
    if (OnEnded) {
        OnEnded();
    }
}

double TControllerUpdate::GetProgress() const {
    TKontrolerVark_v2* logic = Logic();
    if (phase_ == TPhase::Verifying) {
        return 100.0;
    }
    return logic != nullptr && phase_ == TPhase::Uploading ? logic->GetFirmwareUpdateProgress() : 0.0;
}

bool TControllerUpdate::IsSending() const {
    TKontrolerVark_v2* logic = Logic();
    // The end delay follows the last segment taken, or the transfer's failure.
    return phase_ == TPhase::Uploading && logic != nullptr && logic->IsFirmwareUpdateRunning() &&
           !logic->IsFirmwareEndDelayRunning();
}

bool TControllerUpdate::MayCloseWindow() {
    if (IsSending()) {
        // The transfer goes on while the question is open: what is left to stop is decided
        // by the window's close, and once every segment was taken that is nothing.
        return Ask(TDialogBox::Question, "Upd_AskAbort", kYesNo | MB_DEFBUTTON2) == kYes;
    }
    TKontrolerVark_v2* logic = Logic();
    const bool everySegmentTaken =
        phase_ == TPhase::Verifying ||
        (phase_ == TPhase::Uploading && logic != nullptr && logic->IsFirmwareUpdateSucceeded());
    if (!everySegmentTaken) {
        // Idle, or a failed transfer's end delay: its box follows by itself.
        return true;
    }
    return Ask(TDialogBox::Question, "Upd_AskCloseWaiting", kYesNo | MB_DEFBUTTON2) == kYes;
}

void TControllerUpdate::OnWindowClosed() {
    TKontrolerVark_v2* logic = Logic();
    if (!IsSending()) {
        return;
    }
    logic->AbortFirmwareUpdate();
    try {
        logic->Process();
    } catch (const std::exception&) {
        // The abort has ended the transfer either way.
    }
    app_->Disconnect();
    app_->ResumeProcessing();
}

// ---------------------------------------------------------------------------------------------
// After a reconnection

void TControllerUpdate::OnConnectionChanged() {
    restoreCheckPending_ = true;
}

void TControllerUpdate::OnControllerConnected() {
    newConnection_ = true;
}

void TControllerUpdate::Process() {
    // A connection during an update waits for its outcome.
    if (restoreCheckPending_ && phase_ == TPhase::Idle && restoring_ == nullptr) {
        restoreCheckPending_ = false;
        if (model_ && model_->IsConnected() && Logic() != nullptr) {
            DeleteUselessIdBackup();
            if (Exists(IdBackupPath()) || restoreConfirmed_) {
                Restore();
            }
        }
    }
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    if (!restoreNotice_.empty() && box && !box->IsShowing()) {
        ShowText(TDialogBox::Information, std::exchange(restoreNotice_, std::string()));
    }
    if (oldSettingsNotice_ && box && !box->IsShowing()) {
        oldSettingsNotice_ = false;
        Show(TDialogBox::Information, "1829");
    }
}

void TControllerUpdate::DeleteUselessIdBackup() const {
    const std::optional<TIdBackup> id = ReadIdBackup(IdBackupPath());
    if (!id || !IsUnknownSerial(id->serial) || id->settings == TIdBackup::kSettingsWritten) {
        return;
    }
    // Neither a controller nor a settings backup can ever be matched with it.
    (void)QFile::remove(QString::fromStdString(IdBackupPath()));
}

void TControllerUpdate::Restore() {
    TKontrolerVark_v2* logic = Logic();
    const std::optional<TIdBackup> id = ReadIdBackup(IdBackupPath());
    bool wanted = restoreConfirmed_;
    // A serial number never programmed reads as an empty text, one never read as zeros: two
    // such controllers are not the same controller.
    if (!wanted && id && !IsUnknownSerial(id->serial) && id->serial == logic->GetSerialNumberText()) {
        const QDateTime written = FromDateTime(id->written);
        const QDateTime now = CurrentLocalDateTime();
        // The time of writing is this PC's own clock reading: the moment it names here.
        wanted = now < QDateTime(written.date(), written.time()).addSecs(kRestoreWithinSeconds);
    }
    if (!wanted) {
        return;
    }
    if (DidNotTake(id)) {
        // The controller runs its old firmware with its settings as they were: nothing is
        // written, and both backups stay until an update takes, as the failure's box said.
        return;
    }
    std::optional<QByteArray> bytes;
    if (Exists(SettingsBackupPath())) {
        bytes = ReadSettingsBackup(SettingsBackupPath());
        if (!bytes) {
            OnRestoreFailed();
            return;
        }
        // Not the backup made with this identity: it goes aside, and the restore goes on
        // as without a settings backup.
        if (!BelongsTo(*bytes, id)) {
            const std::string aside = SetSettingsBackupAside();
            AddArg("%s", aside.empty() ? SettingsBackupPath() : aside);
            Show(TDialogBox::Warning, "Upd_BackupSetAside");
            bytes.reset();
        }
    }
    if (bytes) {
        TSerializacjaDanych settings;
        settings.WriteBuffer(bytes->constData(), static_cast<int>(bytes->size()));
        settings.SetPosition(0);
        restoring_ = logic;
        restoreText_ = Lines({Translate("Upd_RestoredBackup"),
                              HasLearntMaps() ? Translate("Upd_RestoredBackupMaps") : std::string()});
        logic->OnSettingsUploaded.Add(this, &TControllerUpdate::FinishRestore);
        logic->OnSettingsUploadFailed.Add(this, &TControllerUpdate::OnRestoreFailed);
        logic->AllowVariantMismatchOnce();
        if (!vark_->LoadSettings(settings)) {
            StopWatchingRestore();
            OnRestoreFailed();
            return;
        }
    } else if (vark_->RestoreFactorySettings()) {
        restoreText_ = Lines({Translate("Upd_RestoredFactory"),
                              HasLearntMaps() ? Translate("Upd_RestoredFactoryMaps") : std::string()});
        FinishRestore();
        if (oldMajor_ < kFirstNewLambdaMajor && newMajor_ >= kFirstNewLambdaMajor) {
            oldSettingsNotice_ = true;
        }
    } else {
        OnRestoreFailed();
        return;
    }
    model_->RefreshAllParams();
}

bool TControllerUpdate::DidNotTake(const std::optional<TIdBackup>& id) const {
    if (updateTook_) {
        return false;
    }
    // Seen to fail, by this run of the program or by one before it.
    if (failureSeen_ || (id && id->updateFailed)) {
        return true;
    }
    // An update from the bootloader, or an identity backup of an earlier build, may have
    // recorded no firmware: then the restore goes as it always did.
    return id && id->firmwareBefore && *id->firmwareBefore == CurrentFirmware();
}

void TControllerUpdate::StopWatchingRestore() {
    if (restoring_ != nullptr) {
        restoring_->OnSettingsUploaded.Remove(this, &TControllerUpdate::FinishRestore);
        restoring_->OnSettingsUploadFailed.Remove(this, &TControllerUpdate::OnRestoreFailed);
        restoring_ = nullptr;
    }
}

void TControllerUpdate::FinishRestore() {
    StopWatchingRestore();
    DeleteBackups();
    restoreConfirmed_ = false;
    updateTook_ = false;
    // Told at the next refresh without a box open: this may run inside the link's work.
    restoreNotice_ = std::exchange(restoreText_, std::string());
    if (lambdaPending_) {
        lambdaPending_ = false;
        TAVirtualVarkScalarParam* lambda = nullptr;
        if (model_ && model_->GetScalarParam(Par_Sonda_LambdaRodzaj, lambda) && lambda != nullptr) {
            lambda->SetValue(kLambdaAfterUpdate);
        }
    }
}

void TControllerUpdate::OnRestoreFailed() {
    // The backups stay for another try; the user learns that the settings did not go back.
    StopWatchingRestore();
    restoreText_.clear();
    AddArg("%s", SettingsBackupPath());
    Show(TDialogBox::Error, "Upd_RestoreFailed");
}

void TControllerUpdate::OnSettingsSent() {
    TKontrolerVark_v2* logic = Logic();
    if (ModelAs<TVark_v8>(vark_) != nullptr && logic != nullptr && logic->GetLoadedFileVersion() < 8) {
        oldSettingsNotice_ = true;
    }
}

std::optional<unsigned> TControllerUpdate::OfferNewerFirmware() {
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    if (!autoNotify_ || !newConnection_ || (box && box->IsShowing())) {
        return std::nullopt;
    }
    newConnection_ = false;
    if (!model_ || !model_->IsConnected()) {
        return std::nullopt;
    }
    const int major = static_cast<int>(Value(majorNumber_));
    const int minor = static_cast<int>(Value(minorNumber_));
    for (unsigned i = 0; i < reader_.GetCount(); ++i) {
        const int imageMajor = reader_.GetVersionMajor(i);
        if (imageMajor > major || (imageMajor == major && reader_.GetVersionMinor(i) > minor)) {
            if (Ask(TDialogBox::Information, "1035", kYesNo) == kYes) {
                return i;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// The backup files

std::string TControllerUpdate::GetProgramFolder() const {
    return app_->GetProgramFolder();
}

std::string TControllerUpdate::SettingsBackupPath() const {
    return app_->GetDataFolder() + kSettingsBackupName;
}

std::string TControllerUpdate::IdBackupPath() const {
    return app_->GetDataFolder() + kIdBackupName;
}

void TControllerUpdate::DeleteBackups() const {
    (void)QFile::remove(QString::fromStdString(SettingsBackupPath()));
    (void)QFile::remove(QString::fromStdString(IdBackupPath()));
}

void TControllerUpdate::SetSettingsBackupAsideBefore() const {
    if (!Exists(SettingsBackupPath())) {
        return;
    }
    const std::string aside = SetSettingsBackupAside();
    AddArg("%s", aside.empty() ? SettingsBackupPath() : aside);
    Show(TDialogBox::Warning, "Upd_BackupSetAsideBefore");
}

std::string TControllerUpdate::SetSettingsBackupAside() const {
    const QString path = QString::fromStdString(SettingsBackupPath());
    const QFileInfo info(path);
    if (!info.exists()) {
        return {};
    }
    // Named by the time it was made; QFile::rename never replaces a file already there.
    const QString stem = info.absolutePath() + "/settingsBackup-" +
                         info.lastModified().toString("yyyyMMdd-hhmmss");
    for (int n = 1; n <= kMaxSetAside; ++n) {
        const QString target = stem + (n == 1 ? QString() : "-" + QString::number(n)) + ".ust";
        if (QFile::rename(path, target)) {
            return target.toStdString();
        }
    }
    return {};
}

std::optional<QByteArray> TControllerUpdate::ReadSettingsBackup(const std::string& path) {
    // Nothing but a regular file is read, and no more of it than a settings file can hold.
    std::string content;
    if (ReadRegularFile(path, kMaxSettingsBackupSize, content) != TFileRefusal::None) {
        return std::nullopt;
    }
    return QByteArray::fromStdString(content);
}

std::string TControllerUpdate::SettingsDigest(const QByteArray& settings) {
    return QCryptographicHash::hash(settings, QCryptographicHash::Sha256).toStdString();
}

bool TControllerUpdate::BelongsTo(const QByteArray& settings, const std::optional<TIdBackup>& id) {
    return id && id->settings == TIdBackup::kSettingsWritten && id->settingsDigest == SettingsDigest(settings);
}

bool TControllerUpdate::WriteIdBackup(const std::string& path, const TIdBackup& backup) {
    QByteArray bytes;
    const double written = backup.written;
    std::uint64_t raw = 0;
    std::memcpy(&raw, &written, sizeof raw);
    for (int i = 0; i < 8; ++i) {
        bytes.append(static_cast<char>((raw >> (8 * i)) & 0xFFU));
    }
    const auto length = static_cast<std::uint32_t>(backup.serial.size());
    for (int i = 0; i < 4; ++i) {
        bytes.append(static_cast<char>((length >> (8 * i)) & 0xFFU));
    }
    bytes.append(backup.serial.data(), static_cast<qsizetype>(backup.serial.size()));
    if (backup.settings != TIdBackup::kSettingsUnknown) {
        bytes.append(kSettingsRecordTag, 4);
        bytes.append(static_cast<char>(backup.settings == TIdBackup::kSettingsWritten ? 1 : 0));
        QByteArray digest = QByteArray::fromStdString(backup.settingsDigest);
        digest.resize(kDigestLength, '\0');
        bytes.append(digest);
        if (backup.firmwareBefore) {
            bytes.append(kFirmwareRecordTag, 4);
            for (const std::uint16_t number : *backup.firmwareBefore) {
                bytes.append(static_cast<char>(number & 0xFFU));
                bytes.append(static_cast<char>(number >> 8U));
            }
        }
        if (backup.updateFailed) {
            bytes.append(kFailedRecordTag, 4);
        }
    }
    (void)QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    QSaveFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

std::optional<TControllerUpdate::TIdBackup> TControllerUpdate::ReadIdBackup(const std::string& path) {
    // Nothing but a regular file is read, and no more of it than the fields can fill: a pipe
    // or a device in its place would wait for ever or never end.
    std::string content;
    if (ReadRegularFile(path, kMaxIdBackupSize, content) != TFileRefusal::None) {
        return std::nullopt;
    }
    const QByteArray bytes = QByteArray::fromStdString(content);
    if (bytes.size() < 12) {
        return std::nullopt;
    }
    std::uint64_t raw = 0;
    for (int i = 0; i < 8; ++i) {
        raw |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(bytes[i])) << (8 * i);
    }
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i) {
        length |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[8 + i])) << (8 * i);
    }
    if (length > static_cast<std::uint32_t>(kMaxSerialTextLength)) {
        return std::nullopt;
    }
    const auto textEnd = static_cast<qsizetype>(12 + length);
    TIdBackup backup;
    const qsizetype settingsEnd = textEnd + kSettingsRecordLength;
    if (bytes.size() >= settingsEnd) {
        const char flag = bytes[textEnd + 4];
        if (bytes.mid(textEnd, 4) != QByteArray(kSettingsRecordTag, 4) || (flag != 0 && flag != 1)) {
            return std::nullopt;
        }
        backup.settings = flag == 1 ? TIdBackup::kSettingsWritten : TIdBackup::kNoSettings;
        if (flag == 1) {
            backup.settingsDigest = bytes.mid(textEnd + 5, kDigestLength).toStdString();
        }
        // Then the firmware record and the failure's mark, each where it is kept, in this order.
        qsizetype at = settingsEnd;
        if (bytes.size() >= at + kFirmwareRecordLength &&
            bytes.mid(at, 4) == QByteArray(kFirmwareRecordTag, 4)) {
            TFirmwareIdentity firmware{};
            for (std::size_t i = 0; i < firmware.size(); ++i) {
                const qsizetype number = at + 4 + 2 * static_cast<qsizetype>(i);
                firmware[i] = static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[number]) |
                                                         static_cast<std::uint8_t>(bytes[number + 1]) << 8U);
            }
            backup.firmwareBefore = firmware;
            at += kFirmwareRecordLength;
        }
        if (bytes.size() == at + kFailedRecordLength && bytes.mid(at, 4) == QByteArray(kFailedRecordTag, 4)) {
            backup.updateFailed = true;
            at += kFailedRecordLength;
        }
        if (bytes.size() != at) {
            return std::nullopt;
        }
    } else if (bytes.size() != textEnd) {
        return std::nullopt;
    }
    std::memcpy(&backup.written, &raw, sizeof raw);
    if (!std::isfinite(backup.written)) {
        return std::nullopt;
    }
    backup.serial.assign(bytes.constData() + 12, length);
    return backup;
}

bool TControllerUpdate::IsUnknownSerial(const std::string& serial) {
    return serial.find_first_not_of('0') == std::string::npos;
}

TDateTime TControllerUpdate::ToDateTime(const QDateTime& moment) {
    const QDateTime fields(moment.date(), moment.time(), Qt::UTC);
    return static_cast<double>(DayCountEpoch().msecsTo(fields)) / 86400000.0;
}

QDateTime TControllerUpdate::FromDateTime(TDateTime value) {
    return DayCountEpoch().addMSecs(static_cast<qint64>(std::llround(value * 86400000.0)));
}
