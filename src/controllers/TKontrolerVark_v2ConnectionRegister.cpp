// The connection register kept in the controller's information area, and the write
// permission that depends on it: the start connection code, the record of each connection,
// the stamps of settings modifications, the check of the PC that made the newest one, and the
// rebuilding of an information area that holds no valid date.

#include "TKontrolerVark_v2.h"

#include "ParamNumbers.h"
#include "PcIdentity.h"
#include "TAVirtualVarkParamHandler.h"
#include "TAVirtualVarkScalarParam.h"
#include "TVVInstrukcjaIOS.h"
#include "TVVPar_ObszarCzas.h"
#include "TVVPar_template4ByteParam.h"
#include "TVirtualVarkTransmissionQueue_v2.h"

#include <QDate>
#include <QTime>

#include <cmath>

namespace {

// Steps of a connection before the record delay starts, and the delay.
constexpr std::uint32_t kTicksBeforeRecord = 10;
constexpr int kRecordDelaySeconds = 2;
// At most one modification stamp in this time.
constexpr int kStampSpacingSeconds = 10;
// A newest entry this far ahead of now is an implausible date.
constexpr qint64 kFutureToleranceSeconds = 2 * 3600;
// Writes from the same PC within this time refresh the newest entry.
constexpr qint64 kSameEntrySeconds = 10 * 3600;

// The working-time counters, as indexes of the model's counters.
constexpr int kPetrolCounter = 0;
constexpr int kGasCounter = 1;
constexpr int kPetrolAtLastConnection = 2;
constexpr int kGasAtLastConnection = 3;
constexpr int kServiceCounter = 4;

// The fields of a time area as its bytes hold them: the controller's bytes and the ones a
// local write has just encoded are the same, whether or not the values have been decoded.
struct TAreaFields {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    std::uint32_t code = 0;
};

TAreaFields FieldsOf(const TVVPar_ObszarCzas& area) {
    TAreaFields fields;
    fields.year = area.GetByte(0) + 256 * area.GetByte(1);
    fields.month = area.GetByte(2);
    fields.day = area.GetByte(3);
    fields.hour = area.GetByte(4);
    fields.minute = area.GetByte(5);
    fields.second = area.GetByte(6);
    for (unsigned i = 0; i < 4; ++i) {
        fields.code |= static_cast<std::uint32_t>(area.GetByte(7 + i)) << (8 * i);
    }
    return fields;
}

// Every value of the area through its setter, so that the area is marked for transfer.
void PutFields(TVVPar_ObszarCzas& area, const TAreaFields& f) {
    const int date[] = {f.year, f.month, f.day, f.hour, f.minute, f.second};
    for (unsigned i = 0; i < 6; ++i) {
        area.SetValueAt(i, date[i]);
    }
    for (unsigned i = 0; i < 4; ++i) {
        area.SetValueAt(6 + i, static_cast<double>((f.code >> (8 * i)) & 0xFFU));
    }
}

// The register keeps readings of the PC's clock, with no zone, and they are compared as
// such readings: carried as UTC, whose days all have 24 hours, an hour that the PC's clocks
// skip or go through twice is still the hour it reads, and no reading turns into another.
QDateTime Reading(const QDate& date, const QTime& time) {
    return {date, time, Qt::UTC};
}

/// The PC's clock as an area keeps it, to the whole second.
QDateTime PcClockReading() {
    const QDateTime now = CurrentLocalDateTime();
    const QTime time = now.time();
    return Reading(now.date(), QTime(time.hour(), time.minute(), time.second()));
}

bool IsValidMoment(const TAreaFields& f) {
    return f.year >= 1 && f.year <= 9999 && QDate::isValid(f.year, f.month, f.day) &&
           QTime::isValid(f.hour, f.minute, f.second);
}

// Hours, minutes and seconds of a number of seconds, truncated towards zero.
void SplitSeconds(double difference, std::int32_t (&out)[3]) {
    const auto total = static_cast<std::int64_t>(std::trunc(difference));
    const std::int64_t hours = total / 3600;
    const std::int64_t minutes = (total - hours * 3600) / 60;
    out[0] = static_cast<std::int32_t>(hours);
    out[1] = static_cast<std::int32_t>(minutes);
    out[2] = static_cast<std::int32_t>(total - hours * 3600 - minutes * 60);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Time areas

bool TKontrolerVark_v2::IsTimeAreaSet(int number) {
    const auto* area = Param<TVVPar_ObszarCzas>(number);
    if (area == nullptr) {
        return false;
    }
    const TAreaFields f = FieldsOf(*area);
    return f.year != 0 && f.month != 0 && f.day != 0;
}

bool TKontrolerVark_v2::IsTimeAreaValid(int number) {
    const auto* area = Param<TVVPar_ObszarCzas>(number);
    return area != nullptr && IsValidMoment(FieldsOf(*area));
}

QDateTime TKontrolerVark_v2::TimeAreaToDateTime(int number) {
    const auto* area = Param<TVVPar_ObszarCzas>(number);
    if (area != nullptr) {
        const TAreaFields f = FieldsOf(*area);
        if (IsValidMoment(f)) {
            return Reading(QDate(f.year, f.month, f.day), QTime(f.hour, f.minute, f.second));
        }
    }
    return Reading(QDate(1899, 12, 30), QTime(0, 0));
}

std::uint32_t TKontrolerVark_v2::TimeAreaPcCode(int number) {
    const auto* area = Param<TVVPar_ObszarCzas>(number);
    return area != nullptr ? FieldsOf(*area).code : 0;
}

void TKontrolerVark_v2::WriteTimeArea(std::uint32_t pcCode, int number, const QDateTime& moment) {
    if (auto* area = Param<TVVPar_ObszarCzas>(number)) {
        const QDate date = moment.date();
        const QTime time = moment.time();
        PutFields(*area,
                  {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(), pcCode});
    }
}

void TKontrolerVark_v2::CopyTimeArea(int source, int destination) {
    const auto* from = Param<TVVPar_ObszarCzas>(source);
    auto* to = Param<TVVPar_ObszarCzas>(destination);
    if (from != nullptr && to != nullptr) {
        PutFields(*to, FieldsOf(*from));
    }
}

void TKontrolerVark_v2::ValidateTimeAreas() {
    for (const int number : kTimeAreas) {
        if (IsTimeAreaSet(number) && !IsTimeAreaValid(number)) {
            ResetInfoArea();
            return;
        }
    }
}

void TKontrolerVark_v2::ResetInfoArea() {
    if (model_ == nullptr) {
        return;
    }
    // No stamp until the timer has run out, whatever interval it has now.
    stampPending_ = true;
    stampTimer_.Start();
    TVVPar_template4ByteParam* petrol = model_->GetCounter(kPetrolCounter);
    TVVPar_template4ByteParam* gas = model_->GetCounter(kGasCounter);
    if (TVVPar_template4ByteParam* last = model_->GetCounter(kPetrolAtLastConnection); last && petrol) {
        last->SetValue(petrol->GetValue());
    }
    if (TVVPar_template4ByteParam* last = model_->GetCounter(kGasAtLastConnection); last && gas) {
        last->SetValue(gas->GetValue());
    }
    if (TVVPar_template4ByteParam* service = model_->GetCounter(kServiceCounter)) {
        service->SetValue(0);
    }
    for (const int number : kTimeAreas) {
        if (auto* area = Param<TVVPar_ObszarCzas>(number)) {
            area->ClearAll();
        }
    }
    SetIfPresent(Par_Sterownik_CzasPrzegladu_Wlaczony, 0);
    // The controller learns that its information area was rebuilt.
    SetIfPresent(Par_Sterownik_BylBladObszaruInfo, 1);
}

// ---------------------------------------------------------------------------------------------
// Connection record and codes

void TKontrolerVark_v2::UpdateConnectionRecord() {
    if (model_ == nullptr) {
        return;
    }
    if (!model_->IsConnected()) {
        connectionRecorded_ = false;
        return;
    }
    if (connectionRecorded_) {
        return;
    }
    // Without the controller's own area the record would send zero counters and dates; a
    // controller that can only be updated has no area to keep.
    const bool areaKnown = infoAreaFromController_ && !IsUpdateOnlyMode() && !IsFirmwareUpdateRunning();
    if (areaKnown) {
        ValidateTimeAreas();
    }
    const auto* petrolView = Param<TAVirtualVarkParamHandler>(600);
    TVVPar_template4ByteParam* petrol = model_->GetCounter(kPetrolCounter);
    TVVPar_template4ByteParam* gas = model_->GetCounter(kGasCounter);
    TVVPar_template4ByteParam* petrolLast = model_->GetCounter(kPetrolAtLastConnection);
    TVVPar_template4ByteParam* gasLast = model_->GetCounter(kGasAtLastConnection);
    if (petrolView != nullptr && petrolView->IsChanged() && petrol && gas && petrolLast && gasLast) {
        SplitSeconds(petrol->GetValue() - petrolLast->GetValue(), petrolSince_);
        SplitSeconds(gas->GetValue() - gasLast->GetValue(), gasSince_);
    }

    ++ticksInConnection_;
    // The delay runs once in the life of the logic: a model connected again is recorded at
    // its first quiet step.
    if (ticksInConnection_ > kTicksBeforeRecord && !recordDelay_.IsStarted()) {
        recordDelay_.SetInterval(kRecordDelaySeconds);
        recordDelay_.Start();
    }
    if (!recordDelay_.IsElapsed() || !areaKnown) {
        return;
    }
    if (mainQueue_->IsBusy() || !mainQueue_->IsListEmpty()) {
        return;
    }
    connectionRecorded_ = true;
    const QDateTime now = PcClockReading();
    if (gas && gasLast) {
        gasLast->SetValue(gas->GetValue());
    }
    if (petrol && petrolLast) {
        petrolLast->SetValue(petrol->GetValue());
    }
    const std::uint32_t code = GetSystemVolumeCode();
    if (!IsTimeAreaSet(612)) {
        WriteTimeArea(code, 612, now);
    }
    // The area holds whole seconds: a record in the same second as the last one moves on by
    // one, so that two connections never look like one.
    if (IsTimeAreaSet(613) && TimeAreaToDateTime(613) == now) {
        WriteTimeArea(code, 613, now.addSecs(1));
    } else {
        WriteTimeArea(code, 613, now);
    }
    model_->GetInfoAreaInstruction()->Enqueue();
}

void TKontrolerVark_v2::RememberStartConnectionCode() {
    if (model_ == nullptr) {
        return;
    }
    const double code = DecodedValue(21);
    if (model_->IsConnected()) {
        startCode_ = static_cast<std::uint8_t>(static_cast<int>(std::trunc(code)) & 0xFF);
        startCodeArmed_ = true;
    }
}

void TKontrolerVark_v2::CheckConnectionCode() {
    if (!startCodeArmed_ || model_ == nullptr || !model_->IsConnected() || IsUpdateOnlyMode()) {
        return;
    }
    const auto code = static_cast<int>(std::trunc(DecodedValue(20)));
    if (code != startCode_) {
        // The controller restarted, or another program connected in between.
        HandleLinkLost();
    }
}

void TKontrolerVark_v2::GetPetrolTimeSinceLastConnection(std::int32_t& hours, std::int32_t& minutes,
                                                         std::int32_t& seconds) {
    hours = petrolSince_[0];
    minutes = petrolSince_[1];
    seconds = petrolSince_[2];
}

void TKontrolerVark_v2::GetGasTimeSinceLastConnection(std::int32_t& hours, std::int32_t& minutes,
                                                      std::int32_t& seconds) {
    hours = gasSince_[0];
    minutes = gasSince_[1];
    seconds = gasSince_[2];
}

// ---------------------------------------------------------------------------------------------
// Modification stamps and the write permission

void TKontrolerVark_v2::RecordSettingsModification() {
    if (!writingAllowed_ || model_ == nullptr || !infoAreaFromController_) {
        return;
    }
    const QDateTime now = PcClockReading();
    if (stampPending_ && stampTimer_.IsElapsed()) {
        stampPending_ = false;
    }
    if (stampPending_) {
        return;
    }
    stampPending_ = true;
    stampTimer_.SetInterval(kStampSpacingSeconds);
    stampTimer_.Restart();

    const std::uint32_t code = GetSystemVolumeCode();
    if (!IsTimeAreaSet(614)) {
        WriteTimeArea(code, 614, now);
    }
    if (!IsTimeAreaSet(620)) {
        WriteTimeArea(code, 620, now);
        return;
    }
    const QDateTime newest = TimeAreaToDateTime(620);
    const bool inFuture = now.addSecs(kFutureToleranceSeconds) < newest;
    if (inFuture && !IsTimeAreaSet(615)) {
        WriteTimeArea(code, 615, now);
    }
    if (now > newest) {
        if (newest < now.addSecs(-kSameEntrySeconds) || TimeAreaPcCode(620) != code) {
            CopyTimeArea(623, 624);
            CopyTimeArea(622, 623);
            CopyTimeArea(621, 622);
            CopyTimeArea(620, 621);
        }
        if (!inFuture) {
            WriteTimeArea(code, 620, now);
        }
    }
}

void TKontrolerVark_v2::CheckForeignPcModification() {
    if (model_ == nullptr) {
        return;
    }
    if (!model_->IsConnected()) {
        AllowWriting();
        return;
    }
    if (writingAllowed_) {
        return;
    }
    if (IsTimeAreaSet(620) && TimeAreaPcCode(620) != GetSystemVolumeCode()) {
        // The warning asks the user; agreeing calls `AllowWriting` before it returns.
        OnForeignPcModification.Fire();
        if (!writingAllowed_) {
            mainQueue_->ClearAll();
            mainQueue_->BlockAndReject();
            // Nothing can be read or written any more; only the live data would still come,
            // and it would keep a link that serves nothing looking alive.
            HandleLinkLost();
        }
        return;
    }
    AllowWriting();
}

bool TKontrolerVark_v2::IsWritingAllowed() {
    CheckForeignPcModification();
    return writingAllowed_;
}
