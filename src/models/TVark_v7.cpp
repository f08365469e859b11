/*
 * Builds the generation-7 model over the generation-6 one and turns controller answers into
 * parameter values. The constructor works from tables: it creates the requests, builds the
 * parameters that refer to them, then fills the requests with layouts and answer handlers, and
 * that order has to stay. Settings images pass through the inherited decoding and then a table of
 * this generation, while a live block is decoded here alone, first by table, then the map chunk,
 * then the OBD values. Answers to single reads reach the On...Answer handlers, which check the
 * length through TakeAnswer and copy through StoreBytes. A factory restore and its answer work
 * together through the flag clearMapsOnRestore_.
 */
#include "TVark_v7.h"

#include "AnswerDecoderV2.h"
#include "Exception.h"
#include "ParamBuilderV2.h"
#include "ParamNumbers.h"
#include "ParamTableV2.h"
#include "ParamTableV7.h"
#include "RequestLayoutsV2.h"
#include "TAVirtualVarkScalarParam.h"
#include "TScopeGuard.h"
#include "TVVPar_template1ByteFunkcjaOdwroconaParam.h"
#include "TVVPar_template1OffsetByteWithDisable.h"
#include "TVVPar_template3DMap.h"
#include "TVVPar_templateMultiBitWithOffsetParam.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVirtVarkParamBucket.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkTransmissionQueue_v2.h"

#include <algorithm>
#include <utility>

namespace {

TKontrolerVark_v2Creator& CreatorSlot() {
    static TKontrolerVark_v2Creator creator;
    return creator;
}

constexpr std::uint32_t kPriority = 10;

// Live block: the OBD section of generation 7.
constexpr int kObdActiveParam = 680;
constexpr std::size_t kObdCodesByte = 68;
constexpr int kReverseObdCorrection = 1336;

// A correction relative to 128, held to the raw byte: a product past its range saturates
// rather than wrapping round to a correction of the opposite sign.
std::uint8_t Saturated(unsigned raw) {
    return static_cast<std::uint8_t>(std::min(raw, 255U));
}

// Both trims are raw bytes in which 128 means no correction, so a trim of 128 leaves the other one
// unchanged. Trims of 140 and 134 give 140 * 134 / 128 = 146. Reversed, the short-term trim is
// mirrored about 128 first: 134 * (256 - 140) / 128 = 121. Two trims of 200 would give 312 and are
// held at 255.
std::uint8_t ResultantCorrection(std::uint8_t shortTerm, std::uint8_t longTerm, bool reverse) {
    if (reverse) {
        return Saturated(static_cast<unsigned>(longTerm) * (256U - shortTerm) / 128U);
    }
    return Saturated(static_cast<unsigned>(shortTerm) * longTerm / 128U);
}

} // namespace

void SetKontrolerVark_v7Creator(TKontrolerVark_v2Creator creator) {
    CreatorSlot() = std::move(creator);
}

const TKontrolerVark_v2Creator& GetKontrolerVark_v7Creator() {
    return CreatorSlot();
}

TVark_v7::TVark_v7(std::shared_ptr<TVirtualVarkCommPort> port, const std::string& languageFile)
    : TBase(std::move(port), languageFile) {
    ExtendInheritedParams(kModelVersionV7, ParamAdditionsV7());
    // The packets must exist before the parameters, which take them in their constructors; the
    // layouts are applied only in FillRequestsV7, when the parameters they name are registered.
    CreateRequestsV7();
    BuildParamsV7();
    SetSettingsImageLength(kSettingsImageLengthV7);
    LengthenLiveAnswers();
    ExtendAllSettingsWrite();
    RebuildAdaptationFlagsWrite();
    FillRequestsV7();
    BuildDecodersV7();
    // Subscribed before the logic exists: the clears go ahead of the map reads that the logic
    // queues on the same answer.
    GetFactorySettingsPacket()->OnSucceeded.Add(this, &TVark_v7::OnFactorySettingsRestored);
}

TVark_v7::~TVark_v7() {
    // The logic watches this generation's own requests and parameters.
    ReleaseControllerLogic();
    GetFactorySettingsPacket()->OnSucceeded.Remove(this, &TVark_v7::OnFactorySettingsRestored);
}

