/*
 * Runs the generation-7 rules around the two 3-D injection maps, the two adaptation switches and
 * the parameters that depend on the hardware. `AttachModel` subscribes to events of the model; the
 * handlers either set a flag, queue a request or update a map, and `Process` later acts on the
 * flags together with the values changed in that cycle. Corrections of what the controller itself
 * reports wait for `WriteRestrictedValues`. A timer checked in `Process` requests adaptation data
 * in turn, and `CollectMapUpdates` turns freshly received maps into curves that the callers take.
 */
#include "TKontrolerVark_v7.h"

#include "ParamNumbers.h"
#include "TAVirtualVarkParamHandler.h"
#include "TAVirtualVarkScalarParam.h"
#include "TScopeGuard.h"
#include "TVVParWithDisableCodes.h"
#include "TVVPar_template1BitParam.h"
#include "TVVPar_template1OffsetByteWithDisable.h"
#include "TVVPar_template3DMap.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVark_v7.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkTransmissionQueue_v2.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <utility>

namespace {

constexpr int kMinGasRpm = 117;
constexpr int kDeviation = 807;
constexpr int kDeviationValid = 808;
constexpr int kObdThreshold = 1324;
constexpr int kWankel = 1326;
constexpr int kMinDeviation3D = 1328;
constexpr int kCamshaftPulseCount = 1334;
constexpr double kObdThresholdMax = 2500.0;

const TOwnRequestV2 kPetrolMapClear{0x2A, 0x01};
const TOwnRequestV2 kGasMapClear{0x2A, 0x02};
const TOwnRequestV2 kPetrolMapRead{90, 1};
const TOwnRequestV2 kGasMapRead{90, 2};
const TOwnRequestV2 kRpmCorrectionMapRead{93, std::nullopt};
const TOwnRequestV2 kLimitsRead{105, 0};
const TOwnRequestV2 kStartCountReset{106, 1};
const TOwnRequestV2 kStartCountRead{107, 0};
const TOwnRequestV2 kAssistantLedWrite{109, std::nullopt};

using TDisableByte = TVVPar_template1OffsetByteWithDisable;

bool IsOneOf(std::uint8_t value, std::initializer_list<std::uint8_t> set) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

} // namespace

TKontrolerVark_v7::TKontrolerVark_v7() {
    // The timer stays off until `AttachModel` has found a generation-7 model and installed the
    // handler.
    pollTimer_.SetEnabled(false);
    pollTimer_.SetInterval(kPollIntervalMs);
    pollTimer_.CheckElapsed();
}

TKontrolerVark_v7::~TKontrolerVark_v7() {
    // The timer callback and the subscribed events hold a pointer to this object, so both are
    // detached here. The events in `watched_` are plain pointers and must still exist at this
    // moment, which means the model's events have to outlive the controller logic.
    pollTimer_.OnTimer = nullptr;
    pollTimer_.SetEnabled(false);
    for (TVirtualVarkEvent* event : watched_) {
        event->RemoveObject(this);
    }
}

void TKontrolerVark_v7::InstallCreator() {
    SetKontrolerVark_v7Creator([] { return std::unique_ptr<TAKontrolerVark_v2>(new TKontrolerVark_v7()); });
}

