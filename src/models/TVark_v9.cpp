/*
 * Turns the generation-8 model into a generation-9 one by altering what it inherited and adding
 * one read of its own. The constructor extends the parameters, changes how the injector type
 * treats unknown codes, lengthens the characteristics answer and builds the new request.
 * Initialize then supplies the logic, and the two answer handlers copy payload bytes into
 * parameters as answers arrive. Each handler ends with the injector type: one marks it changed,
 * the other has the logic prune its types.
 */
#include "TVark_v9.h"

#include "Exception.h"
#include "ParamBuilderV2.h"
#include "ParamNumbers.h"
#include "ParamTableV9.h"
#include "TVVPar_template1ByteCustomStringParam.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVirtualVarkHardParameter.h"
#include "TVirtualVarkScalarParam.h"
#include "TVirtualVarkTransmissionQueue_v2.h"

#include <utility>

namespace {

// The local static is built on first call, so a creator may be set even while other globals are
// still being initialised.
TKontrolerVark_v2Creator& CreatorSlot() {
    static TKontrolerVark_v2Creator creator;
    return creator;
}

constexpr std::uint32_t kPriority = 10;
constexpr std::uint8_t kCharacteristicsRead = 118;
// Bytes 5 to 7 of the characteristics answer are the three sets generation 9 adds.
constexpr std::size_t kFirstAddedSetByte = 5;
constexpr int kAddedSets = 3;

} // namespace

void SetKontrolerVark_v9Creator(TKontrolerVark_v2Creator creator) {
    CreatorSlot() = std::move(creator);
}

const TKontrolerVark_v2Creator& GetKontrolerVark_v9Creator() {
    return CreatorSlot();
}

TVark_v9::TVark_v9(std::shared_ptr<TVirtualVarkCommPort> port, const std::string& languageFile)
    : TBase(std::move(port), languageFile) {
    ExtendInheritedParams(kModelVersionV9, {});
    maxIndexRequest_ = std::make_shared<TVVTransmissionCombinedPacket_v2>(&GetMainQueue(), kPriority, false);
    ChangeInjectorType();
    RegisterRows(ParamTableV9());
    // The inherited request and its length test must both expect the longer answer, or the added
    // bytes would not be asked for.
    SetAnswerLengthV8(kCharacteristicsRead, kInjectorCharacteristicsLengthV9);
    maxIndexRequest_->OnSucceeded.Add(this, &TVark_v9::OnMaxInjectorIndexAnswer);
    maxIndexRequest_->SetAnswerPayloadLength(1);
    maxIndexRequest_->AddConstByte(GetStartByte());
    maxIndexRequest_->AddConstByte(kMaxInjectorIndexCommand);
    maxIndexRequest_->AddConstByte(0x00);
    maxIndexRequest_->FinishRequest();
}

// The body runs before maxIndexRequest_ and the base parts are destroyed, so the logic is released
// while what it watches still exists.
TVark_v9::~TVark_v9() {
    // The logic watches this generation's own request and parameters.
    ReleaseControllerLogic();
}

void TVark_v9::ChangeInjectorType() {
    // The cast gives null both for a missing parameter and for one of another class, so either
    // stops construction.
    auto* injector =
        dynamic_cast<TVVPar_template1ByteCustomStringParam*>(GetParamObject(Par_Wtrysk_RodzajWtr));
    if (injector == nullptr) {
        throw Exception("Error! TVark_v9: no injector type to change");
    }
    // A code the table lacks shows as unknown; its byte is kept and never written back.
    injector->SetDefaultValue(kUnknownInjectorTypeV9);
    injector->SetKeepValueOnUnknownCode(false);
    injector->SetWriteDefault(false);
    ApplyAdditionV2(InjectorAdditionV9(), *injector);
}

void TVark_v9::Initialize(TInicjalizatorWersji* initialiser) {
    // This must come before the inherited call, which would create generation-8 logic for a model
    // that owns none. Logic already adopted is kept.
    if (GetControllerLogic() == nullptr) {
        if (const TKontrolerVark_v2Creator& create = GetKontrolerVark_v9Creator()) {
            AdoptControllerLogic(create());
        }
    }
    TBase::Initialize(initialiser);
    logicV9_ = dynamic_cast<TAKontrolerVark_v9*>(GetControllerLogic());
}

void TVark_v9::OnInjectorCharacteristicsAnswer() {
    TBase::OnInjectorCharacteristicsAnswer();
    const TBytes payload = GetRequestV8(kCharacteristicsRead)->GetAnswerPayload();
    // The inherited handler returns nothing to tell whether it took the answer, so the length is
    // tested again before bytes 5 to 7 are read.
    if (payload.size() < kInjectorCharacteristicsLengthV9) {
        return;
    }
    for (int k = 0; k < kAddedSets; ++k) {
        // Adding k relies on the three sets having consecutive parameter numbers. With k = 1 and i
        // = 3, mask 0x08 of payload byte 6 goes to bit entry 3 of the second set.
        TVirtualVarkHardParameter& set = RequiredParam(Par_Wtrysk_DostepneCharakterystykiWtr_40_47 + k);
        const std::uint8_t byte = payload[kFirstAddedSetByte + static_cast<std::size_t>(k)];
        for (unsigned i = 0; i < 8; ++i) {
            set.SetBitFromByte(i, byte, static_cast<std::uint8_t>(1U << i));
        }
    }
    if (auto* injector = dynamic_cast<TVirtualVarkScalarParam*>(GetParamObject(Par_Wtrysk_RodzajWtr))) {
        injector->MarkChanged();
    }
}

void TVark_v9::OnMaxInjectorIndexAnswer() {
    const TBytes payload = maxIndexRequest_->GetAnswerPayload();
    if (payload.empty()) {
        return;
    }
    RequiredParam(Par_Wtrysk_MaxIndeksWtr).SetByte(0, payload[0]);
    // The logic prunes by the value, which must be current before it looks.
    GetParamObject(Par_Wtrysk_MaxIndeksWtr)->DecodeBytes();
    // The pointer is null until Initialize has run, and stays null with logic of an older
    // generation; the index is stored either way.
    if (logicV9_ != nullptr) {
        logicV9_->PruneInjectorTypes();
    }
}
