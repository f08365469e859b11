/*
 * Extends the generation-7 logic with LED threshold reads, emptying pressure limits that follow
 * the working pressure, parameters enabled by firmware version, and replacements for withdrawn
 * injector types. Most overrides run the inherited step first and then add their own. An upload is
 * reported only when the inherited part and two further packets have completed, so the inherited
 * outcome is held back in shared flags until then. Switching on 3-D adaptation first passes a
 * check of the petrol map, which may ask the user to clear it. AttachModel must run before the
 * rest, since the generation-8 work depends on the model it stores.
 */
#include "TKontrolerVark_v8.h"

#include "ParamNumbers.h"
#include "ParamTableV8.h"
#include "RequestItemsV2.h"
#include "RequestLayoutsV2.h"
#include "TAVirtualVarkScalarParam.h"
#include "TDialogBox.h"
#include "TScopeGuard.h"
#include "TVVPar_template1BitParam.h"
#include "TVVPar_template1ByteCustomParam.h"
#include "TVVPar_template1ByteFunkcjaOdwroconaParam.h"
#include "TVVPar_template1ByteParam.h"
#include "TVVPar_template1ByteZnakWithDisable.h"
#include "TVVPar_template1OffsetByteWithDisable.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v8.h"
#include "TVirtVarkLangTranslator.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkParamWithString.h"
#include "TVirtualVarkScalarParam.h"
#include "TVirtualVarkTransmissionQueue_v2.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

const TOwnRequestV2 kLedThresholdsRead{110, 0};
const TOwnRequestV2 kLockMapRead{94, std::nullopt};
constexpr std::uint8_t kClearAdaptation = 79;
constexpr std::uint8_t kOpenLoopMapWrite = 120;
constexpr std::uint8_t kOpenLoopMapRead = 111;
constexpr std::uint8_t kCharacteristicsRead = 118;
constexpr std::uint8_t kAdaptationDataRead = 121;
// Must equal the number of commands WatchOwnUpload listens to: a higher number would leave an
// upload waiting for ever, a lower one would end it early.
constexpr int kOwnUploadParts = 2;
constexpr std::uint8_t kOptionFlagsRead = 122;
constexpr int kPetrolMapInvalid = 831;
const TOwnRequestV2 kPetrolMapClear{0x2A, 0x01};
constexpr int kQuestionBox = 3;
constexpr int kYesNoButtons = 4;
constexpr int kYes = 6;

// The emptying pressure stays between 1.25 times the working pressure (at least 1.6) and 2.5.
constexpr double kEmptyingFactor = 1.25;
constexpr double kEmptyingLowest = 1.6;
constexpr double kEmptyingHighest = 2.5;
// Keeps rounding in the last digits from making a value that sits on a limit look as if it were
// outside.
constexpr double kTolerance = 1e-9;

struct TWithdrawnType {
    std::uint8_t code;
    double shownAs;
};
// Each row gives a controller code and the type shown in its place: code 2 is shown as 0, codes 4,
// 5, 10 and 14 as 27.
constexpr TWithdrawnType kWithdrawnTypes[] = {{2, 0.0}, {4, 27.0}, {5, 27.0}, {10, 27.0}, {14, 27.0}};

} // namespace

TKontrolerVark_v8::TKontrolerVark_v8() = default;

// The model releases its logic before its own packets and parameters go; nothing fires
// while it is torn down.
TKontrolerVark_v8::~TKontrolerVark_v8() = default;

// Registers the factory with the model layer, so it has to run before the models that should get
// this logic are created.
void TKontrolerVark_v8::InstallCreator() {
    SetKontrolerVark_v8Creator([] { return std::unique_ptr<TAKontrolerVark_v2>(new TKontrolerVark_v8()); });
}