void TKontrolerVark_v7::AttachModel(TVark_v2* model, TInicjalizatorWersji* initialiser) {
    TBase::AttachModel(model, initialiser);
    // With any other model the pointer stays null, nothing below is subscribed and the timer stays
    // off. The other methods test this pointer before they touch generation-7 data.
    modelV7_ = dynamic_cast<TVark_v7*>(model);
    if (modelV7_ == nullptr) {
        return;
    }
    // The deviation is worked out from the generation-7 maps from now on.
    InvalidateDerivedValues();
    // Subscribing through this helper also records the event for the destructor. A handler added
    // directly would stay registered after this object is gone.
    const auto watch = [this](TVirtualVarkEvent& event, void (TKontrolerVark_v7::*handler)()) {
        event.Add(this, handler);
        watched_.push_back(&event);
    };
    watch(modelV7_->GetRequest(kPetrolMapClear)->OnSent, &TKontrolerVark_v7::OnPetrolMapClearSent);
    watch(modelV7_->GetRequest(kGasMapClear)->OnSent, &TKontrolerVark_v7::OnGasMapClearSent);
    if (auto* turbo = Param<TAVirtualVarkParamHandler>(Par_Silnik_SilnikTurbo)) {
        watch(turbo->OnTransferRequested, &TKontrolerVark_v7::OnTurboFlagRequested);
    }
    // After a successful settings read or factory reset, the maps, the limits and the start count
    // are requested again through the same handler.
    watch(modelV7_->GetSettingsReadPacket()->OnSucceeded, &TKontrolerVark_v7::ReadAdaptationMaps);
    watch(modelV7_->GetFactorySettingsPacket()->OnSucceeded, &TKontrolerVark_v7::ReadAdaptationMaps);
    // The count is shown as 0 only once the controller has reset it.
    watch(modelV7_->GetRequestV7(kStartCountReset)->OnSucceeded, &TKontrolerVark_v7::ResetLimpHomeStartCount);
    // A map written to the controller is what the program shows again, also where a clear sent
    // before the write emptied the cells.
    watch(UploadPacket(kGasMapWrite)->OnSucceeded, &TKontrolerVark_v7::OnGasMapWritten);
    watch(UploadPacket(kPetrolMapWrite)->OnSucceeded, &TKontrolerVark_v7::OnPetrolMapWritten);
    pollTimer_.OnTimer = [this](void*) { PollAdaptationData(); };
    pollTimer_.SetEnabled(true);
    if (auto* adaptation = Param<TAVirtualVarkParamHandler>(Par_Mapa_Adaptacja3dWlaczona)) {
        // The 3-D switch has two handlers: one tells listeners that the adaptation was turned on,
        // the other makes `Process` check it against the generation-4 adaptation. The generation-4
        // switch below needs only the second.
        watch(adaptation->OnTransferRequested, &TKontrolerVark_v7::NotifyAdaptationReady);
        watch(adaptation->OnTransferRequested, &TKontrolerVark_v7::OnAdaptationRequested);
    }
    if (auto* adaptation = Param<TAVirtualVarkParamHandler>(Par_Sterownik_StanAdaptacji_Wlaczony)) {
        watch(adaptation->OnTransferRequested, &TKontrolerVark_v7::OnAdaptationRequested);
    }
    if (auto* minGasRpm = Param<TAVirtualVarkParamHandler>(kMinGasRpm)) {
        watch(minGasRpm->OnTransferRequested, &TKontrolerVark_v7::OnMinGasRpmRequested);
    }
    // A file loaded before the first step compares the turbo flag with the model's own.
    cachedTurbo_ = ValueOf(Par_Silnik_SilnikTurbo);
    // `Process` sets the axes only when the turbo flag changes, so the starting scale has to be
    // set here.
    SetMapAxes();
}

// ---------------------------------------------------------------------------------------------
// Rules

bool TKontrolerVark_v7::IsAtRest() {
    // A switch of an adaptation that `Process` has not yet handled counts as pending work; the
    // flag is cleared there.
    return TBase::IsAtRest() && !adaptationRequested_;
}

void TKontrolerVark_v7::Process() {
    TBase::Process();
    if (modelV7_ == nullptr) {
        return;
    }
    // Checked ahead of the early return, so that polling goes on while no parameter changes.
    pollTimer_.CheckElapsed();
    // Apart from the user's switch of an adaptation, every rule below follows a change of a
    // parameter.
    if (!adaptationRequested_ && ParamsHoldNoChange()) {
        return;
    }

    if (const TAVirtualVarkScalarParam* turbo = Scalar(Par_Silnik_SilnikTurbo);
        turbo != nullptr && turbo->IsChanged()) {
        // Until this point the cached flag holds the earlier engine type, which is what
        // `QueueMapClearsIfTurboDiffers` compares a requested change with.
        cachedTurbo_ = turbo->GetValue();
        SetMapAxes();
    }

    // 3-D adaptation gives way to the generation-4 adaptation. A user's change is undone at
    // once; what the controller reports is written back once, while writing is allowed.
    TAVirtualVarkScalarParam* adaptation3D = Scalar(Par_Mapa_Adaptacja3dWlaczona);
    const TAVirtualVarkScalarParam* adaptationV4 = Scalar(Par_Sterownik_StanAdaptacji_Wlaczony);
    // The exchange stands first in the condition so that the flag is cleared whatever the other
    // tests give. Left set, it would keep `IsAtRest` false and defeat the early return above on
    // every cycle.
    if (std::exchange(adaptationRequested_, false) && adaptation3D != nullptr && adaptationV4 != nullptr &&
        adaptation3D->GetValue() == 1.0 && adaptationV4->GetValue() == 1.0) {
        adaptation3D->SetValue(0.0);
    }

    if (const TAVirtualVarkScalarParam* minGasRpm = Scalar(kMinGasRpm);
        minGasRpm != nullptr && minGasRpm->IsChanged()) {
        // When the user raises the minimum gas rpm to 1230, the floor becomes 1300: a threshold of
        // 1000 gets the limits 1300 to 2500 and the value 1300, while one of 1500 only gets the
        // new limits. The request flag is cleared in both cases, so a later report from the
        // controller is not mistaken for the user's change.
        const double floor = ObdThresholdFloor();
        if (auto* threshold = Param<TVVPar_template1ByteParam>(kObdThreshold)) {
            // Only the user's change is followed at once. A threshold below the new floor
            // that the controller reports keeps its limits until it has been raised, once per
            // settings image and only while writing is allowed (`WriteRestrictedValues`):
            // the new limits alone would write it back.
            if (std::exchange(minGasRpmRequested_, false) && threshold->GetValue() < floor) {
                threshold->SetLimits(floor, kObdThresholdMax);
                threshold->SetValue(floor);
            } else if (threshold->GetValue() >= floor) {
                threshold->SetLimits(floor, kObdThresholdMax);
            }
        }
    }

    if (adaptation3D != nullptr && adaptation3D->IsChanged() && adaptation3D->GetValue() == 1.0 &&
        modelV7_->IsConnected()) {
        // The poll may already have queued the same read, so it is not queued twice.
        modelV7_->GetRequestV7(kRpmCorrectionMapRead)->EnqueueIfNotQueued();
    }
}

