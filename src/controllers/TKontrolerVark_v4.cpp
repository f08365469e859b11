/*
 * Extends the generation-3 logic at its hooks, nearly all of which run the inherited step first
 * and then add their own part. AttachModel() wires the adapter, sequencer and trim events, and
 * Process() then drives everything cyclic: the sequencer, the parameter guards, the adapter search
 * and the segment transfer. The correction-map axes are not stored as such; they are converted to
 * and from tables that give a segment number for each address. The settings section has no field
 * tags, so writing, checking and reading must walk the same fields in the same order.
 */
#include "TKontrolerVark_v4.h"

#include "ParamNumbers.h"
#include "TAVirtualVarkParamHandler.h"
#include "TAVirtualVarkScalarParam.h"
#include "TOrganised1WireTransmission.h"
#include "TScopeGuard.h"
#include "TSerializacjaDanych.h"
#include "TVVAdapterOBDPacket.h"
#include "TVVPar_template1ByteParam.h"
#include "TVVPar_templateMultiBitParam.h"
#include "TVark_v4.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkParamWithString.h"
#include "TVirtualVarkTransmissionQueue_v2.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace {

// One row serves up to four sensor types; a row for a single type repeats it to fill the array,
// which does not disturb the search in ApplyLevelSensorLedThresholds().
struct TLedPreset {
    std::array<int, 4> types;
    std::array<double, 4> thresholds; // 150 .. 153
};

constexpr std::array<TLedPreset, 3> kLedPresetsV4 = {{
    {{4, 6, 8, 9}, {4.0, 3.0, 2.0, 1.0}},
    {{5, 5, 5, 5}, {0.6, 1.2, 1.8, 2.4}},
    {{7, 7, 7, 7}, {1.0, 2.0, 3.0, 4.0}},
}};

// Sensor types that only some variants and boards read: code, value, name.
struct TSensorType {
    int code;
    // The key shared by both views of the sensor parameter: codes are removed by it, and text
    // options are added and removed by it.
    double value;
    const char* name;
};
constexpr std::array<TSensorType, 3> kBoardSensorTypes = {
    {{11, 4.0, "WPG1"}, {16, 5.0, "WPG2"}, {51, 9.0, "WPG 20K"}}};

constexpr std::array<int, 34> kEnabledV4 = {
    684, 650, 651, 653, 654,  655,  660,  661,  665,  666,  680,  681,  682,  683,  720,  750,  751,
    800, 801, 803, 804, 2011, 2012, 2013, 2014, 2015, 2016, 2017, 2018, 2100, 2110, 2111, 2112, 710};

// The settings-file section of generation 4.
constexpr std::uint8_t kFirstVersionWithSection = 4;
// The order is the file layout, not a numeric sort: 702 comes last. Writing, checking and reading
// all loop over this array, so reordering it would make existing files unreadable.
constexpr std::array<int, 5> kSectionRecords = {700, 701, 705, 710, 702};
// One byte per 100 rpm from 0 to 6000, both ends included: 6000 / 100 + 1 = 61.
constexpr unsigned kRpmTableBytes = 61;
// Bytes after the records: six sensor bits, the rpm table, 715, 723, 725, 720, eight bank
// flags and the two bytes of 721.
constexpr int kSectionBytes = 6 + static_cast<int>(kRpmTableBytes) + 4 + 8 + 2;

// A bit of the file is 0 or 1 whatever byte holds it.
std::uint8_t Bit(std::uint8_t byte) {
    return byte != 0 ? 1 : 0;
}

// Multiplies two trims in which 128 is neutral: 140 and 120 give 16800 / 128 = 131 with the
// fraction dropped, and 128 leaves the other trim as it is. Large products are capped, since 255
// and 255 would give 508, which does not fit a byte.
std::uint8_t ResultantTrim(std::uint8_t shortTerm, std::uint8_t longTerm) {
    return static_cast<std::uint8_t>(std::min((static_cast<unsigned>(shortTerm) * longTerm) / 128U, 255U));
}

} // namespace

TKontrolerVark_v4::TKontrolerVark_v4() = default;

