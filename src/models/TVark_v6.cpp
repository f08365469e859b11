/*
 * Adds to the generation-5 model the parameters, requests and decoders of generation 6. The
 * constructor registers them; after that the two decode methods run the inherited decoding first
 * and their own table second over the same bytes. The end of a calibration takes another path: its
 * answer calls OnCalibrationEndAnswer, which the constructor subscribes and the destructor takes
 * off again. The creator has to be set before Initialize, which asks for it only while the model
 * has no logic.
 */
#include "TVark_v6.h"

#include "AnswerDecoderV2.h"
#include "Exception.h"
#include "ParamNumbers.h"
#include "ParamTableV4.h"
#include "ParamTableV6.h"
#include "TVVPar_ProgEmulacjiSondyLambda.h"
#include "TVVTransmissionCombinedPacket_v2.h"
#include "TVirtualVarkHardParameter.h"

#include <utility>

namespace {

// One creator serves all models of this generation. The local static is built on the first call,
// so it may be set even during static initialisation elsewhere.
TKontrolerVark_v2Creator& CreatorSlot() {
    static TKontrolerVark_v2Creator creator;
    return creator;
}

constexpr std::uint8_t kCalibrationEnd = 0x02;

} // namespace

void SetKontrolerVark_v6Creator(TKontrolerVark_v2Creator creator) {
    CreatorSlot() = std::move(creator);
}

const TKontrolerVark_v2Creator& GetKontrolerVark_v6Creator() {
    return CreatorSlot();
}

TVark_v6::TVark_v6(std::shared_ptr<TVirtualVarkCommPort> port, const std::string& languageFile)
    : TVark_v5(std::move(port), languageFile) {
    // Both requests are added before the rows, because a parameter is handed its request when it
    // is built, and finished after them, when the parameters to be written exist.
    AddWriteRequest(kEmulationCommand);
    AddWriteRequest(kTargetCommand);
    RegisterRows(ParamTableV6(),
                 [](const TParamRowV2& row, std::shared_ptr<TVVTransmissionCombinedPacket> request)
                     -> std::shared_ptr<TVirtualVarkInternalParam> {
                     if (row.number != Par_Sonda_ProgEmulacjiSondyLambda) {
                         return nullptr;
                     }
                     return std::make_shared<TVVPar_ProgEmulacjiSondyLambda>(
                         std::move(request), *row.construction.min, *row.construction.max,
                         *row.construction.resolution);
                 });
    FinishWriteRequest(kEmulationCommand, EmulationLayoutV6());
    FinishWriteRequest(kTargetCommand, TargetLayoutV6());
    ExtendInheritedParams(kModelVersionV6, ParamAdditionsV6());
    SetSettingsImageLength(kSettingsImageLengthV6);
    const std::shared_ptr<TVVTransmissionCombinedPacket_v2> calibrationEnd =
        GetRequest({kCalibrationEnd, std::nullopt});
    if (!calibrationEnd) {
        throw Exception("Error! TVark_v6: no end-of-calibration request");
    }
    calibrationEnd->SetAnswerPayloadLength(static_cast<std::int32_t>(kCalibrationEndAnswerLengthV6));
    calibrationEnd->OnSucceeded.Add(this, &TVark_v6::OnCalibrationEndAnswer);
    RebuildAllSettingsWrite(AllSettingsLayoutV6());
    settingsDecoderV6_ = MakeDecoder(TAnswerV2::Settings, ParamTableV6(), kSettingsImageLengthV6);
    liveDecoderV6_ = MakeDecoder(TAnswerV2::Live, ParamTableV6(), kLiveBlockLengthV4);
}

TVark_v6::~TVark_v6() {
    if (const std::shared_ptr<TVVTransmissionCombinedPacket_v2> calibrationEnd =
            GetRequest({kCalibrationEnd, std::nullopt})) {
        calibrationEnd->OnSucceeded.Remove(this, &TVark_v6::OnCalibrationEndAnswer);
    }
}

void TVark_v6::Initialize(TInicjalizatorWersji* initialiser) {
    if (GetControllerLogic() == nullptr) {
        if (const TKontrolerVark_v2Creator& create = GetKontrolerVark_v6Creator()) {
            AdoptControllerLogic(create());
        }
    }
    TVark_v5::Initialize(initialiser);
}

bool TVark_v6::DecodeSettingsImage(const TBytes& payload) {
    // Tested before the base call, so that a short image is not half decoded by generation 5.
    if (payload.size() < kSettingsImageLengthV6) {
        return false;
    }
    if (!TVark_v5::DecodeSettingsImage(payload)) {
        return false;
    }
    return settingsDecoderV6_->Store(payload);
}

void TVark_v6::DecodeLiveData(const TBytes& payload) {
    TVark_v5::DecodeLiveData(payload);
    (void)liveDecoderV6_->Store(payload);
}

void TVark_v6::OnCalibrationEndAnswer() {
    const std::shared_ptr<TVVTransmissionCombinedPacket_v2> calibrationEnd =
        GetRequest({kCalibrationEnd, std::nullopt});
    const TBytes answer = calibrationEnd->GetAnswerPayload();
    // The packet checked the length; a shorter answer never gets here, but is not read past.
    if (answer.size() < kCalibrationEndAnswerLengthV6) {
        return;
    }
    // The answer holds one byte per bank: byte 0 goes to 910, byte 1 to 911.
    GetHardParam(910)->SetByte(0, answer[0]);
    GetHardParam(911)->SetByte(0, answer[1]);
}
