#pragma once

#include "CommandTableV2.h"
#include "TableRowV2.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

/// The generation number that a generation-8 model shows in parameter 1.
inline constexpr double kModelVersionV8 = 8.0;
/// Length of the generation-8 settings image; the live block keeps the generation-7 length.
inline constexpr std::size_t kSettingsImageLengthV8 = 1567;

/// The class of a generation-8 row: one of the generation-2 table's classes, or one of the
/// one-byte classes with a disable code.
enum class TParamKindV8 {
    Table,                 ///< `row.cls`, built as the generation-2 table builds it
    OffsetByteWithDisable, ///< `TVVPar_template1OffsetByteWithDisable`: min, max, resolution, offset
    SignedByteWithDisable, ///< `TVVPar_template1ByteZnakWithDisable`: min, max, resolution
};

/// One parameter that generation 8 adds.
struct TParamRowV8 {
    TParamRowV2 row;
    TParamKindV8 kind = TParamKindV8::Table;
    std::optional<std::uint8_t> disableCode; ///< registered right after registration
};

/// The parameters generation 8 adds, in registration order.
[[nodiscard]] const std::vector<TParamRowV8>& ParamTableV8();
/// Only the generation-2 rows of the generation-8 table, for the answer decoders.
[[nodiscard]] std::vector<TParamRowV2> ParamRowsV8();
/// The rows that decode what the generation-8 settings image holds beyond generation 6's part:
/// generation 7's rows without the bytes generation 8 gives to other parameters, then
/// generation 8's own. The spare parameters those bytes filled in generation 7 keep their bytes.
[[nodiscard]] std::vector<TParamRowV2> SettingsImageRowsV8();

/// Injector types that generation 8 no longer offers, in the order they are removed.
[[nodiscard]] const std::vector<double>& WithdrawnInjectorTypesV8();
/// What generation 8 adds to the injector types.
[[nodiscard]] const TParamAdditionRow& InjectorAdditionV8();
/// The injector type that stands in for the withdrawn types the logic does not map to 0.
inline constexpr double kPlaceholderInjectorTypeV8 = 27.0;

/// The model operation subscribed to a request's succeeded event.
enum class TAnswerHandlerV8 {
    None,
    OnOpenLoopCorrectionMapAnswer,
    OnLambdaThresholdAnswer,
    OnInjectorCharacteristicsAnswer,
    OnOptionFlagsAnswer,
};

/// One request that generation 8 adds: [start byte, command, layout] and the sum.
struct TRequestV8 {
    TOwnRequestV2 id{};
    const char* role = "";
    std::vector<TRequestItemV2> layout{};
    int answerPayloadLength = 0;
    bool paramCheck = true;
    TAnswerHandlerV8 handler = TAnswerHandlerV8::None;
    int answerTimeMs = 0; ///< 0: the default
};

/// The thirteen requests generation 8 adds, in command order (111 to 124 without 114).
[[nodiscard]] const std::vector<TRequestV8>& RequestsV8();

/// The gas-injection-time limit request (command 123): empty as built; the logic fills it
/// after connecting, by firmware.
inline constexpr std::uint8_t kGasInjectionTimeLimitCommand = 123;

/// The generation-7 part of the write-all-settings request as generation 8 fills it, followed
/// by the generation-8 part (217 bytes behind the generation-6 settings).
[[nodiscard]] std::vector<TRequestItemV2> AllSettingsAdditionV8();