double TKontrolerVark_v7::ObdThresholdFloor() const {
    // The nearest whole hundred at or above the minimum gas rpm (within 0.01), halves to even.
    return std::nearbyint((ValueOf(kMinGasRpm) + 49.99) / 100.0) * 100.0;
}

void TKontrolerVark_v7::SetMapAxes() {
    if (modelV7_ == nullptr) {
        return;
    }
    // The columns are manifold pressure: a turbo engine reaches twice as far.
    const bool turbo = cachedTurbo_ != 0.0;
    for (TVVPar_template3DMap* map : {&modelV7_->GetPetrolMap3D(), &modelV7_->GetGasMap3D()}) {
        map->SetXStep(turbo ? 10.0 : 5.0);
    }
    for (TVVPar_template3DMap* map : {&modelV7_->GetPetrolMap3D(), &modelV7_->GetGasMap3D()}) {
        map->SetXStart(turbo ? 20.0 : 10.0);
    }
}

// Runs when the flag is about to be transferred, while the cached flag still holds the old engine
// type. The cells were filled on the old pressure scale and would stand for other pressures on the
// new one, so a real difference clears both maps.
void TKontrolerVark_v7::OnTurboFlagRequested() {
    QueueMapClearsIfTurboDiffers(ValueOf(Par_Silnik_SilnikTurbo));
}

void TKontrolerVark_v7::QueueMapClearsIfTurboDiffers(double turbo) {
    // Without a link the clears would wait and go out unasked once a link comes up.
    if (modelV7_ == nullptr || !modelV7_->IsConnected() || turbo == cachedTurbo_) {
        return;
    }
    modelV7_->GetRequest(kPetrolMapClear)->Enqueue();
    modelV7_->GetRequest(kGasMapClear)->Enqueue();
}

// The program's copy is emptied when the clear has been sent, not when it is queued, so the cells
// stay visible while the request waits.
void TKontrolerVark_v7::OnPetrolMapClearSent() {
    if (modelV7_ != nullptr) {
        modelV7_->GetPetrolMap3D().ClearCells();
    }
}

void TKontrolerVark_v7::OnGasMapClearSent() {
    if (modelV7_ != nullptr) {
        modelV7_->GetGasMap3D().ClearCells();
    }
}

void TKontrolerVark_v7::OnPetrolMapWritten() {
    if (modelV7_ != nullptr) {
        modelV7_->GetPetrolMap3D().MarkImageChanged();
    }
}

void TKontrolerVark_v7::OnGasMapWritten() {
    if (modelV7_ != nullptr) {
        modelV7_->GetGasMap3D().MarkImageChanged();
    }
}