TKontrolerVark_v4::~TKontrolerVark_v4() {
    for (TAVirtualVarkParamHandler* trim : trimsWatched_) {
        // The trims are reached through raw pointers, so the parameters must still exist when this
        // logic is destroyed. Without the removal their event would keep a handler of a dead
        // object.
        trim->OnTransferRequested.Remove(this, &TKontrolerVark_v4::OnTrimSetByHand);
    }
    // The freeze-frame requests are this logic's own and may outlive it in a queue: none may
    // call back into it. The model's packets go before this logic does.
    ForgetFreezeFrameRequests();
}

void TKontrolerVark_v4::InstallCreator() {
    SetKontrolerVark_v4Creator([] { return std::unique_ptr<TAKontrolerVark_v2>(new TKontrolerVark_v4()); });
}

void TKontrolerVark_v4::AttachModel(TVark_v2* model, TInicjalizatorWersji* initialiser) {
    TKontrolerVark_v3::AttachModel(model, initialiser);
    // The cast gives null for a model of another generation. Then no sequencer is created, no
    // adapter handlers are added, and Process() stops after the parameter guards.
    modelV4_ = dynamic_cast<TVark_v4*>(model);
    obdSequencer_ = modelV4_ != nullptr ? std::make_unique<TOrganised1WireTransmission>(modelV4_) : nullptr;
    if (modelV4_ != nullptr) {
        modelV4_->GetSearchPacket()->OnSucceeded.Add(this, &TKontrolerVark_v4::OnAdapterAnswered);
        modelV4_->GetSearchPacket()->OnFailed.Add(this, &TKontrolerVark_v4::OnAdapterNotAnswered);
        obdSequencer_->OnFinished.Add(this, &TKontrolerVark_v4::FireObdCodesRead);
    }
    // Trims that the parameter set lacks are skipped, and the ones found are remembered so that
    // the destructor detaches exactly those.
    for (const int number : {653, 654, 660, 661}) {
        if (auto* trim = Param<TAVirtualVarkParamHandler>(number)) {
            trim->OnTransferRequested.Add(this, &TKontrolerVark_v4::OnTrimSetByHand);
            trimsWatched_.push_back(trim);
        }
    }
}

// The event does not say which trim was set, so both pairs are recomputed; the pair that did not
// change just gets the same result again.
void TKontrolerVark_v4::OnTrimSetByHand() {
    UpdateResultantCorrection(653, 654, 665);
    UpdateResultantCorrection(660, 661, 666);
}

void TKontrolerVark_v4::Process() {
    TKontrolerVark_v3::Process();
    if (GetModel() == nullptr) {
        return;
    }
    if (obdSequencer_) {
        obdSequencer_->Poll();
    }
    // Both guards react to changed parameters, so a cycle without any change can skip them.
    if (!ParamsHoldNoChange()) {
        // Entry 0 of the injection-time table always stays 0.
        TAVirtualVarkScalarParam* table = Scalar(Par_TabAdrMapyKorekcjiWtr);
        if (table != nullptr && table->IsChanged() && table->GetCount() > 0 && table->GetValueAt(0) != 0.0) {
            table->SetValueAt(0, 0.0);
        }
        // Adaptation cannot stay on in a controller that is not calibrated.
        TAVirtualVarkScalarParam* adaptation = Scalar(Par_Sterownik_StanAdaptacji_Wlaczony);
        TAVirtualVarkScalarParam* calibrated = Scalar(Par_Kalibracja_SterownikSkalibrowany);
        // Either side can break the rule: adaptation switched on while the controller is
        // uncalibrated, or calibration lost while adaptation is on. That is why a change of either
        // parameter triggers the test.
        if (adaptation != nullptr && calibrated != nullptr &&
            (adaptation->IsChanged() || calibrated->IsChanged()) && adaptation->GetValue() == 1.0 &&
            calibrated->GetValue() == 0.0) {
            adaptation->SetValue(0.0);
        }
    }
    if (modelV4_ == nullptr) {
        return;
    }
    // The application's own processing pauses during an update: the adapter's requests
    // still have to go out.
    if (updateRequest_) {
        modelV4_->GetMainQueue().Process();
    }
    ProcessAdapterSearch();
    // IsAtRest() waits for this flag, which is set here after the search has had its turn in the
    // step.
    sessionSettled_ = true;
    StepAdapterTransfer();
}