// The old handlers are removed first, while the previous model can still be reached. With a model
// of an older generation the cast gives null, and only the inherited behaviour remains.
void TKontrolerVark_v8::AttachModel(TVark_v2* model, TInicjalizatorWersji* initialiser) {
    Unsubscribe();
    TBase::AttachModel(model, initialiser);
    modelV8_ = dynamic_cast<TVark_v8*>(model);
    if (modelV8_ == nullptr) {
        return;
    }
    if (const auto led = modelV8_->GetRequestV7(kLedThresholdsRead)) {
        led->OnSent.Add(this, &TKontrolerVark_v8::FireLedThresholdsReadSent);
        led->OnSucceeded.Add(this, &TKontrolerVark_v8::FireLedThresholdsReadFinished);
        led->OnFailed.Add(this, &TKontrolerVark_v8::FireLedThresholdsReadFinished);
    }
    if (auto* fastRead = Param<TAVirtualVarkParamHandler>(Par_CzujnikPoziomuGazu_SzybkiOdczyt)) {
        fastRead->OnTransferRequested.Add(this, &TKontrolerVark_v8::ReadLedThresholds);
    }
    if (auto* working = Param<TAVirtualVarkParamHandler>(Par_Kalibracja_CisnienieRobocze)) {
        working->OnTransferRequested.Add(this, &TKontrolerVark_v8::OnWorkingPressureSet);
    }
    if (auto* injector = Param<TVVPar_template1ByteCustomParam>(Par_Wtrysk_RodzajWtr)) {
        injector->OnUnknownCode.Add(this, &TKontrolerVark_v8::ReplaceWithdrawnInjectorTypes);
    }
}

// Undoes the subscriptions made in AttachModel and must be kept in step with it. It may be called
// repeatedly, because the model pointer is null after the first run.
void TKontrolerVark_v8::Unsubscribe() {
    if (modelV8_ == nullptr) {
        return;
    }
    if (const auto led = modelV8_->GetRequestV7(kLedThresholdsRead)) {
        led->OnSent.Remove(this, &TKontrolerVark_v8::FireLedThresholdsReadSent);
        led->OnSucceeded.Remove(this, &TKontrolerVark_v8::FireLedThresholdsReadFinished);
        led->OnFailed.Remove(this, &TKontrolerVark_v8::FireLedThresholdsReadFinished);
    }
    if (auto* fastRead = Param<TAVirtualVarkParamHandler>(Par_CzujnikPoziomuGazu_SzybkiOdczyt)) {
        fastRead->OnTransferRequested.Remove(this, &TKontrolerVark_v8::ReadLedThresholds);
    }
    if (auto* working = Param<TAVirtualVarkParamHandler>(Par_Kalibracja_CisnienieRobocze)) {
        working->OnTransferRequested.Remove(this, &TKontrolerVark_v8::OnWorkingPressureSet);
    }
    if (auto* injector = Param<TVVPar_template1ByteCustomParam>(Par_Wtrysk_RodzajWtr)) {
        injector->OnUnknownCode.Remove(this, &TKontrolerVark_v8::ReplaceWithdrawnInjectorTypes);
    }
    // Has to come before the pointer is reset, since it returns at once without a model.
    WatchPetrolMapClear(false);
    modelV8_ = nullptr;
}

// Truncates the two values to whole numbers, so that versions compare as integer pairs. It reads
// values already converted, which is why AfterConnect decodes both parameters beforehand.
TFirmwareVersion TKontrolerVark_v8::GetFirmwareVersion() const {
    return {static_cast<int>(std::trunc(ValueOf(Par_InfoOFirmware_MajorFirmwareVersion))),
            static_cast<int>(std::trunc(ValueOf(Par_InfoOFirmware_MinorFirmwareVersion)))};
}

void TKontrolerVark_v8::ReadLedThresholds() {
    if (modelV8_ != nullptr) {
        (void)modelV8_->GetRequestV7(kLedThresholdsRead)->Enqueue();
    }
}