// Slots are pushed in the order of RequestsV7(), and FillRequestsV7 relies on it: slot i belongs
// to table row i. Each slot also keeps the expected answer length, against which TakeAnswer
// checks.
void TVark_v7::CreateRequestsV7() {
    for (const TRequestV7& spec : RequestsV7()) {
        auto packet =
            std::make_shared<TVVTransmissionCombinedPacket_v2>(&GetMainQueue(), kPriority, spec.paramCheck);
        requestsV7_.push_back(
            {spec.id, std::move(packet), static_cast<std::size_t>(spec.answerPayloadLength)});
    }
}

void TVark_v7::BuildParamsV7() {
    for (const int number : ParamsDisabledV7()) {
        GetRegistry().DisableParam(GetParamObject(number), static_cast<std::uint32_t>(number));
    }
    TParamBuildContextV2 context;
    context.translator = &GetTranslator();
    // Looks for a request from the newest generation to the oldest, so a request of this
    // generation hides an inherited one with the same id. The generation-4 write requests are
    // known by command alone, hence they are tried only when no sub-command is given.
    context.requestFor =
        [this](const TOwnRequestV2& request) -> std::shared_ptr<TVVTransmissionCombinedPacket> {
        if (auto own = GetRequestV7(request)) {
            return own;
        }
        if (!request.sub) {
            if (auto v4 = GetWriteRequestV4(request.command)) {
                return v4;
            }
        }
        return GetRequest(request);
    };
    for (const TParamRowV7& spec : ParamTableV7()) {
        const TParamRowV2& row = spec.row;
        const TConstructionV2& c = row.construction;
        // Gives null for a row without a request of its own. It is called just by the kinds whose
        // constructor takes a request.
        const auto packet = [&] { return row.ownRequest ? context.requestFor(*row.ownRequest) : nullptr; };
        std::shared_ptr<TVirtualVarkInternalParam> object;
        switch (spec.kind) {
        case TParamKindV7::Table:
            object = CreateParamV2(row, context);
            break;
        case TParamKindV7::Map3D: {
            const TMap3DSettingsV7& s = kMap3DV7;
            auto map = std::make_shared<TVVPar_template3DMap>(s.chunkSize, s.columns, s.rows, row.name);
            (row.number == Par_Mapa_Benz3D ? petrolMap_ : gasMap_) = map;
            object = map;
            break;
        }
        case TParamKindV7::OffsetByteWithDisable:
            // The value() calls make a table row that lacks a needed number throw
            // std::bad_optional_access here, rather than build a parameter with a wrong scale.
            object = std::make_shared<TVVPar_template1OffsetByteWithDisable>(
                packet(), c.min.value(), c.max.value(), c.resolution.value(), c.offset.value());
            break;
        case TParamKindV7::MultiBitWithOffset:
            object = std::make_shared<TVVPar_templateMultiBitWithOffsetParam>(
                packet(), c.count.value(), c.offset.value(), c.resolution.value(), c.min.value(),
                c.max.value());
            break;
        case TParamKindV7::InverseFunction:
            object = std::make_shared<TVVPar_template1ByteFunkcjaOdwroconaParam>(
                packet(), c.min.value(), c.max.value(), c.resolution.value(), c.offset.value());
            break;
        }
        // The registry gets a plain pointer; ownership goes to AddOwnedParam at the end of the
        // loop. Moving the shared pointer does not move the object, so the registered address
        // stays valid.
        GetRegistry().RegisterParam(object.get(), static_cast<std::uint32_t>(row.number), row.name);
        ApplySetupV2(row, *object, GetRegistry());
        if (spec.disableCode) {
            // The reference cast throws std::bad_cast when the table gives a disable code to a row
            // of another kind. The precision below is guarded in the same way.
            dynamic_cast<TVVPar_template1OffsetByteWithDisable&>(*object).SetDisableCode(*spec.disableCode);
        }
        if (spec.precision) {
            dynamic_cast<TVVPar_template1ByteFunkcjaOdwroconaParam&>(*object).SetPrecision(*spec.precision);
        }
        if (spec.kind == TParamKindV7::Map3D) {
            const TMap3DSettingsV7& s = kMap3DV7;
            TVVPar_template3DMap& map = dynamic_cast<TVVPar_template3DMap&>(*object);
            map.SetCellOffset(s.offset);
            map.SetCellResolution(s.resolution);
            map.SetXStart(s.columnStart);
            map.SetXStep(s.columnStep);
            map.SetYStart(s.rowStart);
            map.SetYStep(s.rowStep);
            map.SetCellLimits(s.lower, s.upper);
        }
        AddOwnedParam(row.number, std::move(object));
    }
}

