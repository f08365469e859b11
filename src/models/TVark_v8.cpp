/*
 * Builds the generation-8 model over the generation-7 one by adding requests and parameters and by
 * changing several inherited ones. As in generation 7, requests are created first, parameters are
 * built on them, and layouts are filled in last. The settings write and the settings decoding both
 * start from generation 6 and leave generation 7's part out, so the two have to be changed
 * together. Live blocks go through the whole generation-7 decoding, which calls back into
 * DecodeChunkStatus here, and then through a table of this generation. Answers to single reads are
 * checked by TakeAnswerV8 against a length that SetAnswerLengthV8 can change later.
 */
#include "TVark_v8.h"

#include "AnswerDecoderV2.h"
#include "Exception.h"
#include "ParamBuilderV2.h"
#include "ParamNumbers.h"
#include "ParamTableV6.h"
#include "ParamTableV7.h"
#include "ParamTableV8.h"
#include "RequestItemsV2.h"
#include "RequestLayoutsV2.h"
#include "TVVPar_template1ByteCustomStringParam.h"
#include "TVVPar_template1ByteZnakWithDisable.h"
#include "TVVPar_template1OffsetByteWithDisable.h"
#include "TVVPar_template3DMap.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVirtVarkLangTranslator.h"
#include "TVirtVarkParamBucket.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkScalarParam.h"
#include "TVirtualVarkTransmissionQueue_v2.h"

#include <utility>

namespace {

// Separate from the slots of the older generations, although the function has the same name: the
// unnamed namespace keeps it to this source file.
TKontrolerVark_v2Creator& CreatorSlot() {
    static TKontrolerVark_v2Creator creator;
    return creator;
}

constexpr std::uint32_t kPriority = 10;

// Bits of the option flags: the settings image's last byte and the answer of command 122.
struct TOptionFlag {
    int number;
    std::uint8_t mask;
};
constexpr TOptionFlag kOptionFlags[] = {{825, 0x01}, {1400, 0x02}, {2120, 0x04}, {831, 0x08}, {2205, 0x10}};

} // namespace

void SetKontrolerVark_v8Creator(TKontrolerVark_v2Creator creator) {
    CreatorSlot() = std::move(creator);
}

const TKontrolerVark_v2Creator& GetKontrolerVark_v8Creator() {
    return CreatorSlot();
}

TVark_v8::TVark_v8(std::shared_ptr<TVirtualVarkCommPort> port, const std::string& languageFile)
    : TBase(std::move(port), languageFile) {
    ExtendInheritedParams(kModelVersionV8, {});
    CreateRequestsV8();
    BuildParamsV8();
    ChangeInjectorTypes();
    // Comes after BuildParamsV8, because the changed layouts name parameters by number and may
    // name those of this generation.
    ChangeInheritedRequests();
    FillRequestsV8();
    settingsDecoderV8_ = MakeDecoder(TAnswerV2::Settings, SettingsImageRowsV8(), kSettingsImageLengthV8);
    liveDecoderV8_ = MakeDecoder(TAnswerV2::Live, ParamRowsV8(), kLiveBlockLengthV7);
}

// This body runs before requestsV8_ is destroyed. The release in the generation-7 destructor would
// come after that, too late for logic that still refers to these requests.
TVark_v8::~TVark_v8() {
    // The logic watches this generation's own requests and parameters.
    ReleaseControllerLogic();
}

// Keeps the order of RequestsV8(), since FillRequestsV8 pairs table row and slot by index. Only
// the command is stored as key: sub-commands play no part in finding a request of this generation.
void TVark_v8::CreateRequestsV8() {
    for (const TRequestV8& spec : RequestsV8()) {
        auto packet =
            std::make_shared<TVVTransmissionCombinedPacket_v2>(&GetMainQueue(), kPriority, spec.paramCheck);
        requestsV8_.push_back(
            {spec.id.command, std::move(packet), static_cast<std::size_t>(spec.answerPayloadLength)});
    }
}