void TKontrolerVark_v8::Process() {
    TBase::Process();
    // Both rules follow a change of a parameter.
    if (modelV8_ == nullptr || ParamsHoldNoChange()) {
        return;
    }
    // Reacts to the change to 1 and not to the state, so the thresholds are read once when the
    // ignition comes on and not in each cycle.
    if (const TAVirtualVarkScalarParam* ignition = Scalar(Par_Stacyjka_Przekrecona);
        ignition != nullptr && ignition->IsChanged() && ignition->GetValue() == 1.0) {
        modelV8_->GetRequestV7(kLedThresholdsRead)->EnqueueIfNotQueued();
    }
    // A working pressure read from the controller moves the limits only; the controller's
    // emptying pressure is left to the connect write (`WriteRestrictedValues`).
    if (const TAVirtualVarkScalarParam* working = Scalar(Par_Kalibracja_CisnienieRobocze);
        working != nullptr && working->IsChanged()) {
        UpdateEmptyingPressureLimits();
    }
}

void TKontrolerVark_v8::OnWorkingPressureSet() {
    // A working pressure the user set moves the emptying pressure with it at once.
    UpdateEmptyingPressureLimits();
    auto* emptying = Param<TVVPar_template1OffsetByteWithDisable>(Par_Reduktor_CisnienieOprozniania);
    // A disabled emptying pressure is left alone, because setting a value would override the
    // choice to have it off.
    if (emptying != nullptr && emptying->IsAvailable() && emptying->IsEnabled()) {
        const double value = emptying->GetValue();
        if (value < emptying->GetMin() - kTolerance || value > emptying->GetMax() + kTolerance) {
            // The old value is passed on purpose: the parameter holds it to the limits just set,
            // so it ends on the nearer one.
            emptying->SetValue(value);
        }
    }
}

void TKontrolerVark_v8::UpdateEmptyingPressureLimits() {
    auto* emptying = Param<TVVPar_template1OffsetByteWithDisable>(Par_Reduktor_CisnienieOprozniania);
    if (emptying == nullptr) {
        return;
    }
    // A working pressure of 1.2 gives 1.5, which is raised to 1.6; a working pressure of 1.5 gives
    // 1.875.
    double low = std::max(kEmptyingFactor * ValueOf(Par_Kalibracja_CisnienieRobocze), kEmptyingLowest);
    // Onto the byte's next step at or above the limit: a limit between two steps would store
    // the step below it, outside the limits, and be written again at every connect.
    const double step = emptying->GetResolution();
    const double base = emptying->GetOffset();
    // Rounds up to a whole step counted from the offset. With a step of 0.01 and an offset of 0,
    // 1.875 is 187.5 steps and becomes 188, that is 1.88. The tolerance, converted into steps,
    // keeps 1.6 at step 160 even if the division comes out slightly above it.
    low = base + std::ceil((low - base) / step - kTolerance / step) * step;
    emptying->SetLimits(low, kEmptyingHighest);
}

void TKontrolerVark_v8::WriteRestrictedValues() {
    TBase::WriteRestrictedValues();
    // A safety limit: written on connecting only when the controller's value lies outside.
    UpdateEmptyingPressureLimits();
    auto* emptying = Param<TVVPar_template1OffsetByteWithDisable>(Par_Reduktor_CisnienieOprozniania);
    if (emptying == nullptr || !emptying->IsAvailable() || !emptying->IsEnabled()) {
        return;
    }
    // The controller's byte is decoded here rather than relying on the converted value, which may
    // not be up to date yet on connecting.
    const double value = DecodedValue(Par_Reduktor_CisnienieOprozniania);
    if (value < emptying->GetMin() - kTolerance || value > emptying->GetMax() + kTolerance) {
        emptying->SetValue(value);
    }
}

