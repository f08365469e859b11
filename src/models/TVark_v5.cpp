/*
 * Adds the generation-5 parameters, one write command and a longer settings image to a complete
 * generation-4 model. The base constructor has already built its requests and layouts, so the
 * constructor here changes the inherited ones in place and adds its own. The protected steps take
 * their tables, lengths and commands as arguments, so a later generation can run them again with
 * its own data. At run time each decode lets generation 4 read the payload first, and a second
 * decoder then takes the new values from the same bytes.
 */
#include "TVark_v5.h"

#include "AnswerDecoderV2.h"
#include "Exception.h"
#include "ParamBuilderV2.h"
#include "ParamTableV4.h"
#include "ParamTableV5.h"
#include "RequestLayoutsV2.h"
#include "TAVirtualVarkScalarParam.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVirtVarkParamBucket.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkTransmissionQueue_v2.h"

#include <utility>

namespace {

// The unnamed namespace gives this file its own slot, separate from the one for generation 4.
TKontrolerVark_v2Creator& CreatorSlot() {
    static TKontrolerVark_v2Creator creator;
    return creator;
}

constexpr std::uint32_t kPriority = 10;

} // namespace

void SetKontrolerVark_v5Creator(TKontrolerVark_v2Creator creator) {
    CreatorSlot() = std::move(creator);
}

const TKontrolerVark_v2Creator& GetKontrolerVark_v5Creator() {
    return CreatorSlot();
}

// The threshold request must exist before RegisterRows, which raises an exception for a row whose
// command has no request. Its data is filled in only after the rows are registered. The inherited
// length and the write-all-settings layout are replaced after generation 4 has set its own, so the
// last call wins.
TVark_v5::TVark_v5(std::shared_ptr<TVirtualVarkCommPort> port, const std::string& languageFile)
    : TVark_v4(std::move(port), languageFile) {
    AddWriteRequest(kThresholdCommand);
    ExtendInheritedParams(kModelVersionV5, ParamAdditionsV5());
    RegisterRows(ParamTableV5());
    SetSettingsImageLength(kSettingsImageLengthV5);
    RebuildAllSettingsWrite(AllSettingsLayoutV5());
    FinishWriteRequest(kThresholdCommand, ThresholdLayoutV5());
    settingsDecoderV5_ = MakeDecoder(TAnswerV2::Settings, ParamTableV5(), kSettingsImageLengthV5);
    // The live block keeps its generation-4 length; only the settings image grows.
    liveDecoderV5_ = MakeDecoder(TAnswerV2::Live, ParamTableV5(), kLiveBlockLengthV4);
}

TVark_v5::~TVark_v5() = default;

// In a generation-5 model parameter 1 is set more than once during construction, and the value
// written by the most derived class remains.
void TVark_v5::ExtendInheritedParams(double generation, const std::vector<TParamAdditionRow>& additions) {
    auto* version = dynamic_cast<TAVirtualVarkScalarParam*>(GetParamObject(1));
    if (version == nullptr) {
        throw Exception("Error! TVark_v5: no model version parameter");
    }
    version->SetValue(generation);
    for (const TParamAdditionRow& row : additions) {
        TVirtualVarkInternalParam* object = GetParamObject(row.number);
        if (object == nullptr) {
            throw Exception("Error! TVark_v5: no parameter " + std::to_string(row.number) + " to extend");
        }
        ApplyAdditionV2(row, *object);
    }
}

TVVTransmissionCombinedPacket_v2& TVark_v5::AddWriteRequest(std::uint8_t command) {
    auto packet = std::make_shared<TVVTransmissionCombinedPacket_v2>(&GetMainQueue(), kPriority, true);
    packet->AddConstByte(GetStartByte());
    packet->AddConstByte(command);
    // The reference is taken before the pointer is moved away. It stays valid because the map
    // keeps the packet alive.
    TVVTransmissionCombinedPacket_v2& added = *packet;
    writeRequests_[command] = std::move(packet);
    return added;
}

void TVark_v5::FinishWriteRequest(std::uint8_t command, const std::vector<TRequestItemV2>& layout) {
    // A command that was not first given to AddWriteRequest makes at() throw.
    TVVTransmissionCombinedPacket_v2& packet = *writeRequests_.at(command);
    ApplyRequestLayoutV2(*this, packet, layout);
    packet.FinishRequest();
}

std::shared_ptr<TVVTransmissionCombinedPacket_v2> TVark_v5::GetWriteRequest(std::uint8_t command) const {
    // Searches only the map of this class. The generation-4 commands are in another map, reached
    // through GetWriteRequestV4.
    const auto found = writeRequests_.find(command);
    return found == writeRequests_.end() ? nullptr : found->second;
}

