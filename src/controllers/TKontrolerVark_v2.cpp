#include "TKontrolerVark_v2.h"

#include "Exception.h"
#include "ParamNumbers.h"
#include "TAVirtualVark2DParam.h"
#include "TAVirtualVarkParamHandler.h"
#include "TAVirtualVarkScalarParam.h"
#include "TScopeGuard.h"
#include "TVVPar_template4ByteParam.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVirtVarkParamBucket.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkTransmissionQueue_v2.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The link time-out every logic takes when it is attached.
int& SharedLinkTimeoutSeconds() {
    static int seconds = TKontrolerVark_v2::kDefaultLinkTimeoutSeconds;
    return seconds;
}

} // namespace

TKontrolerVark_v2::TKontrolerVark_v2() = default;

TKontrolerVark_v2::~TKontrolerVark_v2() {
    // The model destroys its logic first, so every event subscribed to still exists here.
    for (TVirtualVarkEvent* event : subscribedEvents_) {
        event->RemoveObject(this);
    }
    // The transfer channel goes with this logic: a queue left on it would point at nothing.
    if (firmwareRunning_ && mainQueue_ != nullptr) {
        mainQueue_->ClearAll();
        mainQueue_->SetSocket(nullptr);
    }
}

void TKontrolerVark_v2::Subscribe(TVirtualVarkEvent& event, void (TKontrolerVark_v2::*handler)()) {
    event.Add(this, handler);
    if (std::find(subscribedEvents_.begin(), subscribedEvents_.end(), &event) == subscribedEvents_.end()) {
        subscribedEvents_.push_back(&event);
    }
}

void TKontrolerVark_v2::InstallCreator() {
    SetKontrolerVark_v2Creator([] { return std::unique_ptr<TAKontrolerVark_v2>(new TKontrolerVark_v2()); });
}

// ---------------------------------------------------------------------------------------------
// Attaching and the periodic step

void TKontrolerVark_v2::AttachModel(TVark_v2* model, TInicjalizatorWersji* initialiser) {
    if (model == nullptr) {
        throw Exception("error! TKontrolerVark_v2");
    }
    model_ = model;
    initialiser_ = initialiser;

    linkWatchdog_.SetInterval(SharedLinkTimeoutSeconds());
    linkWatchdog_.Start();

    // Nothing sends this packet in this generation; a failure reported while it is the
    // queue's current packet is not a lost link.
    ownPacket_ = std::make_shared<TVVTransmissionCombinedPacket_v2>(&model_->GetMainQueue(), 10, true);
    ownPacket_->SetMarkFlag(false);

    SubscribeToModel();

    // The queue the model sends on must be the write-gated one that the model names.
    auto* gated = dynamic_cast<TVirtualVarkTransmissionQueue_v2*>(&model_->GetQueue());
    if (gated == nullptr || gated != &model_->GetMainQueue()) {
        throw Exception("error! TKontrolerVark_v2");
    }
    mainQueue_ = gated;
    Subscribe(mainQueue_->OnRefused, &TKontrolerVark_v2::FireWriteRequested);
    Subscribe(mainQueue_->OnRefused, &TKontrolerVark_v2::CheckForeignPcModification);
    Subscribe(mainQueue_->OnRefused, &TKontrolerVark_v2::RecordSettingsModification);
    Subscribe(mainQueue_->OnRefused, &TKontrolerVark_v2::NoteGateAnswer);

    // A write of the working-time or service counters, or of the service switch, makes
    // the next packet pass through the write gate.
    const int refusingNumbers[] = {601, 604};
    for (const int number : refusingNumbers) {
        if (TVVPar_template4ByteParam* counter = model_->GetCounter(number - 600)) {
            counter->OnTransferRequested.Add(static_cast<TVirtualVarkTransmissionQueue_v2*>(mainQueue_),
                                             &TVirtualVarkTransmissionQueue_v2::RefuseNext);
        }
    }
    if (auto* serviceSwitch = Param<TAVirtualVarkParamHandler>(Par_Sterownik_CzasPrzegladu_Wlaczony)) {
        serviceSwitch->OnTransferRequested.Add(static_cast<TVirtualVarkTransmissionQueue_v2*>(mainQueue_),
                                               &TVirtualVarkTransmissionQueue_v2::RefuseNext);
    }

    InitMapUpdateBuffers();
}