void TVark_v8::BuildParamsV8() {
    TParamBuildContextV2 context;
    context.translator = &GetTranslator();
    context.requestFor =
        [this](const TOwnRequestV2& request) -> std::shared_ptr<TVVTransmissionCombinedPacket> {
        // A request with a sub-command goes straight to the inherited lookup, as GetRequestV8
        // knows commands alone and could return the wrong packet for it.
        if (!request.sub) {
            if (auto own = GetRequestV8(request.command)) {
                return own;
            }
        }
        return GetRequest(request);
    };
    for (const TParamRowV8& spec : ParamTableV8()) {
        const TParamRowV2& row = spec.row;
        const TConstructionV2& c = row.construction;
        const auto packet = [&] { return row.ownRequest ? context.requestFor(*row.ownRequest) : nullptr; };
        std::shared_ptr<TVirtualVarkInternalParam> object;
        switch (spec.kind) {
        case TParamKindV8::Table:
            object = CreateParamV2(row, context);
            break;
        case TParamKindV8::OffsetByteWithDisable:
            object = std::make_shared<TVVPar_template1OffsetByteWithDisable>(
                packet(), c.min.value(), c.max.value(), c.resolution.value(), c.offset.value());
            break;
        case TParamKindV8::SignedByteWithDisable:
            object = std::make_shared<TVVPar_template1ByteZnakWithDisable>(
                packet(), c.min.value(), c.max.value(), c.resolution.value());
            break;
        }
        GetRegistry().RegisterParam(object.get(), static_cast<std::uint32_t>(row.number), row.name);
        ApplySetupV2(row, *object, GetRegistry());
        if (spec.disableCode) {
            // Two kinds can carry a disable code. The pointer cast tries the first; the reference
            // cast then throws std::bad_cast if the row is of neither kind, so a wrong table is
            // noticed during construction.
            if (auto* offset = dynamic_cast<TVVPar_template1OffsetByteWithDisable*>(object.get())) {
                offset->SetDisableCode(*spec.disableCode);
            } else {
                dynamic_cast<TVVPar_template1ByteZnakWithDisable&>(*object).SetDisableCode(*spec.disableCode);
            }
        }
        // Ownership is handed over last; the registry keeps using the same address.
        AddOwnedParam(row.number, std::move(object));
    }
}

void TVark_v8::ChangeInjectorTypes() {
    auto* injector =
        dynamic_cast<TVVPar_template1ByteCustomStringParam*>(GetParamObject(Par_Wtrysk_RodzajWtr));
    if (injector == nullptr) {
        throw Exception("Error! TVark_v8: no injector type to change");
    }
    // A withdrawn type loses both its permitted value and its text, which are held separately. The
    // additions follow afterwards, so a type added there is not removed again by this loop.
    for (const double value : WithdrawnInjectorTypesV8()) {
        injector->RemoveValue(value);
        injector->RemoveOption(value);
    }
    // Only the text changes; the stored value for this type remains 3.
    injector->SetOptionText(3.0, "ILX KOVEN 7 (3 Ohm)");
    ApplyAdditionV2(InjectorAdditionV8(), *injector);
}

void TVark_v8::ChangeInheritedRequests() {
    // The calibration end carries the manifold pressure as its last data byte.
    const std::shared_ptr<TVVTransmissionCombinedPacket_v2> calibrationEnd =
        GetRequest(TOwnRequestV2{0x02, std::nullopt});
    if (!calibrationEnd) {
        throw Exception("Error! TVark_v8: no calibration-end request");
    }
    // The inherited request is already finished, so its last entry is taken off before the
    // pressure is added, and FinishRequest ends it anew.
    calibrationEnd->RemoveLastEntry();
    ApplyRequestLayoutV2(*this, *calibrationEnd,
                         std::vector<TRequestItemV2>{v2request::P(Par_Kalibracja_CisnienieWKolektorze)});
    calibrationEnd->FinishRequest();

    // From generation 8 on the settings read asks with sub-command 1.
    TVVTransmissionCombinedPacket_v2& settingsRead = *GetSettingsReadPacket();
    // Rebuilt from nothing, start byte and command included, because the sub-command has to follow
    // the command directly.
    settingsRead.ClearEntries();
    settingsRead.AddConstByte(GetStartByte());
    settingsRead.AddConstByte(0x0C);
    settingsRead.AddConstByte(0x01);
    settingsRead.FinishRequest();

    SetSettingsImageLength(kSettingsImageLengthV8);
    // Starts from the generation-6 layout, not the one that generation 7 extended, and adds this
    // generation's items behind it. DecodeSettingsImage passes over generation 7 in the same way;
    // if one of them changed alone, values would be written to other places than they are read
    // from.
    std::vector<TRequestItemV2> layout = AllSettingsLayoutV6();
    const std::vector<TRequestItemV2> added = AllSettingsAdditionV8();
    layout.insert(layout.end(), added.begin(), added.end());
    RebuildAllSettingsWrite(layout);
}