// Compares the present petrol injection time with the petrol map cell of the current rpm and
// manifold pressure. While the controller logic is forced offline, the deviation and its validity
// flag keep their last values.
void TKontrolerVark_v7::UpdateGeneralPetrolInjectionTime() {
    TBase::UpdateGeneralPetrolInjectionTime();
    if (modelV7_ == nullptr || IsForcedOffline()) {
        return;
    }
    int column = 0;
    int row = 0;
    GetPetrolMapCell(column, row);
    const TVVPar_template3DMap& map = modelV7_->GetPetrolMap3D();
    double deviation = 0.0;
    bool valid = false;
    const auto c = static_cast<unsigned>(column);
    const auto r = static_cast<unsigned>(row);
    const double time = ValueOf(Par_Wtrysk_CzasWtrBenzOgolny);
    // A zero cell would divide by zero, and a zero time would show up as a deviation of -100 %. In
    // these cases, as with a closed gas valve or an unfilled cell, the deviation is 0 and marked
    // as not valid.
    if (ValueOf(Par_ZaworLPG_Otwarty) == 1.0 && map.IsCellFilledAt(c, r) && map.GetCellValueAt(c, r) != 0.0 &&
        time != 0.0) {
        valid = true;
        // A time of 5.5 against a cell of 5.0 gives 110 - 100, a deviation of +10 %.
        deviation = time / map.GetCellValueAt(c, r) * 100.0 - 100.0;
    }
    // Set only when it moves: the views redraw what was set.
    SetDerived(kDeviation, deviation, deviationSetting_);
    SetDerived(kDeviationValid, valid ? 1.0 : 0.0, deviationValidSetting_);
}

bool TKontrolerVark_v7::DerivesAtProcessing(int number) const {
    // These are the two parameters that `UpdateGeneralPetrolInjectionTime` sets through
    // `SetDerived`; another one derived there belongs in this list too.
    return number == kDeviation || number == kDeviationValid;
}

void TKontrolerVark_v7::SetDerived(int number, double value, TDerivedSetting& setting) {
    TAVirtualVarkScalarParam* parameter = Scalar(number);
    if (parameter == nullptr) {
        // Forgetting the last setting makes a parameter that appears later start afresh, without a
        // comparison with a stale value.
        setting = {};
        return;
    }
    // For a new 12.4 the first call sets the parameter, the second finds 12 and remembers it as
    // the held form, and the following ones return as long as 12 is still there. If something else
    // changes the held value, or a different value is computed, the parameter is set again.
    const double held = parameter->GetValue();
    if (setting.set && setting.given == value) {
        // The cycle after the setting decodes what the parameter keeps of it (a deviation of
        // 12.4 % is held as 12): compared with that from then on, it is not set again on
        // every cycle.
        if (!setting.heldKnown) {
            setting.heldKnown = true;
            setting.held = held;
            return;
        }
        if (held == setting.held) {
            return;
        }
    } else if (!setting.set && held == value) {
        return;
    }
    // The held form is marked unknown because the parameter has not yet gone through the cycle
    // that decodes it; the next call fills it in.
    parameter->SetValue(value);
    setting = {true, value, false, 0.0};
}

void TKontrolerVark_v7::GetPetrolMapCell(int& column, int& row) {
    column = 0;
    row = 0;
    if (modelV7_ == nullptr) {
        return;
    }
    const TVVPar_template3DMap& map = modelV7_->GetPetrolMap3D();
    const auto place = [](double value, double start, double step, int count) {
        // The small addition keeps a value that lies on a cell border from falling into the cell
        // below through binary rounding: 2.99999 becomes 3.
        const double at = std::trunc((value - start) / step + 0.0001);
        // Written as a negation so that a result that is not a number also ends up in cell 0,
        // together with values below the start of the axis.
        if (!(at > 0.0)) {
            return 0;
        }
        // The upper bound is tested before the conversion to int, so a very large quotient is
        // never converted.
        return at >= count ? count - 1 : static_cast<int>(at);
    };
    row = place(ValueOf(Par_Silnik_Obroty), map.GetYStart(), map.GetYStep(), map.GetRowCount());
    // The pressure is multiplied by 100 to match the axis. At 0.47 the column without a turbo is
    // (47 - 10) / 5 = 7.4, so 7; with a turbo it is (47 - 20) / 10 = 2.7, so 2.
    column = place(ValueOf(Par_CzujnikCisnienia_CisnienieWKolektorze) * 100.0, map.GetXStart(),
                   map.GetXStep(), map.GetColumnCount());
}