// Rebuilds the gas injection time limit request to match the connected firmware, because the
// number of data bytes the command takes depends on the version. Firmware 8.6 gets two bytes, a
// later one three.
void TKontrolerVark_v8::AfterConnect() {
    if (modelV8_ == nullptr) {
        return;
    }
    (void)DecodedValue(Par_InfoOFirmware_MajorFirmwareVersion);
    (void)DecodedValue(Par_InfoOFirmware_MinorFirmwareVersion);
    const TFirmwareVersion firmware = GetFirmwareVersion();
    std::vector<int> carried;
    if (firmware.Exactly(8, 6)) {
        carried = {Par_Sterownik_GasInjTimeLimit, Par_Sterownik_TempRedForGasInjTimeLimit};
    } else if (firmware.Above(8, 6)) {
        carried = {Par_Sterownik_GasInjTimeLimit, Par_Sterownik_TempRedForGasInjTimeLimit,
                   Par_Sterownik_RpmForGasInjTimeLimit};
    } else {
        // Firmware before 8.6 takes no data with command 123: it stays empty and is refused.
        return;
    }
    // Holds the current bytes in the order of the carried list: index 0 is the time limit, 1 the
    // temperature and 2, when present, the rpm. The restoring code below depends on that order.
    std::vector<std::uint8_t> kept;
    std::vector<TRequestItemV2> layout;
    for (const int number : carried) {
        kept.push_back(HardParam(number).GetByte(0));
        layout.push_back(v2request::All(number, 1));
    }
    TVVTransmissionCombinedPacket_v2& request = *modelV8_->GetRequestV8(kGasInjectionTimeLimitCommand);
    // The old entries must go before new ones are added, or the packet would carry both layouts.
    // The start byte and the command come ahead of the data, and FinishRequest closes the packet.
    request.ClearEntries();
    request.AddConstByte(modelV8_->GetStartByte());
    request.AddConstByte(kGasInjectionTimeLimitCommand);
    ApplyRequestLayoutV2(*modelV8_, request, layout);
    request.FinishRequest();
    // The bytes read from the controller stay what they were across the rebuild.
    if (auto* limit = Param<TVVPar_template1OffsetByteWithDisable>(Par_Sterownik_GasInjTimeLimit)) {
        // Goes through SetControllerByte so that a disable code in the byte is still understood as
        // such.
        limit->SetControllerByte(0, kept[0]);
    }
    if (auto* temperature =
            Param<TVVPar_template1ByteZnakWithDisable>(Par_Sterownik_TempRedForGasInjTimeLimit)) {
        temperature->SetControllerByte(0, kept[1]);
    }
    // Only firmware above 8.6 carries the third byte; for 8.6 the index would lie outside the
    // list.
    if (kept.size() > 2) {
        HardParam(Par_Sterownik_RpmForGasInjTimeLimit).SetByte(0, kept[2]);
    }
}