void TVark_v5::RegisterRows(const std::vector<TParamRowV2>& rows, const TOwnConverter& own) {
    TParamBuildContextV2 context;
    context.translator = &GetTranslator();
    context.requestFor =
        [this](const TOwnRequestV2& request) -> std::shared_ptr<TVVTransmissionCombinedPacket> {
        // A sub-request has no packet here and gives null without an error, whereas an unknown
        // command is an error. Generation 4 returns null in both cases.
        if (request.sub) {
            return nullptr;
        }
        std::shared_ptr<TVVTransmissionCombinedPacket_v2> packet = GetWriteRequest(request.command);
        if (!packet) {
            throw Exception("Error! TVark_v5: no write request " + std::to_string(request.command));
        }
        return packet;
    };
    for (const TParamRowV2& row : rows) {
        std::shared_ptr<TVirtualVarkInternalParam> object;
        if (own) {
            // The request is looked up before `own` is called, so an unknown command raises an
            // exception even for a row that `own` would decline.
            object = own(row, row.ownRequest ? context.requestFor(*row.ownRequest) : nullptr);
        }
        // Reached when no own converter was given or when it returned nothing for this row; the
        // general builder then makes the object.
        if (!object) {
            object = CreateParamV2(row, context);
        }
        GetRegistry().RegisterParam(object.get(), static_cast<std::uint32_t>(row.number), row.name);
        ApplySetupV2(row, *object, GetRegistry());
        // Must stay last, since the move empties `object` while the two calls above still use it.
        AddOwnedParam(row.number, std::move(object));
    }
}

void TVark_v5::RebuildAllSettingsWrite(const std::vector<TRequestItemV2>& layout) {
    TVVTransmissionCombinedPacket_v2& packet = *GetAllSettingsWritePacket();
    // Drops the entries that generation 4 put in; otherwise the request would carry both layouts
    // one after the other.
    packet.ClearEntries();
    packet.AddConstByte(GetStartByte());
    packet.AddConstByte(0x1A);
    ApplyRequestLayoutV2(*this, packet, layout);
    packet.FinishRequest();
}

void TVark_v5::SetSettingsImageLength(std::size_t length) {
    for (const auto& packet :
         {GetCalibrationAbortPacket(), GetFactorySettingsPacket(), GetSettingsReadPacket()}) {
        packet->SetAnswerPayloadLength(static_cast<std::int32_t>(length));
    }
}

std::unique_ptr<TAnswerDecoderV2>
TVark_v5::MakeDecoder(TAnswerV2 answer, const std::vector<TParamRowV2>& rows, std::size_t answerLength) {
    const auto numbered = [this](int number) { return GetHardParam(number); };
    const auto noCounter = [](std::size_t) -> TVirtualVarkHardParameter* { return nullptr; };
    auto decoder =
        std::make_unique<TAnswerDecoderV2>(answer, rows, std::vector<TCounterRowV2>{}, numbered, noCounter);
    // Guards against a table that outgrows its answer, before the decoder is registered or used.
    if (decoder->GetExtent() > answerLength) {
        throw Exception("Error! TVark_v5: the table reads past the answer its request expects");
    }
    if (answer == TAnswerV2::Live) {
        // Registers the object on the heap, so the reference still holds after the unique pointer
        // is returned and stored by the caller. Settings decoders are not registered;
        // DecodeSettingsImage calls them directly.
        AddLiveDecoder(*decoder);
    }
    return decoder;
}

void TVark_v5::Initialize(TInicjalizatorWersji* initialiser) {
    // Each generation tries its own creator before calling the one below, so the newest creator
    // that is set supplies the logic, and the older hooks then find it present.
    if (GetControllerLogic() == nullptr) {
        if (const TKontrolerVark_v2Creator& create = GetKontrolerVark_v5Creator()) {
            AdoptControllerLogic(create());
        }
    }
    TVark_v4::Initialize(initialiser);
}

bool TVark_v5::DecodeSettingsImage(const TBytes& payload) {
    // As in generation 4, a short image is not taken at all.
    if (payload.size() < kSettingsImageLengthV5) {
        return false;
    }
    if (!TVark_v4::DecodeSettingsImage(payload)) {
        return false;
    }
    return settingsDecoderV5_->Store(payload);
}

void TVark_v5::DecodeLiveData(const TBytes& payload) {
    TVark_v4::DecodeLiveData(payload);
    (void)liveDecoderV5_->Store(payload);
}