void TKontrolerVark_v7::AdaptParameterSet() {
    TBase::AdaptParameterSet();
    if (modelV7_ == nullptr) {
        return;
    }
    const int major = static_cast<int>(std::trunc(DecodedValue(Par_InfoOFirmware_MajorFirmwareVersion)));
    const int minor = static_cast<int>(std::trunc(DecodedValue(Par_InfoOFirmware_MinorFirmwareVersion)));
    // Major and minor are compared as separate numbers, so 7.10 counts as later than 7.5 and 8.0
    // qualifies despite its smaller minor part.
    const bool hasLed = major > 7 || (major == 7 && minor >= 5);
    Enable(Par_UVO2_LEDAsystentaAdaptacji_Off, hasLed);
    if (auto* led = Param<TVirtualVarkHardParameter>(Par_UVO2_LEDAsystentaAdaptacji_Off)) {
        // Without the LED the parameter has no packet, and `WriteRestrictedValues` passes over
        // bits that have none.
        led->SetPacket(hasLed ? modelV7_->GetRequestV7(kAssistantLedWrite) : nullptr);
    }
    ApplyForcedBit(Par_UVO2_LEDAsystentaAdaptacji_Off, true);

    const std::uint8_t variant = GetHardwareVariant();
    // A bit that the hardware does not offer is both disabled and forced to 0; an offered one is
    // enabled and released again, which matters when this runs again for other hardware.
    const auto forceBit = [this](int number, bool offered) {
        Enable(number, offered);
        ApplyForcedBit(number, !offered);
    };
    // The variant sets differ slightly: variant 4 has the camshaft input but not 1326, and variant
    // 1 has neither, yet keeps the limp-home and emptying parameters.
    const bool camshaft = IsOneOf(variant, {2, 3, 4, 6, 7});
    forceBit(Par_Silnik_ImpulsyZWalkaRozrzadu, camshaft);
    Enable(kCamshaftPulseCount, camshaft);
    forceBit(kWankel, IsOneOf(variant, {2, 3, 6, 7}));
    const bool limpHome = IsOneOf(variant, {1, 2, 3, 4, 6, 7});
    Enable(Par_Sterownik_MaxNofStartsInAwaria, limpHome);
    if (auto* limit = Param<TVVPar_template1ByteParam>(Par_Sterownik_MaxNofStartsInAwaria)) {
        // A lower limit of 1 rules out 0 as a start limit where the function exists; elsewhere
        // both limits are 0 and the value is pinned there.
        limit->SetLimits(limpHome ? 1.0 : 0.0, limpHome ? 255.0 : 0.0);
    }
    Enable(Par_Sterownik_NofStartsInAwaria, limpHome);
    const bool emptying = limpHome;
    Enable(Par_Reduktor_CisnienieOprozniania, emptying);
    if (auto* pressure = Param<TVVPar_template1ByteParam>(Par_Reduktor_CisnienieOprozniania)) {
        pressure->SetLimits(emptying ? 1.6 : 0.0, emptying ? 2.5 : 0.0);
    }
    Enable(Par_Reduktor_IntensywnoscOprozniania, emptying);

    // These are offered whatever the variant, and only after the inherited step, so that they stay
    // enabled whatever that step decided.
    for (const int number : {Par_Mapa_Benz3D, Par_Mapa_Gaz3D, kObdThreshold, 1336, 1357, 806}) {
        Enable(number, true);
    }
    Enable(Par_Mapa_BlokadyAutoAdaptacji, true);
    if (auto* lock = Param<TVVPar_template1ByteParam>(Par_Mapa_BlokadyAutoAdaptacji)) {
        lock->SetLimits(0.0, 1.0);
    }
    Enable(Par_Mapa_Adaptacja3dWlaczona, true);
    ApplyForcedBit(Par_Mapa_Adaptacja3dWlaczona, false);
    Enable(kMinDeviation3D, true);
    if (auto* deviation = Param<TVVPar_template1ByteParam>(kMinDeviation3D)) {
        deviation->SetLimits(0.0, 15.0);
    }
}

// Keeps the set of forced bits and the converters in agreement. Releasing a bit takes effect at
// once, while forcing one reaches the converter only after `WriteRestrictedValues` has armed it;
// until then the number merely waits in the set.
void TKontrolerVark_v7::ApplyForcedBit(int number, bool forced) {
    if (forced) {
        forcedBits_.insert(number);
    } else {
        forcedBits_.erase(number);
    }
    // A forced bit that the controller reports otherwise is written back by its converter:
    // before writing is allowed the bit is only remembered as forced.
    if (auto* bit = Param<TVVPar_template1BitParam>(number);
        bit != nullptr && (!forced || forcedBitsArmed_)) {
        bit->SetForcedValue(forced, 0);
    }
}