void TVark_v8::FillRequestsV8() {
    const std::vector<TRequestV8>& specs = RequestsV8();
    using H = TAnswerHandlerV8;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const TRequestV8& spec = specs[i];
        TVVTransmissionCombinedPacket_v2& packet = *requestsV8_[i].packet;
        switch (spec.handler) {
        case H::None:
            break;
        case H::OnOpenLoopCorrectionMapAnswer:
            packet.OnSucceeded.Add(this, &TVark_v8::OnOpenLoopCorrectionMapAnswer);
            break;
        case H::OnLambdaThresholdAnswer:
            packet.OnSucceeded.Add(this, &TVark_v8::OnLambdaThresholdAnswer);
            break;
        case H::OnInjectorCharacteristicsAnswer:
            packet.OnSucceeded.Add(this, &TVark_v8::OnInjectorCharacteristicsAnswer);
            break;
        case H::OnOptionFlagsAnswer:
            packet.OnSucceeded.Add(this, &TVark_v8::OnOptionFlagsAnswer);
            break;
        }
        // For the length as for the answer time below, 0 in the table means that the packet keeps
        // its own setting.
        if (spec.answerPayloadLength != 0) {
            packet.SetAnswerPayloadLength(spec.answerPayloadLength);
        }
        if (spec.answerTimeMs != 0) {
            packet.SetAnswerTime(spec.answerTimeMs);
        }
        packet.AddConstByte(GetStartByte());
        packet.AddConstByte(spec.id.command);
        ApplyRequestLayoutV2(*this, packet, spec.layout);
        packet.FinishRequest();
    }
    // The gas injection-time limit is empty until the logic fills it for the firmware; a
    // bare command 123 is never sent.
    GetRequestV8(kGasInjectionTimeLimitCommand)->SetRefusedWhileEmpty(true);
}

std::shared_ptr<TVVTransmissionCombinedPacket_v2> TVark_v8::GetRequestV8(std::uint8_t command) const {
    for (const TRequestSlotV8& slot : requestsV8_) {
        if (slot.command == command) {
            return slot.packet;
        }
    }
    return nullptr;
}

// Generations fall back in turn: with no creator set here, the base call tries that of generation
// 7, and its base that of generation 6. Logic that already exists is never replaced. With older
// logic the cast gives null in logicV8_.
void TVark_v8::Initialize(TInicjalizatorWersji* initialiser) {
    if (GetControllerLogic() == nullptr) {
        if (const TKontrolerVark_v2Creator& create = GetKontrolerVark_v8Creator()) {
            AdoptControllerLogic(create());
        }
    }
    TBase::Initialize(initialiser);
    logicV8_ = dynamic_cast<TAKontrolerVark_v8*>(GetControllerLogic());
}

void TVark_v8::SetLanguageFile(const std::string& fileName) {
    TBase::SetLanguageFile(fileName);
    auto* injector =
        dynamic_cast<TVVPar_template1ByteCustomStringParam*>(GetParamObject(Par_Wtrysk_RodzajWtr));
    if (injector != nullptr) {
        // Set after the base has changed the language, so that the translator gives the new texts.
        // Only these two types are renamed here. Unlike in ChangeInjectorTypes, a missing
        // parameter is passed over without an exception.
        injector->SetOptionText(0.0, GetTranslator().Translate("Par112_V0"));
        injector->SetOptionText(kPlaceholderInjectorTypeV8, GetTranslator().Translate("Par112_V27"));
    }
}

bool TVark_v8::DecodeSettingsImage(const TBytes& payload) {
    // Tested against this generation's length before generation 6 stores anything; otherwise an
    // image long enough for generation 6 alone would be half applied.
    if (payload.size() < kSettingsImageLengthV8) {
        return false;
    }
    // Generation 7's decoding would put bytes that generation 8 gives to other parameters
    // into the spares; this generation's table takes over from generation 6.
    (void)TVark_v6::DecodeSettingsImage(payload);
    return settingsDecoderV8_->Store(payload);
}