// Runs after the inherited set, so its choices win. The firmware conditions for the gas injection
// time limit must agree with the layouts in AfterConnect: on 8.6 the limit and the temperature are
// enabled but not the rpm, which starts with 8.7.
void TKontrolerVark_v8::AdaptParameterSet() {
    TBase::AdaptParameterSet();
    if (GetModel() == nullptr) {
        return;
    }
    for (const int number : {821, 823, 827}) {
        Enable(number, true);
    }
    const std::uint8_t variant = GetHardwareVariant();
    // Only these hardware variants get the two additional lambda types. Codes and texts are added
    // in pairs: the values 3 and 4 link a controller code to its text key.
    if (variant == 1 || variant == 2 || variant == 3 || variant == 4 || variant == 6 || variant == 7) {
        if (auto* lambda = Param<TVVPar_template1ByteCustomParam>(Par_Sonda_LambdaRodzaj)) {
            lambda->AddCode(static_cast<std::int8_t>(-128), 3.0); // raw 128
            lambda->AddCode(3, 4.0);
        }
        if (auto* texts = Param<TVirtualVarkParamWithString>(Par_Sonda_LambdaRodzaj)) {
            texts->AddOption(3.0, "Par120_V4");
            texts->AddOption(4.0, "Par120_V5");
        }
    }
    Enable(Par_Wtrysk_RodzajSterowania, true);
    if (auto* control = Param<TVVPar_template1ByteCustomParam>(Par_Wtrysk_RodzajSterowania)) {
        // The inherited codes are dropped, not extended, so that just the values 0 and 1 remain;
        // the texts below are replaced in the same way to match.
        control->ClearCodes();
        control->AddCode(0, 0.0);
        control->AddCode(1, 1.0);
    }
    if (auto* texts = Param<TVirtualVarkParamWithString>(Par_Wtrysk_RodzajSterowania)) {
        texts->ClearOptions();
        texts->AddOption(0.0, "Par223_V1");
        texts->AddOption(1.0, "Par223_V2");
    }
    const TFirmwareVersion firmware = GetFirmwareVersion();
    if (firmware.From(8, 5)) {
        if (auto* intensity =
                Param<TVVPar_template1ByteFunkcjaOdwroconaParam>(Par_Reduktor_IntensywnoscOprozniania)) {
            intensity->SetLimits(1.0, 50.0);
            intensity->SetPrecision(1.0);
        }
    }
    Enable(Par_Sterownik_GasInjTimeLimit, firmware.From(8, 6));
    Enable(Par_Sterownik_TempRedForGasInjTimeLimit, firmware.From(8, 6));
    Enable(Par_Sterownik_RpmForGasInjTimeLimit, firmware.From(8, 7));
    Enable(Par_ZaworLPG_WylZaworGdyBenzCicha, firmware.From(8, 9));
    if (firmware.From(8, 9)) {
        if (auto* valve = Param<TVVPar_template1BitParam>(Par_ZaworLPG_WylZaworGdyBenzCicha)) {
            // The bit was held at 0 until now; without lifting that, enabling the parameter would
            // not let it be switched on.
            valve->SetForcedZero(false);
        }
    }
}

void TKontrolerVark_v8::ApplyInjectorTypeDefaults() {
    TBase::ApplyInjectorTypeDefaults();
    // Each row is an injector type followed by its four preset values. Type 27, which stands in
    // for four withdrawn codes, needs its row here.
    ApplyInjectorPresets({
        {23, {0.0, 3.8, 35.0, 1.0}},
        {24, {0.0, 4.5, 30.0, 1.0}},
        {25, {0.9, 4.8, 50.0, 2.0}},
        {26, {0.9, 4.8, 50.0, 2.0}},
        {27, {0.9, 4.8, 50.0, 2.0}},
        {28, {0.0, 3.0, 30.0, 2.0}},
        {29, {0.0, 3.0, 30.0, 2.0}},
        {30, {0.0, 3.8, 35.0, 1.0}},
    });
}

void TKontrolerVark_v8::ApplyLevelSensorLedThresholds() {
    TBase::ApplyLevelSensorLedThresholds();
    // Only sensor type 13 gets the thresholds below; for other types, or while presets are
    // suspended, the inherited result stands.
    if (presetsSuspended_ || std::trunc(DecodedValue(Par_CzujnikPoziomuGazu_Rodzaj)) != 13.0) {
        return;
    }
    SetIfPresent(150, 0.0);
    SetIfPresent(151, 0.91);
    SetIfPresent(152, 1.7);
    SetIfPresent(153, 2.89);
}

void TKontrolerVark_v8::ApplyFactoryDefaults() {
    TBase::ApplyFactoryDefaults();
    if (GetModel() == nullptr) {
        return;
    }
    // The scope object has to stay named and alive to the end of the method: while it exists, the
    // values set below change the model and are not sent to the controller.
    const TModelOnlyScope modelOnly = ChangeModelOnly();
    if (auto* limit = Param<TVVPar_template1OffsetByteWithDisable>(Par_Sterownik_GasInjTimeLimit)) {
        limit->SetValue(1.6); // held to its minimum
        limit->SetEnabled(false);
    }
    SetIfPresent(Par_Sterownik_TempRedForGasInjTimeLimit, 40.0);
    SetIfPresent(Par_Sterownik_RpmForGasInjTimeLimit, 4000.0);
}