void TKontrolerVark_v7::OnTrimSetByHand() {
    if (modelV7_ == nullptr) {
        TBase::OnTrimSetByHand();
        return;
    }
    // With a generation-7 model this replaces the inherited handling and does not add to it.
    modelV7_->UpdateResultantCorrections();
}

void TKontrolerVark_v7::OnAdaptationRequested() {
    // Only a note is taken here; `Process` decides once it can look at the values of both
    // adaptation switches.
    adaptationRequested_ = true;
}

void TKontrolerVark_v7::OnMinGasRpmRequested() {
    // Marks the change as the user's, which lets `Process` raise the threshold at once instead of
    // waiting for `WriteRestrictedValues`.
    minGasRpmRequested_ = true;
}

void TKontrolerVark_v7::WriteRestrictedValues() {
    TBase::WriteRestrictedValues();
    if (modelV7_ == nullptr) {
        return;
    }
    // From here on writing is allowed, so `ApplyForcedBit` may act directly; the loop below
    // catches up on the bits it had only remembered.
    forcedBitsArmed_ = true;
    for (const int number : forcedBits_) {
        if (auto* bit = Param<TVVPar_template1BitParam>(number)) {
            bit->SetForcedValue(true, 0);
        }
    }
    // Bits forced to 0 that the controller holds as 1; the assistant LED only where it has
    // its request.
    for (const int number : forcedBits_) {
        const TVirtualVarkHardParameter* hard = Param<TVirtualVarkHardParameter>(number);
        if (hard != nullptr && hard->GetPacket() != nullptr && hard->GetBit(0) != 0) {
            SetIfPresent(number, 0.0);
        }
    }
    // The controller's own bit is tested here, because this covers both adaptations being reported
    // as on without the user having touched either. The 3-D one is switched off, as in `Process`.
    if (const TVirtualVarkHardParameter* adaptation3D =
            Param<TVirtualVarkHardParameter>(Par_Mapa_Adaptacja3dWlaczona);
        adaptation3D != nullptr && adaptation3D->GetBit(0) != 0 &&
        ValueOf(Par_Sterownik_StanAdaptacji_Wlaczony) == 1.0) {
        SetIfPresent(Par_Mapa_Adaptacja3dWlaczona, 0.0);
    }
    if (auto* threshold = Param<TVVPar_template1ByteParam>(kObdThreshold)) {
        const double floor = ObdThresholdFloor();
        // The value is raised before the limits change, so the new limits find it already in
        // range. With a floor of 1300, a reported 1000 becomes 1300 and a reported 1500 stays.
        if (threshold->GetValue() < floor) {
            threshold->SetValue(floor);
        }
        threshold->SetLimits(floor, kObdThresholdMax);
    }
}

void TKontrolerVark_v7::ApplyInjectorTypeDefaults() {
    TBase::ApplyInjectorTypeDefaults();
    ApplyInjectorPresets({{21, {0.0, 4.8, 30.0, 2.0}}, {22, {0.8, 3.8, 35.0, 1.0}}});
}

void TKontrolerVark_v7::ApplyFactoryDefaults() {
    TBase::ApplyFactoryDefaults();
    if (modelV7_ == nullptr) {
        return;
    }
    // Held until the function returns, so the resets below, including the cells of the lock map,
    // change the model only.
    const TModelOnlyScope modelOnly = ChangeModelOnly();
    ClearLockMap();
    SetIfPresent(Par_Reduktor_CisnienieOprozniania, 1.6);
    // Disabling comes after the value has been set, so that disabled is the state the parameter
    // ends in.
    if (auto* pressure = Param<TDisableByte>(Par_Reduktor_CisnienieOprozniania)) {
        pressure->SetEnabled(false);
    }
    SetIfPresent(Par_Reduktor_IntensywnoscOprozniania, 0.1);
    SetIfPresent(Par_Mapa_Adaptacja3dWlaczona, 0.0);
    if (auto* limit = Param<TDisableByte>(Par_Sterownik_MaxNofStartsInAwaria)) {
        limit->SetEnabled(false);
    }
}

void TKontrolerVark_v7::ClearLockMap() const {
    if (TAVirtualVarkScalarParam* lock = Scalar(Par_Mapa_BlokadyAutoAdaptacji)) {
        for (int i = 0; i < lock->GetCount(); ++i) {
            lock->SetValueAt(static_cast<unsigned>(i), 0.0);
        }
    }
}