bool TKontrolerVark_v4::IsAtRest() {
    return TKontrolerVark_v3::IsAtRest() && sessionSettled_ && !searching_ && !identityPending_ &&
           !updateRequest_ && !transferRunning_ && !transferActive_ &&
           (!obdSequencer_ || !obdSequencer_->IsRunning());
}

// Works on the raw bytes, not on decoded values, because the neutral point of 128 holds for the
// bytes. If one of the three parameters is missing, nothing is written.
void TKontrolerVark_v4::UpdateResultantCorrection(int shortTerm, int longTerm, int resultant) const {
    auto* first = Param<TVirtualVarkHardParameter>(shortTerm);
    auto* second = Param<TVirtualVarkHardParameter>(longTerm);
    auto* target = Param<TVirtualVarkHardParameter>(resultant);
    if (first != nullptr && second != nullptr && target != nullptr) {
        target->SetByte(0, ResultantTrim(first->GetByte(0), second->GetByte(0)));
    }
}

void TKontrolerVark_v4::OnTransmissionFailed() {
    if (const TVirtualVarkTransmissionQueue_v2* queue =
            GetModel() != nullptr ? &GetModel()->GetMainQueue() : nullptr) {
        // The packet's type decides, so this relies on the failed packet still being the queue's
        // current one. With no current packet the cast gives null and the inherited handling runs.
        if (dynamic_cast<TVVAdapterOBDPacket*>(queue->GetCurrentPacket().get()) != nullptr) {
            ResetLinkWatchdog();
            return;
        }
    }
    TKontrolerVark_v3::OnTransmissionFailed();
}

void TKontrolerVark_v4::AdaptParameterSet() {
    TKontrolerVark_v3::AdaptParameterSet();
    if (GetModel() == nullptr) {
        return;
    }
    for (const int number : kEnabledV4) {
        Enable(number, true);
    }
    Enable(Par_Silnik_WskaznikObciazeniaSilnika, true);
    Enable(700, true);
    if (auto* threshold = Param<TVVPar_template1ByteParam>(700)) {
        threshold->SetLimits(0.0, 5.0);
    }
    Enable(702, true);
    if (auto* enleanment = Param<TVVPar_template1ByteParam>(702)) {
        enleanment->SetLimits(0.0, 50.0);
    }

    // The same parameter seen through two interfaces, one for its codes and one for its option
    // texts. Both are required before anything is edited, so that the two lists cannot drift
    // apart.
    auto* codes = Param<TVVPar_templateMultiBitParam>(Par_CzujnikPoziomuGazu_Rodzaj);
    auto* texts = Param<TVirtualVarkParamWithString>(Par_CzujnikPoziomuGazu_Rodzaj);
    if (codes == nullptr || texts == nullptr) {
        return;
    }
    const std::uint8_t variant = GetHardwareVariant();
    // The listed variants read the extra sensors whatever the board. Another variant, such as 5,
    // gets them only when the board version is not 0.
    const bool readsAll = variant == 1 || variant == 2 || variant == 3 || variant == 4 || variant == 6 ||
                          variant == 7 || ValueOf(Par_InfoOBootloader_WersjaPlytki) != 0.0;
    for (const TSensorType& type : kBoardSensorTypes) {
        if (readsAll) {
            codes->AddCode(static_cast<std::int8_t>(type.code), type.value);
            texts->AddLiteralOption(type.value, type.name);
        } else {
            codes->RemoveValue(type.value);
            texts->RemoveOption(type.value);
        }
    }
}