// The live block is asked for by two packets, and both must expect the longer answer, since
// DecodeLiveData drops a block shorter than kLiveBlockLengthV7.
void TVark_v7::LengthenLiveAnswers() {
    GetLiveDataPacket()->SetAnswerPayloadLength(static_cast<std::int32_t>(kLiveBlockLengthV7));
    GetQueuedLiveDataPacket()->SetAnswerPayloadLength(static_cast<std::int32_t>(kLiveBlockLengthV7));
}

void TVark_v7::ExtendAllSettingsWrite() {
    TVVTransmissionCombinedPacket_v2& packet = *GetAllSettingsWritePacket();
    // The request was already finished by an older generation. Its last entry comes off, the added
    // items take that place, and FinishRequest ends the request again.
    packet.RemoveLastEntry();
    ApplyRequestLayoutV2(*this, packet, AllSettingsAdditionV7());
    packet.FinishRequest();
}

// Command 77 gets a new layout instead of an addition, so its entries are cleared and the start
// byte and command are put back before the layout. A missing request throws and so ends the
// construction of the model.
void TVark_v7::RebuildAdaptationFlagsWrite() {
    const std::shared_ptr<TVVTransmissionCombinedPacket_v2> packet = GetWriteRequestV4(77);
    if (!packet) {
        throw Exception("Error! TVark_v7: no adaptation-flags request");
    }
    packet->ClearEntries();
    packet->AddConstByte(GetStartByte());
    packet->AddConstByte(77);
    ApplyRequestLayoutV2(*this, *packet, AdaptationFlagsLayoutV7());
    packet->FinishRequest();
}

void TVark_v7::FillRequestsV7() {
    const std::vector<TRequestV7>& specs = RequestsV7();
    using H = TAnswerHandlerV7;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const TRequestV7& spec = specs[i];
        // Same index in the table and in requestsV7_, as CreateRequestsV7 pushed them.
        TVVTransmissionCombinedPacket_v2& packet = *requestsV7_[i].packet;
        switch (spec.handler) {
        case H::None:
            break;
        case H::OnPetrolMap3DAnswer:
            packet.OnSucceeded.Add(this, &TVark_v7::OnPetrolMap3DAnswer);
            break;
        case H::OnGasMap3DAnswer:
            packet.OnSucceeded.Add(this, &TVark_v7::OnGasMap3DAnswer);
            break;
        case H::OnRpmCorrectionMapAnswer:
            packet.OnSucceeded.Add(this, &TVark_v7::OnRpmCorrectionMapAnswer);
            break;
        case H::OnAdaptationLockMapAnswer:
            packet.OnSucceeded.Add(this, &TVark_v7::OnAdaptationLockMapAnswer);
            break;
        case H::OnAdaptationMapLimitsAnswer:
            packet.OnSucceeded.Add(this, &TVark_v7::OnAdaptationMapLimitsAnswer);
            break;
        case H::OnEmergencyStartCountAnswer:
            packet.OnSucceeded.Add(this, &TVark_v7::OnEmergencyStartCountAnswer);
            break;
        case H::OnLedThresholdsAnswer:
            packet.OnSucceeded.Add(this, &TVark_v7::OnLedThresholdsAnswer);
            break;
        }
        // A length of 0 in the table leaves the packet's own setting alone. The slot still holds
        // 0, so TakeAnswer would accept an answer of any size for such a request.
        if (spec.answerPayloadLength != 0) {
            packet.SetAnswerPayloadLength(spec.answerPayloadLength);
        }
        packet.AddConstByte(GetStartByte());
        packet.AddConstByte(spec.id.command);
        ApplyRequestLayoutV2(*this, packet, spec.layout);
        packet.FinishRequest();
    }
}