// Called when the injector parameter meets a code it does not know. For byte 4 it adds the pair 4
// and 27, so type 27 is shown while the byte remains 4. A code outside the table stays unknown.
void TKontrolerVark_v8::ReplaceWithdrawnInjectorTypes() {
    auto* injector = Param<TVVPar_template1ByteCustomParam>(Par_Wtrysk_RodzajWtr);
    if (injector == nullptr) {
        return;
    }
    const std::uint8_t code = HardParam(Par_Wtrysk_RodzajWtr).GetByte(0);
    for (const TWithdrawnType& withdrawn : kWithdrawnTypes) {
        if (withdrawn.code == code) {
            // Shown as its replacement, while the controller's byte stays as it came and
            // goes back so; the replacement's own code comes first for the user's choices.
            injector->AddCode(static_cast<std::int8_t>(code), withdrawn.shownAs);
            if (auto* scalar = dynamic_cast<TVirtualVarkScalarParam*>(injector)) {
                // The byte itself has not changed, so the parameter is marked by hand to have its
                // new meaning noticed.
                scalar->MarkChanged();
            }
        }
    }
}

// Returns an optional because 0 is a real replacement, namely for code 2; no value means the code
// is not withdrawn. Code 10, for example, gives 27.
std::optional<std::uint8_t> TKontrolerVark_v8::ReplacementOfWithdrawnInjectorType(std::uint8_t code) {
    for (const TWithdrawnType& withdrawn : kWithdrawnTypes) {
        if (withdrawn.code == code) {
            // The injector types' codes are their numbers.
            return static_cast<std::uint8_t>(withdrawn.shownAs);
        }
    }
    return std::nullopt;
}

bool TKontrolerVark_v8::HasInjectorCharacteristic(int n) {
    if (GetModel() == nullptr || n < 0 || n > 39) {
        return false;
    }
    // The 40 flags lie in five byte parameters, 2101 to 2105, eight to each. For n = 13 this is
    // parameter 2102, bit 5; for n = 39 it is 2105, bit 7. A missing parameter counts as not set.
    const TVirtualVarkHardParameter* set = Param<TVirtualVarkHardParameter>(2101 + n / 8);
    return set != nullptr && set->GetBit(static_cast<unsigned>(n % 8)) != 0;
}

// ---------------------------------------------------------------------------------------------
// Settings upload and adaptation reads

void TKontrolerVark_v8::WatchOwnUpload(bool on) {
    for (const std::uint8_t command : {kClearAdaptation, kOpenLoopMapWrite}) {
        // The two packets live in different request tables, so each command must be looked up in
        // its own.
        const auto packet = command == kClearAdaptation ? modelV8_->GetWriteRequestV4(command)
                                                        : modelV8_->GetRequestV8(command);
        if (on) {
            packet->OnSucceeded.Add(this, &TKontrolerVark_v8::OnOwnUploadSucceeded);
            packet->OnFailed.Add(this, &TKontrolerVark_v8::OnOwnUploadFailed);
        } else {
            packet->OnSucceeded.Remove(this, &TKontrolerVark_v8::OnOwnUploadSucceeded);
            packet->OnFailed.Remove(this, &TKontrolerVark_v8::OnOwnUploadFailed);
        }
    }
}

// Prepares the tracking, lets the inherited logic queue its packets and then queues two more.
// Without a generation-8 model or a connection the inherited method decides alone.
void TKontrolerVark_v8::SendSettings() {
    if (modelV8_ == nullptr || !modelV8_->IsConnected()) {
        TBase::SendSettings();
        return;
    }
    // An earlier upload may still be watched. Attached twice, the handlers would count one packet
    // as two parts and finish too soon.
    if (uploadTracked_) {
        WatchOwnUpload(false);
    }
    // Set before the inherited call, because the outcome of that call arrives in OnSettingsSent or
    // OnSettingsSendFailed, which look at this flag to decide whether to wait.
    uploadTracked_ = IsSettingsUploadPending();
    inheritedDone_ = false;
    inheritedSucceeded_ = false;
    ownPartsDone_ = 0;
    // Starts as true because each result is combined with it by a logical and; one failure turns
    // it false for the rest of the upload.
    ownPartsSucceeded_ = true;
    if (uploadTracked_) {
        WatchOwnUpload(true);
    }
    TBase::SendSettings();
    (void)modelV8_->GetWriteRequestV4(kClearAdaptation)->Enqueue();
    (void)modelV8_->GetRequestV8(kOpenLoopMapWrite)->Enqueue();
}

