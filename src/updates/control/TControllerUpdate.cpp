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
#include "TextSubstitution.h"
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
    app_->DisconnectedList().AddSimple(this, &TControllerUpdate::OnDisconnected);
    if (TNotifyEventList* closing = app_->ClosingList()) {
        closing->AddSimple(this, &TControllerUpdate::OnProgramClosing);
    }
}

TControllerUpdate::~TControllerUpdate() {
    StopWatchingRestore();
    if (watchedLogic_ != nullptr) {
        watchedLogic_->OnSettingsUploaded.Remove(this, &TControllerUpdate::OnSettingsSent);
    }
    app_->ConnectedList().RemoveSimple(this, &TControllerUpdate::OnControllerConnected);
    app_->ConnectedList().RemoveSimple(this, &TControllerUpdate::OnConnectionChanged);
    app_->DisconnectedList().RemoveSimple(this, &TControllerUpdate::OnDisconnected);
    if (TNotifyEventList* closing = app_->ClosingList()) {
        closing->RemoveSimple(this, &TControllerUpdate::OnProgramClosing);
    }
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
    majorNumber_ = connected ? Par_InfoOFirmware_MajorFirmwareVersion : Par_InfoOBootloader_MajorFirmwareVersion;
    minorNumber_ = connected ? Par_InfoOFirmware_MinorFirmwareVersion : Par_InfoOBootloader_MinorFirmwareVersion;
    // A controller that tells no build time has none: never the one of the controller before.
    firmwareDate_ = 0;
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

TFirmwareIdentity TControllerUpdate::FirmwareOf(int major, int minor, int year) const {
    // Major and minor as given, the build's year, month, day, hour, minute and second after the year.
    const int numbers[] = {major, minor, year, year + 1, year + 2, year + 3, year + 4, year + 5};
    static_assert(std::size(numbers) == std::tuple_size_v<TFirmwareIdentity>);
    TFirmwareIdentity firmware{};
    for (std::size_t i = 0; i < firmware.size(); ++i) {
        const double value = std::trunc(Value(numbers[i]));
        firmware[i] = static_cast<std::uint16_t>(value < 0 ? 0 : std::min(value, 65535.0));
    }
    return firmware;
}

TFirmwareIdentity TControllerUpdate::CurrentFirmware() const {
    return FirmwareOf(Par_InfoOFirmware_MajorFirmwareVersion, Par_InfoOFirmware_MinorFirmwareVersion,
                      Par_InfoOFirmware_CzasKompilacjiFirmware_Rok);
}

std::optional<TFirmwareIdentity> TControllerUpdate::FirmwareTheBootloaderHolds() const {
    const TFirmwareIdentity firmware =
        FirmwareOf(Par_InfoOBootloader_MajorFirmwareVersion, Par_InfoOBootloader_MinorFirmwareVersion,
                   Par_InfoOBootloader_CzasKompilacjiFirmware_Rok);
    // A bootloader that names no version and no build time tells nothing of what it holds.
    if (firmware == TFirmwareIdentity{}) {
        return std::nullopt;
    }
    return firmware;
}

TFirmwareIdentity TControllerUpdate::ImageIdentity(unsigned index) const {
    const QDateTime built = FromDateTime(reader_.GetDate(index));
    const auto number = [](int value) { return static_cast<std::uint16_t>(std::clamp(value, 0, 65535)); };
    return {number(reader_.GetVersionMajor(index)), number(reader_.GetVersionMinor(index)),
            number(built.date().year()),            number(built.date().month()),
            number(built.date().day()),             number(built.time().hour()),
            number(built.time().minute()),          number(built.time().second())};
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
    TAttempt attempt;
    attempt.image = ImageIdentity(index);
    attempt.oldMajor = static_cast<int>(std::trunc(Value(majorNumber_)));
    // The model bound while the controller's return is awaited need not be its own.
    attempt.maps = HasLearntMaps();
    // The serial number and the settings are known only from the controller's application; from
    // its bootloader (or a firmware that can only be updated) neither is read.
    const bool fromApplication = model_->IsConnected() && !logic->IsUpdateOnlyMode();
    if (fromApplication) {
        if (firmwareDate_ > reader_.GetDate(index) && Ask(TDialogBox::Warning, "1031_2", kYesNo) != kYes) {
            return false;
        }
        if (!PrepareFromApplication(attempt)) {
            return false;
        }
    } else if (!PrepareFromBootloader(attempt)) {
        return false;
    }
    const int newMajor = attempt.image[0];
    lambdaPending_ = attempt.oldMajor < kFirstNewLambdaMajor && newMajor >= kFirstNewLambdaMajor &&
                     model_->IsConnected() && Value(Par_Sonda_LambdaRodzaj) == 0.0;
    attempt_ = attempt;
    returnJudged_ = false;
    app_->SuspendProcessing();
    phase_ = TPhase::Uploading;
    logic->StartFirmwareUpdate(reader_.GetModel(index), reader_.GetImage(index));
    return true;
}

bool TControllerUpdate::PrepareFromApplication(TAttempt& attempt) {
    TKontrolerVark_v2* logic = Logic();
    const TUpdateRecords records = Records();
    const std::string serial = logic->GetSerialNumberText();
    const bool knownSerial = !TUpdateRecords::IsUnknownSerial(serial);
    const std::optional<TUpdateRecord> existing = records.Find(serial);
    TUpdateRecord record;
    if (existing && existing->HasSettingsBackup() && BackupIntact(*existing)) {
        // A backup of this controller that was not written back yet is the car's settings as
        // they were before the first try: a retry keeps it, never a backup of what the
        // controller holds since.
        const std::string question =
            FillTemplate(Translate("Upd_RetryKeepsBackup"), {{"%DATE%", DateText(existing->BackupMade())},
                                                             {"%FILE%", records.BackupPath(*existing)}});
        if (AskText(TDialogBox::Question, question, kYesNo) != kYes) {
            return false;
        }
        record = *existing;
    } else {
        const std::string question = Lines(
            {knownSerial ? Translate("1031_5")
                         : FillTemplate(Translate("1031_5_NoSerial"), {{"%FILE%", SettingsBackupPath()},
                                                                       {"%READ%", Translate("90")}}),
             knownSerial && HasLearntMaps() ? Translate("Upd_FactoryClearsMaps") : std::string()});
        const int answer = AskText(TDialogBox::Question, question, kYesNoCancel);
        if (answer != kYes && answer != kNo) {
            return false;
        }
        record.settings = TUpdateRecord::kNoSettings;
        if (answer == kYes) {
            // The old backup goes only once a new one is complete.
            if (!MakeRoomForBackup() || !app_->SaveSettingsFile(SettingsBackupPath())) {
                return false;
            }
            const std::optional<QByteArray> written = ReadSettingsBackup(SettingsBackupPath());
            if (!written) {
                AddArg("%s", Translate(kFailBackup));
                Show(TDialogBox::Error, "1031_4");
                return false;
            }
            record.settings = TUpdateRecord::kSettingsWritten;
            record.settingsDigest = SettingsDigest(*written);
            record.backupMade = ToDateTime(CurrentLocalDateTime());
        } else {
            SetOrphanBackupAside("Upd_BackupSetAsideBefore");
        }
    }
    record.serial = serial;
    record.started = ToDateTime(CurrentLocalDateTime());
    record.firmwareBefore = CurrentFirmware();
    record.image = attempt.image;
    record.everySegmentAccepted = false;
    record.outcome = TUpdateRecord::TOutcome::Awaited;
    attempt.before = record.firmwareBefore;
    // A controller without a serial number matches no record: without a backup to go with it
    // the record would never be of use.
    if (!knownSerial && !record.HasSettingsBackup()) {
        (void)records.Remove(serial);
        return true;
    }
    if (!records.Put(record)) {
        AddArg("%s", Translate(kFailBackup));
        Show(TDialogBox::Error, "1031_4");
        return false;
    }
    attempt.recordSerial = serial;
    return true;
}

bool TControllerUpdate::PrepareFromBootloader(TAttempt& attempt) {
    attempt.fromBootloader = true;
    DropUselessRecords();
    SetOrphanBackupAside("Upd_BackupSetAsideBefore");
    const TUpdateRecords records = Records();
    // The bootloader names the firmware it holds: the return is judged against it.
    attempt.before = FirmwareTheBootloaderHolds();
    // The controller tells no serial number here: the newest backup not yet written back is
    // offered, with whose it is, and only the technician's Yes takes it for this controller.
    std::optional<TUpdateRecord> offered;
    for (const TUpdateRecord& record : records.All()) {
        if (record.HasSettingsBackup() && BackupIntact(record)) {
            offered = record;
        }
    }
    if (!offered) {
        return true;
    }
    const std::string serial = TUpdateRecords::IsUnknownSerial(offered->serial) ? Translate("Upd_SerialUnknown")
                                                                                : offered->serial;
    const std::string question = FillTemplate(
        Translate("1031_6"), {{"%SERIAL%", serial}, {"%DATE%", DateText(offered->BackupMade())}});
    const int answer = AskText(TDialogBox::Question, question, kYesNoCancel);
    if (answer != kYes && answer != kNo) {
        return false;
    }
    if (answer == kNo) {
        // Not for this controller: the backup stays for the one it was made of, and nothing
        // is written back after this update.
        attempt.declined = true;
        return true;
    }
    TUpdateRecord record = *offered;
    record.started = ToDateTime(CurrentLocalDateTime());
    if (attempt.before) {
        record.firmwareBefore = attempt.before;
    }
    attempt.before = record.firmwareBefore;
    record.image = attempt.image;
    record.everySegmentAccepted = false;
    record.outcome = TUpdateRecord::TOutcome::Awaited;
    if (!records.Put(record)) {
        AddArg("%s", Translate(kFailBackup));
        Show(TDialogBox::Error, "1031_4");
        return false;
    }
    attempt.recordSerial = record.serial;
    attempt.confirmed = true;
    return true;
}

bool TControllerUpdate::BackupIntact(const TUpdateRecord& record) const {
    const std::optional<QByteArray> bytes = ReadSettingsBackup(Records().BackupPath(record));
    return bytes && SettingsDigest(*bytes) == record.settingsDigest;
}

bool TControllerUpdate::MakeRoomForBackup() const {
    if (!Exists(SettingsBackupPath())) {
        return true;
    }
    const TUpdateRecords records = Records();
    for (TUpdateRecord record : records.All()) {
        if (record.HasSettingsBackup() && record.backupName.empty() && BackupIntact(record)) {
            // Another controller's backup, still to go back into it: it moves, and its
            // record follows.
            const std::string aside = SetBackupAside(SettingsBackupPath());
            if (aside.empty()) {
                AddArg("%s", Translate(kFailBackup));
                Show(TDialogBox::Error, "1031_4");
                return false;
            }
            record.backupName = aside;
            std::vector<TUpdateRecord> all = records.All();
            for (TUpdateRecord& kept : all) {
                if (kept.serial == record.serial) {
                    kept = record;
                }
            }
            if (!records.WriteAll(all)) {
                AddArg("%s", Translate(kFailBackup));
                Show(TDialogBox::Error, "1031_4");
                return false;
            }
            return true;
        }
    }
    SetOrphanBackupAside("Upd_BackupSetAsideBefore");
    return true;
}

void TControllerUpdate::SetOrphanBackupAside(const char* key) const {
    if (!Exists(SettingsBackupPath())) {
        return;
    }
    for (const TUpdateRecord& record : Records().All()) {
        if (record.HasSettingsBackup() && record.backupName.empty() && BackupIntact(record)) {
            return;
        }
    }
    const std::string aside = SetBackupAside(SettingsBackupPath());
    AddArg("%s", aside.empty() ? SettingsBackupPath() : app_->GetDataFolder() + aside);
    Show(TDialogBox::Warning, key);
}

void TControllerUpdate::UpdateRecord(const std::function<void(TUpdateRecord&)>& change) const {
    if (!attempt_ || !attempt_->recordSerial) {
        return;
    }
    const TUpdateRecords records = Records();
    std::vector<TUpdateRecord> all = records.All();
    for (TUpdateRecord& record : all) {
        const bool unknown = TUpdateRecords::IsUnknownSerial(*attempt_->recordSerial);
        if (unknown ? TUpdateRecords::IsUnknownSerial(record.serial) : record.serial == *attempt_->recordSerial) {
            change(record);
            (void)records.WriteAll(std::move(all));
            return;
        }
    }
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
        // A backup confirmed from the bootloader may prove to be another controller's: its
        // record learns of the upload only when its controller is back.
        if (!attempt_->confirmed) {
            UpdateRecord([](TUpdateRecord& record) { record.everySegmentAccepted = true; });
        }
        app_->LookForController();
        app_->ResumeProcessing();
        phase_ = TPhase::Verifying;
        verifyDeadline_ = NowMs() + kVerifyBoundMs;
        lookAgainAt_ = NowMs() + kLookAgainMs;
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
    TKontrolerVark_v2* logic = Logic();
    const bool answering =
        model_ && model_->IsConnected() && logic != nullptr && !logic->IsBootloaderMode() && app_->IsNormalWork();
    const std::string serial = answering ? logic->GetSerialNumberText() : std::string();
    const std::optional<std::string>& kept = attempt_->recordSerial;
    const bool another = kept && !TUpdateRecords::IsUnknownSerial(*kept) && *kept != serial;
    // Updated from its application, the controller is known by its serial number: another one
    // answering is not its return, and its firmware tells nothing of this update. The wait goes
    // on to its bound; the controller updated is judged whenever it is connected.
    const bool itsReturn = answering && !(another && !attempt_->confirmed);
    if (itsReturn) {
        const TFirmwareIdentity current = CurrentFirmware();
        returnJudged_ = true;
        if (another) {
            // Updated from its bootloader, the controller proves not to be the one whose
            // backup was confirmed for it: that record stays for its own controller, whose
            // return is still awaited, and nothing of it is written into this one.
            Tell(TDialogBox::Warning,
                 FillTemplate(Translate("Upd_BackupOfAnother"), {{"%SERIAL%", *kept}, {"%THIS%", serial}}));
            attempt_->recordSerial.reset();
        } else if (!kept && attempt_->fromBootloader && !attempt_->declined && Records().Find(serial)) {
            // Updated from its bootloader, the controller is known again by its serial number:
            // its record takes this update, the one its controller now comes back from.
            attempt_->recordSerial = serial;
            const TAttempt& taken = *attempt_;
            UpdateRecord([&taken](TUpdateRecord& record) {
                record.started = ToDateTime(CurrentLocalDateTime());
                record.image = taken.image;
                if (taken.before) {
                    record.firmwareBefore = taken.before;
                }
                record.everySegmentAccepted = true;
            });
            attempt_->before = Records().Find(serial)->firmwareBefore;
        } else if (attempt_->confirmed && kept && TUpdateRecords::IsUnknownSerial(*kept) &&
                   !TUpdateRecords::IsUnknownSerial(serial) && !Records().Find(serial)) {
            // The backup of a controller whose serial number could not be read, confirmed for
            // this one, which has no record of its own: its record now names it.
            UpdateRecord([&serial](TUpdateRecord& record) { record.serial = serial; });
            attempt_->recordSerial = serial;
        }
        if (attempt_->confirmed && attempt_->recordSerial) {
            UpdateRecord([](TUpdateRecord& record) { record.everySegmentAccepted = true; });
        }
        if (RunsImageFirmware(current, attempt_->image, attempt_->before)) {
            Succeed();
        } else {
            Fail(attempt_->before == current ? kFailSameFirmware : kFailOldVersion);
        }
        return;
    }
    if (NowMs() > verifyDeadline_) {
        Fail(kFailNotBack);
        return;
    }
    // Looked for on its port, as a connection does, for the whole bound: a controller that
    // restarts slowly is found when it answers.
    if (!app_->IsConnecting() && !(model_ && model_->IsConnected()) && NowMs() >= lookAgainAt_) {
        lookAgainAt_ = NowMs() + kLookAgainMs;
        app_->LookForController();
    }
}

std::string TControllerUpdate::KeptText(const std::string& reasonKey) const {
    if (!attempt_ || !attempt_->recordSerial) {
        return {};
    }
    const std::optional<TUpdateRecord> record =
        TUpdateRecords::IsUnknownSerial(*attempt_->recordSerial)
            ? std::optional<TUpdateRecord>()
            : Records().Find(*attempt_->recordSerial);
    const bool awaited = reasonKey == kFailNotBack;
    if (TUpdateRecords::IsUnknownSerial(*attempt_->recordSerial)) {
        // A backup of a controller whose serial number could not be read goes back only when
        // the technician confirms it from the bootloader.
        return FillTemplate(Translate("Upd_KeptBackupNoSerial"), {{"%FILE%", SettingsBackupPath()}});
    }
    if (!record) {
        return {};
    }
    if (record->HasSettingsBackup() && BackupIntact(*record)) {
        return FillTemplate(Translate(awaited ? "Upd_KeptBackupAwaited" : "Upd_KeptBackup"),
                            {{"%FILE%", Records().BackupPath(*record)}});
    }
    return Lines({Translate(awaited ? "Upd_KeptIdentityAwaited" : "Upd_KeptIdentity"),
                  attempt_->maps ? Translate("Upd_FactoryClearsMaps") : std::string()});
}

std::string TControllerUpdate::RetryText(const std::string& reasonKey) const {
    if (reasonKey == kFailNotBack) {
        return Translate("Upd_RetryNotBack");
    }
    if (reasonKey == kFailOldVersion || reasonKey == kFailSameFirmware) {
        // The controller is connected, with the firmware it came back with.
        return Translate("Upd_RetryConnected");
    }
    return Translate("Upd_Retry");
}

bool TControllerUpdate::HasLearntMaps() const {
    return ModelAs<TVark_v7>(vark_) != nullptr;
}

bool TControllerUpdate::ClearsAdaptation() const {
    return ModelAs<TVark_v8>(vark_) != nullptr;
}

void TControllerUpdate::Fail(const std::string& reasonKey, bool endWindow) {
    phase_ = TPhase::Idle;
    // The bound ends only the waiting: a controller back later with the new firmware is
    // still judged by its record at that connection.
    if (reasonKey != kFailNotBack) {
        UpdateRecord([](TUpdateRecord& record) { record.outcome = TUpdateRecord::TOutcome::DidNotTake; });
    }
    AddArg("%s", Translate(reasonKey));
    // The window stays for another try when the controller waits in its bootloader.
    ShowText(TDialogBox::Error, Lines({Translate("1031_4"), KeptText(reasonKey),
                                       endWindow ? RetryText(reasonKey) : std::string()}));
    if (endWindow && OnEnded) {
        OnEnded();
    }
}

void TControllerUpdate::Succeed() {
    phase_ = TPhase::Idle;
    UpdateRecord([](TUpdateRecord& record) { record.outcome = TUpdateRecord::TOutcome::Took; });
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

bool TControllerUpdate::MayQuit() {
    if (phase_ == TPhase::Idle) {
        return true;
    }
    // Quitting ends the upload, or the wait whose outcome the window's box promised.
    return Ask(TDialogBox::Question, IsSending() ? "Upd_AskQuitSending" : "Upd_AskQuitWaiting",
               kYesNo | MB_DEFBUTTON2) == kYes;
}

void TControllerUpdate::OnProgramClosing() {
    if (!MayQuit()) {
        app_->BlockClose();
    }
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

void TControllerUpdate::OnDisconnected() {
    // The check belongs to the connection that asked for it: a model that is connected again
    // before the next refresh (recognition connects it before the connection is announced) is
    // checked once, at its announcement.
    restoreCheckPending_ = false;
}

void TControllerUpdate::OnControllerConnected() {
    newConnection_ = true;
}

void TControllerUpdate::Process() {
    // A connection during an update waits for its outcome.
    if (restoreCheckPending_ && phase_ == TPhase::Idle && restoring_ == std::nullopt) {
        restoreCheckPending_ = false;
        if (model_ && model_->IsConnected() && Logic() != nullptr && !Logic()->IsBootloaderMode()) {
            DropUselessRecords();
            OnControllerBack();
        }
        returnJudged_ = false;
    }
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    if (!notice_.empty() && box && !box->IsShowing()) {
        ShowText(noticeType_, std::exchange(notice_, std::string()));
    }
    if (oldSettingsNotice_ && box && !box->IsShowing()) {
        oldSettingsNotice_ = false;
        Show(TDialogBox::Information, "1829");
    }
}

void TControllerUpdate::DropUselessRecords() const {
    const TUpdateRecords records = Records();
    std::vector<TUpdateRecord> all = records.All();
    const std::size_t before = all.size();
    // Neither a controller nor a settings backup can ever be matched with them.
    std::erase_if(all, [](const TUpdateRecord& record) {
        return TUpdateRecords::IsUnknownSerial(record.serial) && !record.HasSettingsBackup();
    });
    if (all.size() != before) {
        (void)records.WriteAll(std::move(all));
    }
}

std::optional<TUpdateRecord> TControllerUpdate::RecordOfConnection(const std::string& serial) const {
    const TUpdateRecords records = Records();
    if (std::optional<TUpdateRecord> own = records.Find(serial)) {
        return own;
    }
    // Two controllers without a serial number are not told apart: the record of none goes
    // only with the return of the update the technician confirmed it for.
    if (!returnJudged_ || !attempt_ || !attempt_->confirmed || !attempt_->recordSerial ||
        !TUpdateRecords::IsUnknownSerial(*attempt_->recordSerial)) {
        return std::nullopt;
    }
    for (const TUpdateRecord& record : records.All()) {
        if (TUpdateRecords::IsUnknownSerial(record.serial)) {
            return record;
        }
    }
    return std::nullopt;
}

void TControllerUpdate::OnControllerBack() {
    TKontrolerVark_v2* logic = Logic();
    const std::string serial = logic->GetSerialNumberText();
    const std::optional<TUpdateRecord> record = RecordOfConnection(serial);
    if (!record) {
        return;
    }
    const TUpdateRecords records = Records();
    // The time of writing is this PC's own clock reading: the moment it names here.
    const QDateTime started = FromDateTime(record->started);
    const bool withinHour =
        CurrentLocalDateTime() < QDateTime(started.date(), started.time()).addSecs(kRestoreWithinSeconds);
    const TRecordDecision decision = DecideAtConnection(*record, CurrentFirmware(), withinHour);
    TUpdateRecord judged = *record;
    judged.outcome = decision.outcome;
    if (judged.outcome != record->outcome) {
        (void)records.Put(judged);
    }
    switch (decision.action) {
    case TRecordAction::WriteBack:
        WriteBack(judged, record->outcome == TUpdateRecord::TOutcome::Awaited && !returnJudged_);
        break;
    case TRecordAction::Hold:
        if (judged.HasSettingsBackup() && !BackupIntact(judged)) {
            // The technician discarded the backup: nothing is left to keep.
            (void)records.Remove(judged.serial);
        } else if (!returnJudged_) {
            TellHeld(judged, withinHour);
        }
        break;
    case TRecordAction::Drop:
        (void)records.Remove(judged.serial);
        break;
    case TRecordAction::Nothing:
        break;
    }
}

void TControllerUpdate::WriteBack(const TUpdateRecord& record, bool late) {
    TKontrolerVark_v2* logic = Logic();
    const TUpdateRecords records = Records();
    const std::string lateText = late ? Translate("Upd_TookLate") : std::string();
    std::optional<QByteArray> bytes;
    restoring_ = record;
    if (record.HasSettingsBackup() || record.settings == TUpdateRecord::kSettingsUnknown) {
        bytes = ReadSettingsBackup(records.BackupPath(record));
        // A backup that is there but cannot be read is no missing one: nothing goes in, not
        // the factory settings either, and it stays with its record for another try.
        if (!bytes && Exists(records.BackupPath(record))) {
            OnRestoreFailed();
            return;
        }
        // Not the backup made with this record (or a record of the earliest build, which says
        // nothing of one): it goes aside, and the restore goes on as without a settings backup.
        if (bytes && SettingsDigest(*bytes) != record.settingsDigest) {
            const std::string aside = SetBackupAside(records.BackupPath(record));
            AddArg("%s", aside.empty() ? records.BackupPath(record) : app_->GetDataFolder() + aside);
            Show(TDialogBox::Warning, "Upd_BackupSetAside");
            bytes.reset();
        }
    }
    if (bytes) {
        TSerializacjaDanych settings;
        settings.WriteBuffer(bytes->constData(), static_cast<int>(bytes->size()));
        settings.SetPosition(0);
        restoringLogic_ = logic;
        restoreText_ = Lines({lateText,
                              FillTemplate(Translate("Upd_RestoredBackup"), {{"%DATE%", DateText(record.BackupMade())}}),
                              HasLearntMaps() ? Translate("Upd_RestoredBackupMaps") : std::string(),
                              Translate(ClearsAdaptation() ? "Upd_RestoredClearsAdaptation" : "Upd_RestoredClearsErrors")});
        logic->OnSettingsUploaded.Add(this, &TControllerUpdate::FinishRestore);
        logic->OnSettingsUploadFailed.Add(this, &TControllerUpdate::OnRestoreFailed);
        logic->AllowVariantMismatchOnce();
        if (!vark_->LoadSettings(settings)) {
            StopWatchingRestore();
            OnRestoreFailed();
            return;
        }
    } else if (vark_->RestoreFactorySettings()) {
        restoreText_ = Lines({lateText, Translate("Upd_RestoredFactory"),
                              HasLearntMaps() ? Translate("Upd_RestoredFactoryMaps") : std::string()});
        const bool toNewLambda = record.firmwareBefore && record.image &&
                                 (*record.firmwareBefore)[0] < kFirstNewLambdaMajor &&
                                 (*record.image)[0] >= kFirstNewLambdaMajor;
        FinishRestore();
        if (toNewLambda) {
            oldSettingsNotice_ = true;
        }
        // A whole set of settings written, as a loaded file is: every window shows it.
        logic->OnSettingsLoaded.Fire();
    } else {
        OnRestoreFailed();
        return;
    }
    model_->RefreshAllParams();
}

void TControllerUpdate::TellHeld(const TUpdateRecord& record, bool withinHour) {
    const char* reason = "Upd_HeldNotNew";
    if (!withinHour && record.outcome == TUpdateRecord::TOutcome::Awaited) {
        reason = "Upd_HeldLate";
    } else if (!withinHour && record.outcome == TUpdateRecord::TOutcome::Took) {
        reason = "Upd_HeldRestoreLate";
    } else if (!record.everySegmentAccepted) {
        reason = "Upd_HeldUploadBroke";
    }
    const std::string started = DateText(record.started);
    const std::string file = Records().BackupPath(record);
    if (record.HasSettingsBackup()) {
        Tell(TDialogBox::Warning,
             Lines({FillTemplate(Translate(reason), {{"%DATE%", started}}),
                    FillTemplate(Translate("Upd_HeldBackup"), {{"%DATE%", DateText(record.BackupMade())}, {"%FILE%", file}}),
                    FillTemplate(Translate("Upd_HeldHow"), {{"%READ%", Translate("90")}})}));
        return;
    }
    Tell(TDialogBox::Warning,
         Lines({FillTemplate(Translate(reason), {{"%DATE%", started}}), Translate("Upd_HeldIdentity"),
                HasLearntMaps() ? Translate("Upd_FactoryClearsMaps") : std::string()}));
}

void TControllerUpdate::Tell(unsigned char type, std::string text) {
    // Told at the next refresh without a box open: this may run inside the link's work.
    if (!notice_.empty()) {
        text = notice_ + "\n" + text;
    }
    noticeType_ = type;
    notice_ = std::move(text);
}

void TControllerUpdate::StopWatchingRestore() {
    if (restoringLogic_ != nullptr) {
        restoringLogic_->OnSettingsUploaded.Remove(this, &TControllerUpdate::FinishRestore);
        restoringLogic_->OnSettingsUploadFailed.Remove(this, &TControllerUpdate::OnRestoreFailed);
        restoringLogic_ = nullptr;
    }
}

void TControllerUpdate::FinishRestore() {
    StopWatchingRestore();
    if (restoring_) {
        const TUpdateRecords records = Records();
        if (restoring_->HasSettingsBackup()) {
            (void)QFile::remove(QString::fromStdString(records.BackupPath(*restoring_)));
        }
        (void)records.Remove(restoring_->serial);
        restoring_.reset();
    }
    Tell(TDialogBox::Information, std::exchange(restoreText_, std::string()));
    if (lambdaPending_) {
        lambdaPending_ = false;
        TAVirtualVarkScalarParam* lambda = nullptr;
        if (model_ && model_->GetScalarParam(Par_Sonda_LambdaRodzaj, lambda) && lambda != nullptr) {
            lambda->SetValue(kLambdaAfterUpdate);
        }
    }
}

void TControllerUpdate::OnRestoreFailed() {
    // The record and its backup stay for another try; the user learns that the settings did
    // not go back.
    StopWatchingRestore();
    const std::string file = restoring_ ? Records().BackupPath(*restoring_) : SettingsBackupPath();
    restoring_.reset();
    restoreText_.clear();
    AddArg("%s", file);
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

TUpdateRecords TControllerUpdate::Records() const {
    return TUpdateRecords(app_->GetDataFolder());
}

std::string TControllerUpdate::SetBackupAside(const std::string& path) const {
    const QString from = QString::fromStdString(path);
    const QFileInfo info(from);
    if (!info.exists()) {
        return {};
    }
    // Named by the time it was made; QFile::rename never replaces a file already there.
    const QString stem = "settingsBackup-" + info.lastModified().toString("yyyyMMdd-hhmmss");
    for (int n = 1; n <= kMaxSetAside; ++n) {
        const QString name = stem + (n == 1 ? QString() : "-" + QString::number(n)) + ".ust";
        if (QFile::rename(from, info.absolutePath() + "/" + name)) {
            return name.toStdString();
        }
    }
    return {};
}

std::string TControllerUpdate::DateText(TDateTime value) const {
    return DateForm().DateTime(FromDateTime(value)).toStdString();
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