void TKontrolerVark_v2::SubscribeToModel() {
    TVark_v2& model = *model_;
    Subscribe(model.GetBootloaderInfoPacket()->OnSucceeded, &TKontrolerVark_v2::SetFirmwareUpdateAvailable);
    for (const auto& live : {model.GetLiveDataPacket(), model.GetQueuedLiveDataPacket()}) {
        Subscribe(live->OnSucceeded, &TKontrolerVark_v2::MarkLiveDataReceived);
        Subscribe(live->OnSucceeded, &TKontrolerVark_v2::CheckConnectionCode);
    }
    // Every request whose answer is the settings image. A later generation lengthens the
    // image before the logic attaches, so the table's length names them, not the packet's.
    const auto imageLength = static_cast<int>(TVark_v2::kSettingsImageLength);
    for (const TVark_v2::TRequestSlot& slot : model.GetRequests()) {
        if (slot.spec != nullptr && slot.spec->answerPayloadLength == imageLength) {
            Subscribe(slot.packet->OnSucceeded, &TKontrolerVark_v2::RememberStartConnectionCode);
            Subscribe(slot.packet->OnSucceeded, &TKontrolerVark_v2::OnSettingsImageRead);
        }
    }
    Subscribe(model.GetSettingsReadPacket()->OnSucceeded, &TKontrolerVark_v2::UseModelPortForFirmware);
    Subscribe(model.GetBootloaderInfoPacket()->OnSucceeded, &TKontrolerVark_v2::AfterConnect);
    Subscribe(model.GetSettingsReadPacket()->OnSucceeded, &TKontrolerVark_v2::AfterConnect);

    TVirtualVarkTransmissionQueue_v2& main = model.GetMainQueue();
    Subscribe(main.OnPacketFailed, &TKontrolerVark_v2::OnTransmissionFailed);
    Subscribe(main.OnPacketSucceeded, &TKontrolerVark_v2::ResetLinkWatchdog);
    Subscribe(main.OnPacketRequeued, &TKontrolerVark_v2::ResetLinkWatchdog);
    Subscribe(model.GetSecondQueue().OnPacketSucceeded, &TKontrolerVark_v2::ResetLinkWatchdog);

    if (auto* injectorType = Param<TAVirtualVarkParamHandler>(Par_Wtrysk_RodzajWtr)) {
        Subscribe(injectorType->OnTransferRequested, &TKontrolerVark_v2::ApplyInjectorTypeDefaults);
    }
    for (const int number : {47, 46, 45, 41, 42}) {
        if (auto* identity = Param<TAVirtualVarkParamHandler>(number)) {
            Subscribe(identity->OnValueChanged, &TKontrolerVark_v2::NotifyIdentityChanged);
        }
    }
    OnIdentityChanged.Add(this, &TKontrolerVark_v2::AdaptParameterSet);
    if (auto* capability = Param<TAVirtualVarkParamHandler>(Par_InfoOBootloader_WykonanieIloscCylindrow)) {
        Subscribe(capability->OnTransferRequested, &TKontrolerVark_v2::BuildCylinderCountOptions);
        Subscribe(capability->OnValueChanged, &TKontrolerVark_v2::BuildCylinderCountOptions);
    }
    if (auto* working = Param<TAVirtualVarkParamHandler>(Par_Kalibracja_CisnienieRobocze)) {
        Subscribe(working->OnTransferRequested, &TKontrolerVark_v2::RaiseWorkingPressureToMinimum);
    }
    if (auto* minimum = Param<TAVirtualVarkParamHandler>(Par_ZaworLPG_MinimalneCisnienie)) {
        Subscribe(minimum->OnTransferRequested, &TKontrolerVark_v2::LowerMinimumPressureToWorking);
    }
    if (auto* levelSensor = Param<TAVirtualVarkParamHandler>(Par_CzujnikPoziomuGazu_Rodzaj)) {
        Subscribe(levelSensor->OnTransferRequested, &TKontrolerVark_v2::ApplyLevelSensorLedThresholds);
    }
    Subscribe(model.GetRegistry().OnParamsConverted, &TKontrolerVark_v2::UpdateDerivedValues);
    Subscribe(model.GetRegistry().OnParamsConverted, &TKontrolerVark_v2::OnParametersUpdated);
    Subscribe(model.GetRegistry().OnParamsConverted, &TKontrolerVark_v2::WriteVariantRestrictions);
}

