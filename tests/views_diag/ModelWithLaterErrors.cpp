/*
 * Extends the generation-2 model with three parameters described by one static row table. The
 * constructor turns each row into a registered, owned parameter, then builds a decoder over the
 * same rows. Each live payload then passes through the base decoding and after it through that
 * decoder.
 */
#include "ModelWithLaterErrors.h"

#include "AnswerDecoderV2.h"
#include "ParamBuilderV2.h"
#include "ParamTableV2Notation.h"
#include "TVirtualVarkInternalParam.h"

#include <utility>
#include <vector>

using namespace v2notation;

namespace {

// Built once, on the first call, and returned by reference, so parameter creation and decoding
// work from identical rows.
const std::vector<TParamRowV2>& Rows() {
    // clang-format off
    static const std::vector<TParamRowV2> rows = {
        {1355, "Par_AwaryjnyStart_Maksimum", C::TVVPar_template1ByteWithOffsetParam, {.min = 0, .max = 255, .resolution = 1, .offset = 0},
            kNoRequest, {Live(ModelWithLaterErrors::kEmergencyMaximumByte)}},
        {1356, "Par_AwaryjnyStart_Ilosc", C::TVVPar_template1ByteParam, {.min = 0, .max = 255, .resolution = 1},
            kNoRequest, {Live(ModelWithLaterErrors::kEmergencyCountByte)}},
        {1513, "Par_Bledy_BladCzujnikaCisnieniaGazu", C::TVVPar_template1BitStringParam, {.inverted = true},
            kNoRequest, {LiveBit(ModelWithLaterErrors::kSensorErrorByte, ModelWithLaterErrors::kSensorErrorBit)}, {}, {Key(1, "Par1513_V1")}},
    };
    // clang-format on
    return rows;
}

} // namespace

ModelWithLaterErrors::ModelWithLaterErrors(std::shared_ptr<TVirtualVarkCommPort> port,
                                           const std::string& languageFile)
    : TVark_v2(std::move(port), languageFile) {
    TParamBuildContextV2 context;
    context.translator = &GetTranslator();
    // Every row carries kNoRequest, so there is no request object to supply.
    context.requestFor = [](const TOwnRequestV2&) { return nullptr; };
    for (const TParamRowV2& row : Rows()) {
        std::shared_ptr<TVirtualVarkInternalParam> object = CreateParamV2(row, context);
        GetRegistry().RegisterParam(object.get(), static_cast<std::uint32_t>(row.number), row.name);
        ApplySetupV2(row, *object, GetRegistry());
        // The move comes last because it empties the pointer that registration and setup still
        // use.
        AddOwnedParam(row.number, std::move(object));
    }
    // The counter list is empty, so the counter lookup just returns null.
    decoder_ = std::make_unique<TAnswerDecoderV2>(
        TAnswerV2::Live, Rows(), std::vector<TCounterRowV2>{},
        [this](int number) { return GetHardParam(number); },
        [](std::size_t) -> TVirtualVarkHardParameter* { return nullptr; });
}

// Defined here, where TAnswerDecoderV2 is complete; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
ModelWithLaterErrors::~ModelWithLaterErrors() = default;

void ModelWithLaterErrors::DecodeLiveData(const TBytes& payload) {
    TVark_v2::DecodeLiveData(payload);
    (void)decoder_->Store(payload);
}