// While an upload is tracked, the inherited success is only noted, since the two own packets may
// still be under way.
void TKontrolerVark_v8::OnSettingsSent() {
    if (!uploadTracked_) {
        TBase::OnSettingsSent();
        return;
    }
    inheritedDone_ = true;
    inheritedSucceeded_ = true;
    FinishUploadWhenComplete();
}

// An inherited failure also waits for the own packets, so the final report comes once, after the
// queue has dealt with them.
void TKontrolerVark_v8::OnSettingsSendFailed() {
    if (!uploadTracked_) {
        TBase::OnSettingsSendFailed();
        return;
    }
    inheritedDone_ = true;
    inheritedSucceeded_ = false;
    FinishUploadWhenComplete();
}

void TKontrolerVark_v8::OnOwnUploadPart(bool succeeded) {
    if (!uploadTracked_ || ownPartsDone_ >= kOwnUploadParts) {
        return;
    }
    ++ownPartsDone_;
    ownPartsSucceeded_ = ownPartsSucceeded_ && succeeded;
    FinishUploadWhenComplete();
}

// Called after each partial result and acts on the last one. With the inherited part done and one
// own packet completed it returns; if the second then fails, the upload is reported as failed.
void TKontrolerVark_v8::FinishUploadWhenComplete() {
    if (!inheritedDone_ || ownPartsDone_ < kOwnUploadParts) {
        return;
    }
    // Tracking ends before the report, and the base methods are named explicitly: the overrides
    // here would otherwise just note the result again.
    uploadTracked_ = false;
    WatchOwnUpload(false);
    if (inheritedSucceeded_ && ownPartsSucceeded_) {
        TBase::OnSettingsSent();
    } else {
        TBase::OnSettingsSendFailed();
    }
}

// A round has three steps: rpm correction map, map limits, lock map. A call queues at most one
// successful read. With 3-D adaptation off, the first call goes straight on to the limits, the
// second reads nothing and the third starts over.
void TKontrolerVark_v8::PollAdaptationData() {
    if (modelV8_ == nullptr || !modelV8_->IsConnected() || IsAdapterUpdateRunning() ||
        IsFirmwareUpdateRunning() || IsSettingsUploadPending()) {
        return;
    }
    int step = GetPollStep();
    if (step > 2) {
        step = 0;
    }
    const bool adaptation3D = ValueOf(Par_Mapa_Adaptacja3dWlaczona) == 1.0;
    if (step == 0) {
        // The next step is stored before the read is tried, so a read that cannot be queued does
        // not hold the round at this place.
        SetPollStep(1);
        if (adaptation3D && ReadRpmCorrectionMap()) {
            return;
        }
        step = 1;
    }
    if (step == 1) {
        SetPollStep(2);
        if (ReadAdaptationMapLimits()) {
            return;
        }
    }
    SetPollStep(3);
    if (adaptation3D) {
        (void)modelV8_->GetRequestV7(kLockMapRead)->Enqueue();
    }
}