void TKontrolerVark_v2::Process() {
    if (model_ == nullptr) {
        return;
    }
    // A refusal is failed at once, within the queue's step; none is left to explain later.
    gateRefusing_ = false;
    ++ticksSinceTraffic_;
    if (model_->IsConnected() && linkWatchdog_.IsElapsed() && ticksSinceTraffic_ > kTicksBeforeLinkLost &&
        !mainQueue_->IsBusy()) {
        HandleLinkLost();
    }
    if (!model_->IsConnectionConsistent() && !takingLinkDown_) {
        // The port was closed behind the model's back.
        {
            const auto down = SetForScope(takingLinkDown_, true);
            (void)model_->Disconnect();
        }
        OnLinkLost.Fire();
    }
    if (uploadFailed_) {
        // After the check of the port, so that a closed port is not asked for a read.
        uploadFailed_ = false;
        CheckAfterFailedUpload();
    }
    UpdateConnectionRecord();
    StepFirmwareTransfer();
    CollectMapUpdates();
    if (petrolPointsTaken_) {
        petrolPointsTaken_ = false;
        petrolMapUpdated_ = false;
    }
    if (gasPointsTaken_) {
        gasPointsTaken_ = false;
        gasMapUpdated_ = false;
    }
}

bool TKontrolerVark_v2::IsAtRest() {
    if (model_ == nullptr) {
        return true;
    }
    return !model_->IsConnected() && !transferActive_ && !settingsUploadPending_ && !uploadFailed_ &&
           !petrolPointsTaken_ && !gasPointsTaken_ && !liveDataReceived_ && !liveDataUpdated_ &&
           derivedValuesKnown_ && derivedValuesCount_ == ParamChangeCount() &&
           derivedValuesSeenEpoch_ == derivedValuesEpoch_;
}

void TKontrolerVark_v2::UpdateDerivedValues() {
    // Every 20 ms cycle ends here, and while nothing moves their inputs the derived values
    // would come out as they are. What this run sets is counted, so the next cycle looks once
    // more; a run that raised leaves them unknown.
    const std::uint64_t count = ParamChangeCount();
    const std::uint64_t epoch = derivedValuesEpoch_;
    if (derivedValuesKnown_ && count == derivedValuesCount_ && epoch == derivedValuesSeenEpoch_) {
        return;
    }
    derivedValuesKnown_ = false;
    UpdateGeneralPetrolInjectionTime();
    derivedValuesKnown_ = true;
    derivedValuesCount_ = count;
    derivedValuesSeenEpoch_ = epoch;
}

// ---------------------------------------------------------------------------------------------
// Link watch and live data

void TKontrolerVark_v2::ResetLinkWatchdog() {
    linkWatchdog_.Restart();
    ticksSinceTraffic_ = 0;
}

void TKontrolerVark_v2::NoteGateAnswer() {
    // The handlers before this one may have opened the gate for this very packet.
    gateRefusing_ = mainQueue_ != nullptr && !mainQueue_->GetRefuseResult();
}

void TKontrolerVark_v2::OnTransmissionFailed() {
    // A packet that the write gate refused never reached the line: the link is fine.
    if (gateRefusing_) {
        gateRefusing_ = false;
        return;
    }
    if (mainQueue_ != nullptr && mainQueue_->TakeRefusedEmpty()) {
        return;
    }
    if (mainQueue_ != nullptr && ownPacket_ && mainQueue_->GetCurrentPacket() == ownPacket_) {
        return;
    }
    if (settingsUploadPending_ || uploadFailed_) {
        // Judged once the upload has ended: a controller that still answers the read of its
        // settings after a failed upload has not been lost.
        return;
    }
    HandleLinkLost();
}