bool TKontrolerVark_v7::IsAdaptationActive() {
    return ValueOf(Par_Sterownik_StanAdaptacji_Wlaczony) != 0.0 ||
           ValueOf(Par_Mapa_Adaptacja3dWlaczona) != 0.0;
}

// Despite its name this tells whether either adaptation switch changed in this cycle, not whether
// one is on; `IsAdaptationActive` answers that.
bool TKontrolerVark_v7::HasAdaptation() {
    const auto changed = [this](int number) {
        const TAVirtualVarkScalarParam* parameter = Scalar(number);
        return parameter != nullptr && parameter->IsChanged();
    };
    return changed(Par_Sterownik_StanAdaptacji_Wlaczony) || changed(Par_Mapa_Adaptacja3dWlaczona);
}

// True when one of the inputs that select a map cell changed in this cycle: rpm and pressure give
// the position, and the turbo flag sets the scale of the columns.
bool TKontrolerVark_v7::HasLiveLoadValues() {
    for (const int number :
         {Par_Silnik_Obroty, Par_CzujnikCisnienia_CisnienieWKolektorze, Par_Silnik_SilnikTurbo}) {
        if (const TAVirtualVarkScalarParam* parameter = Scalar(number);
            parameter != nullptr && parameter->IsChanged()) {
            return true;
        }
    }
    return false;
}

void TKontrolerVark_v7::ClearRpmCorrectionMap() {
    TBase::ClearRpmCorrectionMap();
    // The locks belong to the cells being cleared, so they are released along with the inherited
    // clearing.
    ClearLockMap();
}

// ---------------------------------------------------------------------------------------------
// Polling and reads

void TKontrolerVark_v7::PollAdaptationData() {
    // Polling pauses while there is no link, or while an update or a settings upload is under way.
    // The step is left as it is, so the sequence resumes where it stopped.
    if (modelV7_ == nullptr || !modelV7_->IsConnected() || IsAdapterUpdateRunning() ||
        IsFirmwareUpdateRunning() || IsSettingsUploadPending()) {
        return;
    }
    if (pollStep_ > 1) {
        pollStep_ = 0;
    }
    // With 3-D adaptation on, the ticks alternate: one queues the correction map and returns, the
    // next queues the limits. With it off, control falls through to the second step, so the limits
    // are read on every tick.
    if (pollStep_ == 0) {
        pollStep_ = 1;
        if (ValueOf(Par_Mapa_Adaptacja3dWlaczona) == 1.0 && ReadRpmCorrectionMap()) {
            return;
        }
    }
    if (pollStep_ == 1) {
        // The step moves on before the read is tried, so a refused read is not repeated until the
        // next round.
        pollStep_ = 2;
        (void)ReadAdaptationMapLimits();
    }
}

bool TKontrolerVark_v7::ReadRpmCorrectionMap() {
    if (modelV7_ == nullptr || !modelV7_->IsConnected()) {
        return false;
    }
    modelV7_->GetRequestV7(kRpmCorrectionMapRead)->Enqueue();
    return true;
}

bool TKontrolerVark_v7::ReadAdaptationMapLimits() {
    if (modelV7_ == nullptr || !modelV7_->IsConnected() || IsAdapterUpdateRunning() ||
        IsFirmwareUpdateRunning()) {
        return false;
    }
    modelV7_->GetRequestV7(kLimitsRead)->Enqueue();
    return true;
}

void TKontrolerVark_v7::ReadAdaptationMaps() {
    if (modelV7_ == nullptr) {
        return;
    }
    // There is no link test here, because the events that lead to this call report a transfer that
    // has just succeeded.
    for (const TOwnRequestV2& id : {kStartCountRead, kGasMapRead, kPetrolMapRead, kLimitsRead}) {
        modelV7_->GetRequestV7(id)->Enqueue();
    }
}

void TKontrolerVark_v7::ResetLimpHomeStartCount() {
    SetIfPresent(Par_Sterownik_NofStartsInAwaria, 0.0);
}

void TKontrolerVark_v7::NotifyAdaptationReady() {
    // The event comes with each requested transfer of the switch, also when it is turned off;
    // listeners are told only when it is on.
    if (ValueOf(Par_Mapa_Adaptacja3dWlaczona) == 1.0) {
        OnAdaptationReady.Fire();
    }
}

// ---------------------------------------------------------------------------------------------
// Map-update curves