void TKontrolerVark_v4::ApplyLevelSensorLedThresholds() {
    TKontrolerVark_v3::ApplyLevelSensorLedThresholds();
    if (presetsSuspended_) {
        return;
    }
    const double type = std::trunc(DecodedValue(Par_CzujnikPoziomuGazu_Rodzaj));
    for (const TLedPreset& preset : kLedPresetsV4) {
        // Types outside 4 to 9 match no row and keep what the inherited presets left. Type 5, for
        // example, sets 150 to 153 to 0.6, 1.2, 1.8 and 2.4.
        if (std::find(preset.types.begin(), preset.types.end(), static_cast<int>(type)) ==
            preset.types.end()) {
            continue;
        }
        for (std::size_t i = 0; i < preset.thresholds.size(); ++i) {
            SetIfPresent(150 + static_cast<int>(i), preset.thresholds[i]);
        }
        return;
    }
}

void TKontrolerVark_v4::ApplyInjectorTypeDefaults() {
    TKontrolerVark_v3::ApplyInjectorTypeDefaults();
    const TAVirtualVarkScalarParam* injectorType = Scalar(Par_Wtrysk_RodzajWtr);
    // The timing is preset only while the type has a transfer requested, so a type that was merely
    // decoded does not overwrite timing values already tuned.
    if (presetsSuspended_ || injectorType == nullptr || !injectorType->IsTransferRequested() ||
        std::trunc(injectorType->GetValue()) != 14.0) {
        return;
    }
    SetIfPresent(111, 0.9);
    SetIfPresent(116, 4.5);
    SetIfPresent(119, 50.0);
    SetIfPresent(226, 2.0);
}

void TKontrolerVark_v4::ApplyFactoryDefaults() {
    TKontrolerVark_v3::ApplyFactoryDefaults();
    if (GetModel() == nullptr) {
        return;
    }
    // This guard and the next one act until the function returns, so both must stay named locals:
    // a discarded temporary would end its effect at once.
    const TModelOnlyScope modelOnly = ChangeModelOnly();
    // Keeps the sensor and injector presets from overwriting the defaults while they are being
    // written; both preset methods test this flag.
    const auto resume = SetForScope(presetsSuspended_, true);

    std::vector<double> injectionTime;
    // Gives 26 points, 0 to 25 ms in steps of 1, just as many as SetInjectionTimeAxis() demands.
    for (int ms = 0; ms <= 25; ++ms) {
        injectionTime.push_back(ms);
    }
    SetInjectionTimeAxis(injectionTime);
    std::vector<double> rpm;
    // Gives 13 points, since 6000 / 500 + 1 = 13; a coarser step would make SetRpmAxis() throw.
    for (int speed = 0; speed <= 6000; speed += 500) {
        rpm.push_back(speed);
    }
    SetRpmAxis(rpm);

    const std::pair<int, double> values[] = {
        {680, 0}, {681, 0},   {650, 0},    {651, 0},   {653, 0}, {654, 0},   {660, 0},   {661, 0},
        {655, 0}, {665, 0},   {666, 0},    {700, 0},   {701, 0}, {702, 0},   {710, 100}, {715, 0},
        {719, 0}, {740, 500}, {741, 6000}, {742, 500}, {745, 5}, {746, 100}, {747, 5},
    };
    for (const auto& [number, value] : values) {
        SetIfPresent(number, value);
    }
    for (const int bank : {750, 751}) {
        if (TAVirtualVarkScalarParam* cells = Scalar(bank)) {
            for (int i = 0; i < cells->GetCount(); ++i) {
                cells->SetValueAt(static_cast<unsigned>(i), 0.0);
            }
        }
    }
    for (const auto& [number, value] : {std::pair{800, 0.0},
                                        {801, 0.0},
                                        {803, 0.0},
                                        {804, 0.0},
                                        {723, 100.0},
                                        {Par_Sterownik_StanAdaptacji_Wlaczony, 0.0}}) {
        SetIfPresent(number, value);
    }
}

bool TKontrolerVark_v4::IsVariantSix() {
    return GetHardwareVariant() == 6;
}

bool TKontrolerVark_v4::IsAdaptationActive() {
    return ValueOf(Par_Sterownik_StanAdaptacji_Wlaczony) != 0.0;
}