void TVark_v7::BuildDecodersV7() {
    settingsDecoderV7_ = MakeDecoder(TAnswerV2::Settings, ParamRowsV7(), kSettingsImageLengthV7);
    // The live block is decoded here whole: the generation-2 layout up to byte 55, the
    // inherited values at their generation-7 places, and what generation 7 adds.
    std::vector<TParamRowV2> live;
    for (const TParamRowV2& row : ParamTableV2()) {
        // Only the number and the wanted read places are copied. A generation-2 row may read from
        // several answers; its places outside the live block or past the last kept byte are left
        // out, and a row with no place left is dropped. Keeping the later bytes would decode them
        // by the old layout, though generation 7 uses them otherwise.
        TParamRowV2 kept;
        kept.number = row.number;
        std::copy_if(row.readFrom.begin(), row.readFrom.end(), std::back_inserter(kept.readFrom),
                     [](const TReadFromV2& from) {
                         return from.answer == TAnswerV2::Live && from.answerByte <= kLastKeptLiveByteV7;
                     });
        if (!kept.readFrom.empty()) {
            live.push_back(std::move(kept));
        }
    }
    const std::vector<TParamRowV2>& inherited = InheritedLiveRowsV7();
    live.insert(live.end(), inherited.begin(), inherited.end());
    const std::vector<TParamRowV2> added = ParamRowsV7();
    live.insert(live.end(), added.begin(), added.end());
    liveDecoderV7_ = MakeDecoder(TAnswerV2::Live, live, kLiveBlockLengthV7);
}

// Command and sub-command must both match, so {90, 1} and {90, 2} are different requests.
std::shared_ptr<TVVTransmissionCombinedPacket_v2> TVark_v7::GetRequestV7(const TOwnRequestV2& id) const {
    for (const TRequestSlotV7& slot : requestsV7_) {
        if (slot.id == id) {
            return slot.packet;
        }
    }
    return nullptr;
}

// When no generation-7 creator is set, the base call makes the same test with the creator of
// generation 6, so the model may end up with older logic. The cast then gives null, and logicV7_
// has to be tested before use.
void TVark_v7::Initialize(TInicjalizatorWersji* initialiser) {
    if (GetControllerLogic() == nullptr) {
        if (const TKontrolerVark_v2Creator& create = GetKontrolerVark_v7Creator()) {
            AdoptControllerLogic(create());
        }
    }
    TBase::Initialize(initialiser);
    logicV7_ = dynamic_cast<TAKontrolerVark_v7*>(GetControllerLogic());
}

bool TVark_v7::RestoreFactorySettings() {
    TAKontrolerVark_v2* logic = GetControllerLogic();
    // The maps are cleared only after the controller restored its settings: a restore that
    // fails leaves them as they were. Without a link nothing is cleared either: clears queued
    // now would wait and go out unasked once a link comes up.
    clearMapsOnRestore_ = IsConnected() && !(logic != nullptr && logic->IsUpdateOnlyMode());
    // The flag holds only while the call below runs. The guard resets it on return and on an
    // exception, so an answer to some later request cannot clear the maps.
    const TScopeGuard restoreEnded([this] { clearMapsOnRestore_ = false; });
    // Names generation 2 directly, so an override in a generation between is passed over.
    return TVark_v2::RestoreFactorySettings();
}

void TVark_v7::OnFactorySettingsRestored() {
    const auto& packet = GetFactorySettingsPacket();
    // The packet's length is signed; max keeps a negative one from turning into a huge size_t.
    const auto expected = static_cast<std::size_t>(std::max(0, packet->GetAnswerPayloadLength()));
    // The exchange stands first and takes the flag down whatever the length says, so one restore
    // queues the clears at most once. The length must match exactly here, unlike in TakeAnswer,
    // which accepts longer answers.
    if (!std::exchange(clearMapsOnRestore_, false) || packet->GetAnswerPayload().size() != expected) {
        return;
    }
    GetRequest(TOwnRequestV2{0x2A, 0x01})->Enqueue();
    GetRequest(TOwnRequestV2{0x2A, 0x02})->Enqueue();
}