void TKontrolerVark_v7::CollectMapUpdates() {
    // Replaces the inherited collection: generation 7 has no two-dimensional map updates.
    if (petrolCurveTaken_) {
        // Taking a curve only sets the taken flag; the update mark falls here, at the next
        // collection. Callers in the same cycle thus see the same state, and a map that arrives
        // now can set the mark again further down.
        petrolCurveTaken_ = false;
        petrolCurveUpdated_ = false;
    }
    if (gasCurveTaken_) {
        gasCurveTaken_ = false;
        gasCurveUpdated_ = false;
    }
    if (modelV7_ == nullptr) {
        return;
    }
    const TVVPar_template3DMap& petrol = modelV7_->GetPetrolMap3D();
    // A change with a chunk start other than 0 does not rebuild the curve. The update mark is set
    // even when the curve turns out too sparse, so callers have to ask `CanApproximatePetrolMap`
    // as well.
    if (petrol.IsChanged() && petrol.GetChunkStart() == 0) {
        petrolCurveUpdated_ = true;
        petrolCurveReady_ = BuildMapUpdateCurve(petrol, petrolCurveValues_, petrolCurvePositions_);
    }
    const TVVPar_template3DMap& gas = modelV7_->GetGasMap3D();
    if (gas.IsChanged() && gas.GetChunkStart() == 0) {
        gasCurveUpdated_ = true;
        gasCurveReady_ = BuildMapUpdateCurve(gas, gasCurveValues_, gasCurvePositions_);
    }
}

bool TKontrolerVark_v7::BuildMapUpdateCurve(const TVVPar_template3DMap& map, std::vector<double>& values,
                                            std::vector<double>& positions) {
    // Turns the map around: cells are grouped by their value in steps of 0.1, and each group gets
    // the mean X position of its cells. Cells of 0.48 and 0.52 at X 30 and 50 both fall into group
    // 5, which gives the value 0.5 at position 40.
    std::array<double, kMapCells> sums{};
    std::array<int, kMapCells> counts{};
    for (int i = 0; i < map.GetCellCount(); ++i) {
        const auto cell = static_cast<unsigned>(i);
        if (!map.IsCellFilled(cell)) {
            continue;
        }
        // The clamp keeps the index inside the arrays: negative values count in group 0, and
        // values beyond the table count in the last group.
        const double group = std::clamp(std::nearbyint(map.GetCellValue(cell) * 10.0), 0.0,
                                        static_cast<double>(kMapCells - 1));
        const auto g = static_cast<std::size_t>(group);
        sums[g] += map.GetX(cell);
        ++counts[g];
    }
    // Both vectors always have `kMapCells` entries with matching indexes. A group without cells
    // stays at 0 in both, which also avoids dividing by a count of zero.
    values.assign(kMapCells, 0.0);
    positions.assign(kMapCells, 0.0);
    int groups = 0;
    for (std::size_t g = 0; g < kMapCells; ++g) {
        if (counts[g] > 0) {
            values[g] = static_cast<double>(g) * 0.1;
            positions[g] = sums[g] / counts[g];
            ++groups;
        }
    }
    // Fewer than five different groups are not accepted for an approximation, though the vectors
    // are filled all the same.
    return groups >= 5;
}

bool TKontrolerVark_v7::IsPetrolMapUpdated() {
    return petrolCurveUpdated_;
}

bool TKontrolerVark_v7::IsGasMapUpdated() {
    return gasCurveUpdated_;
}

bool TKontrolerVark_v7::CanApproximatePetrolMap() {
    // Holds the result of the latest build and is not reset when the points are taken.
    return petrolCurveReady_;
}

bool TKontrolerVark_v7::CanApproximateGasMap() {
    return gasCurveReady_;
}

void TKontrolerVark_v7::TakePetrolMapPoints(std::vector<double>& values, std::vector<double>& positions) {
    // The points are copied, not moved, so a second call before the next build returns the same
    // curve. The update mark stays up until `CollectMapUpdates` runs again.
    petrolCurveTaken_ = true;
    values = petrolCurveValues_;
    positions = petrolCurvePositions_;
}

void TKontrolerVark_v7::TakeGasMapPoints(std::vector<double>& values, std::vector<double>& positions) {
    // The gas curve has its own taken flag, so taking one curve leaves the update mark of the
    // other alone.
    gasCurveTaken_ = true;
    values = gasCurveValues_;
    positions = gasCurvePositions_;
}