bool TKontrolerVark_v4::HasAdaptation() {
    const auto* adaptation = Param<TAVirtualVarkParamHandler>(Par_Sterownik_StanAdaptacji_Wlaczony);
    return adaptation != nullptr && adaptation->IsChanged();
}

void TKontrolerVark_v4::SetInjectionTimeAxis(std::vector<double> axis) {
    // Ten entries per millisecond, so the 25 ms end point falls on entry 250.
    // GetInjectionTimeAxis() uses the inverse, 0.1 ms per entry.
    SetAxis(Par_TabAdrMapyKorekcjiWtr, std::move(axis), kInjectionTimePoints, 25.0, 10.0);
}

std::vector<double> TKontrolerVark_v4::GetInjectionTimeAxis() {
    return GetAxis(Par_TabAdrMapyKorekcjiWtr, kInjectionTimePoints, 0.1);
}

void TKontrolerVark_v4::SetRpmAxis(std::vector<double> axis) {
    SetAxis(Par_TabAdrMapyKorekcjiObr, std::move(axis), kRpmPoints, 6000.0, 0.01);
}

std::vector<double> TKontrolerVark_v4::GetRpmAxis() {
    return GetAxis(Par_TabAdrMapyKorekcjiObr, kRpmPoints, 100.0);
}

// Fills the table so that each entry holds the number of the axis segment it lies in. With rpm
// points 0, 500, 1000 and so on at 0.01 entries per rpm, entries 0 to 4 hold 0, entries 5 to 9
// hold 1, and entry 60 holds 12. Points are expected in ascending order; they are not sorted here,
// and points beyond the needed number are ignored.
void TKontrolerVark_v4::SetAxis(int table, std::vector<double> axis, std::size_t points, double upperEnd,
                                double entriesPerUnit) {
    if (axis.size() < points) {
        throw std::out_of_range("correction-map axis of " + std::to_string(axis.size()) + " points; " +
                                std::to_string(points) + " needed");
    }
    TAVirtualVarkScalarParam* entries = Scalar(table);
    if (entries == nullptr) {
        return;
    }
    axis[0] = 0.0;
    axis[points - 1] = upperEnd;
    std::size_t segment = 0;
    for (int i = 0; i < entries->GetCount(); ++i) {
        // Halves go to the even neighbour, as the controller's tools round.
        if (segment + 1 < points && std::nearbyint(axis[segment + 1] * entriesPerUnit) <= i) {
            ++segment;
        }
        entries->SetValueAt(static_cast<unsigned>(i), static_cast<double>(segment));
    }
}

// Reverses SetAxis(): an axis point lies at each entry whose segment number differs from the one
// before, and entry 0 always counts as a start. Changes at entries 0, 5, 10 and so on up to 60
// give back 0, 500, 1000 to 6000 rpm.
std::vector<double> TKontrolerVark_v4::GetAxis(int table, std::size_t points, double unitsPerEntry) const {
    const TAVirtualVarkScalarParam* entries = Scalar(table);
    std::vector<int> starts;
    if (entries != nullptr) {
        for (int i = 0; i < entries->GetCount(); ++i) {
            const double segment = std::trunc(entries->GetValueAt(static_cast<unsigned>(i)));
            if (i == 0 || segment != std::trunc(entries->GetValueAt(static_cast<unsigned>(i - 1)))) {
                starts.push_back(i);
            }
        }
    }
    // A missing or flat table yields too few starts. The lowest unused entries fill the gap, so an
    // all-zero rpm table reads as 0, 100, 200 up to 1200, and callers still get the full number of
    // distinct, ascending points.
    if (starts.size() < points) {
        for (int candidate = 0; starts.size() < points; ++candidate) {
            if (std::find(starts.begin(), starts.end(), candidate) == starts.end()) {
                starts.push_back(candidate);
            }
        }
        std::sort(starts.begin(), starts.end());
    }
    // A table with more changes than points is cut to its first ones.
    starts.resize(points);
    std::vector<double> axis;
    axis.reserve(points);
    for (const int start : starts) {
        axis.push_back(start * unitsPerEntry);
    }
    return axis;
}