bool TVark_v7::DecodeSettingsImage(const TBytes& payload) {
    if (payload.size() < kSettingsImageLengthV7) {
        return false;
    }
    (void)TBase::DecodeSettingsImage(payload);
    // The length was tested above, before anything was stored, and the result is that of this
    // generation's table alone.
    return settingsDecoderV7_->Store(payload);
}

// The inherited live decoding is not called, because liveDecoderV7_ already contains the rows kept
// from it. The table runs first: DecodeObdLiveValuesV7 reads the activity flag 680 from the
// parameter, not from the payload, and would otherwise act on the flag of the block before.
void TVark_v7::DecodeLiveData(const TBytes& payload) {
    if (payload.size() < kLiveBlockLengthV7) {
        return;
    }
    (void)liveDecoderV7_->Store(payload);
    DecodeMapChunk(payload);
    DecodeObdLiveValuesV7(payload);
}

void TVark_v7::NarrowLiveDecoding(const std::vector<int>& numbers) {
    // The caller's list is const, hence the copy. Without 680 in it the flag would keep an old
    // value and the OBD values would be judged by that.
    std::vector<int> kept = numbers;
    kept.push_back(kObdActiveParam);
    TBase::NarrowLiveDecoding(kept);
}

// Needs a block of full length, which DecodeLiveData has checked; the bytes are read here without
// a further test.
void TVark_v7::DecodeMapChunk(const TBytes& payload) {
    const std::uint8_t header = payload[kChunkHeaderByte];
    // The low six bits are the chunk index, the top two are status. A header of 0x85 gives index 5
    // for both maps and, the index being odd, status B set for gas and clear for petrol.
    const auto index = static_cast<std::uint8_t>(header & 0x3FU);
    gasMap_->SetChunkIndex(index);
    petrolMap_->SetChunkIndex(index);
    DecodeChunkStatus(header);
    for (unsigned p = 0; p < 4; ++p) {
        petrolMap_->SetChunkByte(p, payload[kPetrolChunkFirstByte + p]);
    }
    for (unsigned p = 0; p < 4; ++p) {
        gasMap_->SetChunkByte(p, payload[kGasChunkFirstByte + p]);
    }
    // Marks: position p of the petrol map in bit 2p, of the gas map in bit 2p + 1.
    const std::uint8_t marks = payload[kChunkMarksByte];
    for (int p = 3; p >= 0; --p) {
        const auto position = static_cast<unsigned>(p);
        // For position 3 the gas mark is 0x80 and the petrol mark 0x40; for position 0 they are
        // 0x02 and 0x01.
        gasMap_->SetChunkMark(position, marks, static_cast<std::uint8_t>(1U << (2 * position + 1)));
        petrolMap_->SetChunkMark(position, marks, static_cast<std::uint8_t>(1U << (2 * position)));
    }
}

void TVark_v7::DecodeChunkStatus(std::uint8_t header) {
    // The lowest bit of the index also says which status flag the two top bits carry.
    if ((header & 0x01U) == 0) {
        gasMap_->SetStatusA(header, 0x80);
        petrolMap_->SetStatusA(header, 0x40);
    } else {
        gasMap_->SetStatusB(header, 0x80);
        petrolMap_->SetStatusB(header, 0x40);
    }
}

void TVark_v7::DecodeObdLiveValuesV7(const TBytes& payload) {
    // When the store reports false, the resultant corrections keep their last values instead of
    // being worked out from trims that do not count.
    if (!StoreObdLiveValues(payload, kObdCodesByte, RequiredParam(kObdActiveParam).GetBit(0) == 1)) {
        return;
    }
    UpdateResultantCorrections();
}