void TKontrolerVark_v2::HandleLinkLost() {
    // The failures that our own disconnect causes are the same loss, not a new one.
    if (model_ == nullptr || takingLinkDown_) {
        return;
    }
    const auto down = SetForScope(takingLinkDown_, true);
    // A port closed behind the model's back is no longer connected; the step that finds the
    // model and its port at odds reports that loss.
    if (model_->IsConnected()) {
        OnLinkLost.Fire();
    }
    (void)model_->Disconnect();
}

void TKontrolerVark_v2::MarkLiveDataReceived() {
    liveDataReceived_ = true;
}

void TKontrolerVark_v2::OnParametersUpdated() {
    if (liveDataReceived_) {
        liveDataUpdated_ = true;
        OnLiveDataUpdated.Fire();
    }
}

bool TKontrolerVark_v2::IsLiveDataUpdated() {
    return liveDataReceived_ && liveDataUpdated_;
}

void TKontrolerVark_v2::AcknowledgeLiveDataUpdate() {
    if (liveDataReceived_ && liveDataUpdated_) {
        liveDataReceived_ = false;
        liveDataUpdated_ = false;
    }
}

void TKontrolerVark_v2::SetLinkTimeout(int seconds) {
    SharedLinkTimeoutSeconds() = seconds;
    linkWatchdog_.SetInterval(seconds);
    if (!linkWatchdog_.IsRunning()) {
        linkWatchdog_.Start();
    }
}