void TKontrolerVark_v4::WriteSettingsBody(TSerializacjaDanych& out) {
    TKontrolerVark_v3::WriteSettingsBody(out);
    for (const int number : kSectionRecords) {
        HardParam(number).SaveToStream(out);
    }
    const TVirtualVarkHardParameter& sensor = HardParam(Par_CzujnikPoziomuGazu_Rodzaj);
    // Entries 0 and 1 of the code are not part of this section; ReadSettingsBody() leaves them
    // alone as well.
    for (unsigned entry = 2; entry < 8; ++entry) {
        out.WriteByte(sensor.GetBit(entry));
    }
    const TVirtualVarkHardParameter& rpmTable = HardParam(Par_TabAdrMapyKorekcjiObr);
    for (unsigned i = 0; i < kRpmTableBytes; ++i) {
        out.WriteByte(rpmTable.GetByte(i));
    }
    out.WriteByte(HardParam(715).GetBit(0));
    out.WriteByte(HardParam(723).GetByte(0));
    out.WriteByte(HardParam(725).GetBit(0));
    out.WriteByte(HardParam(Par_Sterownik_StanAdaptacji_Wlaczony).GetBit(0));
    for (int number = 2011; number <= 2018; ++number) {
        out.WriteByte(HardParam(number).GetBit(0));
    }
    out.WriteByte(HardParam(721).GetByte(0));
    out.WriteByte(HardParam(721).GetByte(1));
}

bool TKontrolerVark_v4::CheckSettingsBody(TSerializacjaDanych& in, std::uint8_t version) {
    if (!TKontrolerVark_v3::CheckSettingsBody(in, version)) {
        return false;
    }
    // Files older than version 4 end without this section, so the inherited verdict stands and
    // nothing more may be read.
    if (version < kFirstVersionWithSection) {
        return true;
    }
    for (const int number : kSectionRecords) {
        if (!ReadBody(in, number, false)) {
            return false;
        }
    }
    // Raises the stream's read error when the file ends inside the section.
    std::array<std::uint8_t, kSectionBytes> rest{};
    // Takes the 81 bytes after the records (6 + 61 + 4 + 8 + 2) in one go; their values are not
    // examined, only their presence. A field added to the section must be added to kSectionBytes
    // too.
    in.ReadBuffer(rest.data(), kSectionBytes);
    return true;
}

void TKontrolerVark_v4::ReadSettingsBody(TSerializacjaDanych& in, std::uint8_t version,
                                         const THardwareIdentityRecord& record) {
    TKontrolerVark_v3::ReadSettingsBody(in, version, record);
    if (version < kFirstVersionWithSection) {
        return;
    }
    // The results are dropped because rejecting a record that does not fit is the job of
    // CheckSettingsBody().
    for (const int number : kSectionRecords) {
        (void)ReadBody(in, number, true);
    }
    TVirtualVarkHardParameter& sensor = HardParam(Par_CzujnikPoziomuGazu_Rodzaj);
    for (unsigned entry = 2; entry < 8; ++entry) {
        sensor.SetBit(entry, Bit(in.ReadByte()));
    }
    TVirtualVarkHardParameter& rpmTable = HardParam(Par_TabAdrMapyKorekcjiObr);
    for (unsigned i = 0; i < kRpmTableBytes; ++i) {
        // Table bytes are taken over as stored, without passing through SetAxis().
        rpmTable.SetByte(i, in.ReadByte());
    }
    HardParam(715).SetBit(0, Bit(in.ReadByte()));
    HardParam(723).SetByte(0, in.ReadByte());
    HardParam(725).SetBit(0, Bit(in.ReadByte()));
    HardParam(Par_Sterownik_StanAdaptacji_Wlaczony).SetBit(0, Bit(in.ReadByte()));
    for (int number = 2011; number <= 2018; ++number) {
        HardParam(number).SetBit(0, Bit(in.ReadByte()));
    }
    HardParam(721).SetByte(0, in.ReadByte());
    HardParam(721).SetByte(1, in.ReadByte());
}