// The order of the calls is the order in the queue: characteristics first, then the inherited
// reads, then the open loop map and the adaptation data. The lock map is read only with 3-D
// adaptation on.
void TKontrolerVark_v8::ReadAdaptationMaps() {
    if (modelV8_ == nullptr) {
        TBase::ReadAdaptationMaps();
        return;
    }
    (void)modelV8_->GetRequestV8(kCharacteristicsRead)->Enqueue();
    TBase::ReadAdaptationMaps();
    if (ValueOf(Par_Mapa_Adaptacja3dWlaczona) == 1.0) {
        (void)modelV8_->GetRequestV7(kLockMapRead)->Enqueue();
    }
    (void)modelV8_->GetRequestV8(kOpenLoopMapRead)->Enqueue();
    (void)modelV8_->GetRequestV8(kAdaptationDataRead)->Enqueue();
}

// ---------------------------------------------------------------------------------------------
// The petrol map checked before 3-D adaptation

void TKontrolerVark_v8::NotifyAdaptationReady() {
    if (ValueOf(Par_Mapa_Adaptacja3dWlaczona) == 1.0) {
        VerifyPetrolMapBeforeAdaptation();
    }
}

void TKontrolerVark_v8::VerifyPetrolMapBeforeAdaptation() {
    if (modelV8_ == nullptr || !modelV8_->IsConnected() || ValueOf(Par_Mapa_Adaptacja3dWlaczona) != 1.0) {
        return;
    }
    // Firmware up to 8.4 skips the check and the event fires at once. For a later one the decision
    // moves to OnPetrolMapStateRead, and the handler is attached before the read is queued.
    if (GetFirmwareVersion().Above(8, 4)) {
        const auto read = modelV8_->GetRequestV8(kOptionFlagsRead);
        read->OnSucceeded.Add(this, &TKontrolerVark_v8::OnPetrolMapStateRead);
        (void)read->Enqueue();
        return;
    }
    OnAdaptationReady.Fire();
}

void TKontrolerVark_v8::OnPetrolMapStateRead() {
    if (modelV8_ == nullptr) {
        return;
    }
    // The handler serves one read only; left attached, a later read of the same flags would bring
    // up the question again.
    modelV8_->GetRequestV8(kOptionFlagsRead)
        ->OnSucceeded.Remove(this, &TKontrolerVark_v8::OnPetrolMapStateRead);
    if (DecodedValue(kPetrolMapInvalid) != 1.0) {
        OnAdaptationReady.Fire();
        return;
    }
    const std::shared_ptr<TDialogBox> box = GetDialogBox();
    // Without a dialog box the answer is 0, which counts as a refusal and switches 3-D adaptation
    // off.
    const int answer =
        box != nullptr ? box->Show(kQuestionBox, modelV8_->GetTranslator().Translate("1894"), kYesNoButtons)
                       : 0;
    if (answer == kYes) {
        // Adaptation may start only on a cleared map: a clear that fails says nothing more.
        WatchPetrolMapClear(true);
        (void)modelV8_->GetRequest(kPetrolMapClear)->Enqueue();
    } else {
        SetIfPresent(Par_Mapa_Adaptacja3dWlaczona, 0.0);
    }
}

void TKontrolerVark_v8::WatchPetrolMapClear(bool on) {
    if (modelV8_ == nullptr) {
        return;
    }
    const auto clear = modelV8_->GetRequest(kPetrolMapClear);
    // Removed even when switching on, so that repeated calls leave each handler attached once and
    // the event fires once.
    clear->OnSucceeded.Remove(this, &TKontrolerVark_v8::OnPetrolMapCleared);
    clear->OnFailed.Remove(this, &TKontrolerVark_v8::OnPetrolMapClearFailed);
    if (on) {
        clear->OnSucceeded.Add(this, &TKontrolerVark_v8::OnPetrolMapCleared);
        clear->OnFailed.Add(this, &TKontrolerVark_v8::OnPetrolMapClearFailed);
    }
}

void TKontrolerVark_v8::OnPetrolMapCleared() {
    // Stops watching first, so that a later clear of the map for another reason does not announce
    // adaptation as ready.
    WatchPetrolMapClear(false);
    OnAdaptationReady.Fire();
}

void TKontrolerVark_v8::OnPetrolMapClearFailed() {
    WatchPetrolMapClear(false);
}