void TVark_v8::DecodeLiveData(const TBytes& payload) {
    // The base drops a short block too, but returns nothing to tell so; without this test the
    // table below would still be given the block.
    if (payload.size() < kLiveBlockLengthV7) {
        return;
    }
    TBase::DecodeLiveData(payload);
    (void)liveDecoderV8_->Store(payload);
}

// Called from DecodeMapChunk for each full live block. Generation 7 looks at the lowest index bit,
// this one at the lowest two, so only indexes ending in binary 00 or 01 still carry map status. A
// header of 0x84 sets status A of the gas map, 0x81 its status B, 0x82 switches the assistant flag
// on, and 0x83 changes no status.
void TVark_v8::DecodeChunkStatus(std::uint8_t header) {
    switch (header & 0x03U) {
    case 0x02U:
        // The top bit carries the adaptation assistant; the maps' statuses stay.
        RequiredParam(Par_UVO2_AsystentAdaptacji_Wlaczony).SetBitFromByte(0, header, 0x80);
        break;
    case 0x03U:
        break;
    default:
        TBase::DecodeChunkStatus(header);
        break;
    }
}

// The length is held twice, in the slot for TakeAnswerV8 and in the packet, and both are changed
// here together. Setting it on the packet alone would leave TakeAnswerV8 checking the old length.
// An unknown command throws.
void TVark_v8::SetAnswerLengthV8(std::uint8_t command, std::size_t length) {
    for (TRequestSlotV8& slot : requestsV8_) {
        if (slot.command == command) {
            slot.answerPayloadLength = length;
            slot.packet->SetAnswerPayloadLength(static_cast<std::int32_t>(length));
            return;
        }
    }
    throw Exception("Error! TVark_v8: no request " + std::to_string(command));
}

bool TVark_v8::TakeAnswerV8(std::uint8_t command, TBytes& payload) const {
    for (const TRequestSlotV8& slot : requestsV8_) {
        if (slot.command == command) {
            // Copied before the test, so the payload means something only when the result is true.
            // Longer answers are accepted.
            payload = slot.packet->GetAnswerPayload();
            return payload.size() >= slot.answerPayloadLength;
        }
    }
    return false;
}

void TVark_v8::OnOpenLoopCorrectionMapAnswer() {
    TBytes payload;
    if (TakeAnswerV8(111, payload)) {
        // The whole answer is offered; StoreBytes stops at the size of parameter 828.
        StoreBytes(828, payload, 0, payload.size());
    }
}

void TVark_v8::OnLambdaThresholdAnswer() {
    TBytes payload;
    if (TakeAnswerV8(113, payload)) {
        StoreBytes(823, payload, 0, 1);
    }
}

void TVark_v8::OnInjectorCharacteristicsAnswer() {
    TBytes payload;
    if (!TakeAnswerV8(118, payload)) {
        return;
    }
    // Byte k belongs to parameter 2101 + k and its bit i to entry i: a third byte of 0x05 marks
    // entries 0 and 2 of parameter 2103. All five bytes are read directly, so the expected length
    // for command 118 must not fall below five.
    for (int k = 0; k < 5; ++k) {
        TVirtualVarkHardParameter& set = RequiredParam(2101 + k);
        for (unsigned i = 0; i < 8; ++i) {
            set.SetBitFromByte(i, payload[static_cast<std::size_t>(k)], static_cast<std::uint8_t>(1U << i));
        }
    }
    // The logic consults the characteristics for the injector types: show them anew.
    if (auto* injector = dynamic_cast<TVirtualVarkScalarParam*>(GetParamObject(Par_Wtrysk_RodzajWtr))) {
        injector->MarkChanged();
    }
}

void TVark_v8::OnOptionFlagsAnswer() {
    TBytes payload;
    if (TakeAnswerV8(122, payload)) {
        // Reads byte 0 directly, which needs an expected length of at least one for command 122.
        StoreOptionFlags(payload[0]);
    }
}

// Each listed flag is written, clear ones as well, so an earlier state does not linger. Flags of
// 0x12 turn 1400 and 2205 on and 825, 2120 and 831 off; the top three bits are ignored.
void TVark_v8::StoreOptionFlags(std::uint8_t flags) {
    for (const TOptionFlag& flag : kOptionFlags) {
        RequiredParam(flag.number).SetBitFromByte(0, flags, flag.mask);
    }
}