void TVark_v7::UpdateResultantCorrections() {
    const auto* reverseParam = dynamic_cast<TAVirtualVarkScalarParam*>(GetParamObject(kReverseObdCorrection));
    // A missing parameter 1336 counts as not reversed.
    const bool reverse = reverseParam != nullptr && reverseParam->GetValue() == 1.0;
    // From the trims now held: a trim locked by a write of the user's keeps its own value.
    const auto held = [this](int number) { return RequiredParam(number).GetByte(0); };
    RequiredParam(665).SetByte(0, ResultantCorrection(held(653), held(654), reverse));
    RequiredParam(666).SetByte(0, ResultantCorrection(held(660), held(661), reverse));
}

// The payload is overwritten even when the result is false, so callers may use it only after a
// true result. An unknown id gives false and leaves it as it was.
bool TVark_v7::TakeAnswer(const TOwnRequestV2& id, TBytes& payload) const {
    for (const TRequestSlotV7& slot : requestsV7_) {
        if (slot.id == id) {
            payload = slot.packet->GetAnswerPayload();
            return payload.size() >= slot.answerPayloadLength;
        }
    }
    return false;
}

// Copies as many bytes as the parameter and the payload both allow, and leaves the parameter's
// other bytes unchanged. With first 12 and count 12, payload bytes 12 to 23 go to parameter bytes
// 0 to 11.
void TVark_v7::StoreBytes(int number, const TBytes& payload, std::size_t first, std::size_t count) {
    TVirtualVarkHardParameter& parameter = RequiredParam(number);
    // Never past the parameter's bytes, whatever length an answer claims.
    const std::size_t n = std::min<std::size_t>(count, parameter.GetByteCount());
    for (std::size_t i = 0; i < n && first + i < payload.size(); ++i) {
        parameter.SetByte(static_cast<unsigned>(i), payload[first + i]);
    }
}

void TVark_v7::OnGasMap3DAnswer() {
    TBytes payload;
    if (TakeAnswer({90, 2}, payload)) {
        StoreBytes(Par_Mapa_Gaz3D, payload, 0, payload.size());
    }
}

void TVark_v7::OnPetrolMap3DAnswer() {
    TBytes payload;
    if (TakeAnswer({90, 1}, payload)) {
        StoreBytes(Par_Mapa_Benz3D, payload, 0, payload.size());
    }
}

void TVark_v7::OnRpmCorrectionMapAnswer() {
    TBytes payload;
    if (TakeAnswer({93, std::nullopt}, payload)) {
        StoreBytes(Par_MapaKorekcjiOdObrotow, payload, 0, payload.size());
    }
}

void TVark_v7::OnAdaptationLockMapAnswer() {
    TBytes payload;
    if (TakeAnswer({94, std::nullopt}, payload)) {
        StoreBytes(Par_Mapa_BlokadyAutoAdaptacji, payload, 0, payload.size());
    }
}

void TVark_v7::OnAdaptationMapLimitsAnswer() {
    TBytes payload;
    if (TakeAnswer({105, 0}, payload)) {
        // One answer fills three parameters: bytes 0 to 11, 12 to 23, and the single byte 24.
        StoreBytes(1360, payload, 0, 12);
        StoreBytes(1361, payload, 12, 12);
        StoreBytes(1362, payload, 24, 1);
    }
}

void TVark_v7::OnEmergencyStartCountAnswer() {
    TBytes payload;
    if (TakeAnswer({107, 0}, payload)) {
        StoreBytes(Par_Sterownik_NofStartsInAwaria, payload, 0, 1);
    }
}

void TVark_v7::OnLedThresholdsAnswer() {
    TBytes payload;
    if (!TakeAnswer({110, 0}, payload)) {
        return;
    }
    // Bytes 0 to 3 are the thresholds 150 to 153. Byte 4 follows them, so the table must ask for
    // at least five bytes for command 110.
    for (int i = 0; i < 4; ++i) {
        StoreBytes(150 + i, payload, static_cast<std::size_t>(i), 1);
    }
    // Byte 4 is a set of eight flags: bit n goes to entry n, so 0x81 marks entries 0 and 7.
    TVirtualVarkHardParameter& sensorType = RequiredParam(Par_CzujnikPoziomuGazu_Rodzaj);
    for (int entry = 7; entry >= 0; --entry) {
        sensorType.SetBitFromByte(static_cast<unsigned>(entry), payload[4],
                                  static_cast<std::uint8_t>(1U << entry));
    }
}