std::shared_ptr<TVirtualVarkCommPort> TKontrolerVark_v2::GetCommPort() {
    return model_ != nullptr ? model_->GetPort() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Write permission

void TKontrolerVark_v2::AllowWriting() {
    if (model_ != nullptr) {
        model_->GetMainQueue().SetRefuseResult();
    }
    writingAllowed_ = true;
}

void TKontrolerVark_v2::OnSettingsImageRead() {
    restrictionsWritten_ = false;
    settingsNotRead_ = false;
    if (model_ != nullptr && model_->IsConnected()) {
        infoAreaFromController_ = true;
    }
}

void TKontrolerVark_v2::AfterConnect() {}

// ---------------------------------------------------------------------------------------------
// Commands

void TKontrolerVark_v2::ClearErrorFlags() {
    for (int number = 1500; number <= 1511; ++number) {
        SetIfPresent(number, 0);
    }
    for (int number = 1521; number <= 1528; ++number) {
        SetIfPresent(number, 0);
    }
    if (model_ != nullptr) {
        if (const auto packet = model_->GetRequest({0x10, 0x00})) {
            (void)packet->Enqueue();
        }
    }
}

void TKontrolerVark_v2::ToggleGasPetrol() {
    if (TAVirtualVarkScalarParam* gasValve = Scalar(Par_ZaworLPG_Otwarty)) {
        gasValve->SetValue(gasValve->GetValue() == 0 ? 1 : 0);
    }
}

void TKontrolerVark_v2::ClearRpmCorrectionMap() {
    if (TAVirtualVarkScalarParam* map = Scalar(Par_MapaKorekcjiOdObrotow)) {
        for (int i = 0; i < map->GetCount(); ++i) {
            map->SetValueAt(static_cast<unsigned>(i), 0);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Map-update buffers

void TKontrolerVark_v2::InitMapUpdateBuffers() {
    petrolMapUpdated_ = true;
    petrolMapUpdate_ = Param<TAVirtualVark2DParam>(1200);
    petrolApproximation_ = Scalar(1201);
    petrolPositions_.assign(kMapCells, 0.0);
    petrolValues_.assign(kMapCells, 0.0);
    gasMapUpdated_ = true;
    gasMapUpdate_ = Param<TAVirtualVark2DParam>(1202);
    gasApproximation_ = Scalar(1203);
    gasPositions_.assign(kMapCells, 0.0);
    gasValues_.assign(kMapCells, 0.0);
}

void TKontrolerVark_v2::CollectMapUpdate(TAVirtualVark2DParam* update, std::vector<double>& values,
                                         std::vector<double>& positions, bool& updated) {
    if (update == nullptr || !update->IsChanged()) {
        return;
    }
    for (unsigned i = 0; i < 5; ++i) {
        const double x = update->GetX(i);
        // The converter keeps its positions within the map; a cell outside is never touched.
        const double cell = std::trunc(x);
        if (!(cell >= 0 && cell < static_cast<double>(kMapCells))) {
            continue;
        }
        const auto p = static_cast<std::size_t>(cell);
        values[p] = update->GetY(i);
        positions[p] = x;
    }
    // The controller's window of five points has come back to the start of the map.
    const double first = update->GetX(0);
    if (first > 0 && first < 5) {
        updated = true;
    }
}

void TKontrolerVark_v2::CollectMapUpdates() {
    CollectMapUpdate(petrolMapUpdate_, petrolValues_, petrolPositions_, petrolMapUpdated_);
    CollectMapUpdate(gasMapUpdate_, gasValues_, gasPositions_, gasMapUpdated_);
}

bool TKontrolerVark_v2::IsPetrolMapUpdated() {
    return petrolMapUpdated_;
}

bool TKontrolerVark_v2::IsGasMapUpdated() {
    return gasMapUpdated_;
}

bool TKontrolerVark_v2::CanApproximatePetrolMap() {
    return petrolApproximation_ != nullptr && petrolApproximation_->GetValue() == 1;
}

bool TKontrolerVark_v2::CanApproximateGasMap() {
    return gasApproximation_ != nullptr && gasApproximation_->GetValue() == 1;
}

void TKontrolerVark_v2::TakePetrolMapPoints(std::vector<double>& values, std::vector<double>& positions) {
    petrolPointsTaken_ = true;
    values = petrolValues_;
    positions = petrolPositions_;
}

void TKontrolerVark_v2::TakeGasMapPoints(std::vector<double>& values, std::vector<double>& positions) {
    gasPointsTaken_ = true;
    values = gasValues_;
    positions = gasPositions_;
}

// ---------------------------------------------------------------------------------------------
// Parameter access

TAVirtualVarkScalarParam* TKontrolerVark_v2::Scalar(int number) const {
    return model_ != nullptr ? model_->GetScalarObject(number) : nullptr;
}

TModelOnlyScope::TModelOnlyScope(TVirtualVarkTransmissionQueue_v2& queue) : queue_(queue) {
    queue_.BlockAndAcknowledge();
}

TModelOnlyScope::~TModelOnlyScope() {
    queue_.Unblock();
}

TModelOnlyScope TKontrolerVark_v2::ChangeModelOnly() const {
    return TModelOnlyScope(model_->GetMainQueue());
}

void TKontrolerVark_v2::SetIfPresent(int number, double value) const {
    if (TAVirtualVarkScalarParam* parameter = Scalar(number)) {
        parameter->SetValue(value);
    }
}

bool TKontrolerVark_v2::ParamsHoldNoChange() const {
    return model_ != nullptr && model_->GetRegistry().HoldsNoChange();
}

double TKontrolerVark_v2::ValueOf(int number) const {
    const TAVirtualVarkScalarParam* parameter = Scalar(number);
    return parameter != nullptr ? parameter->GetValue() : 0.0;
}

double TKontrolerVark_v2::DecodedValue(int number) const {
    if (auto* object = Param<TVirtualVarkInternalParam>(number)) {
        object->DecodeBytes();
    }
    return ValueOf(number);
}

void TKontrolerVark_v2::Enable(int number, bool enabled) const {
    if (auto* object = Param<TVirtualVarkInternalParam>(number)) {
        if (enabled) {
            model_->GetRegistry().EnableParam(object, static_cast<std::uint32_t>(number));
        } else {
            model_->GetRegistry().DisableParam(object, static_cast<std::uint32_t>(number));
        }
    }
}
