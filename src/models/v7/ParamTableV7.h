#pragma once

#include "CommandTableV2.h"
#include "TableRowV2.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

/// The generation number that a generation-7 model shows in parameter 1.
inline constexpr double kModelVersionV7 = 7.0;
/// Lengths of the generation-7 settings image and live block.
inline constexpr std::size_t kSettingsImageLengthV7 = 1429;
inline constexpr std::size_t kLiveBlockLengthV7 = 80;

/// Where the live block carries the chunk of each of the two learned maps.
inline constexpr std::size_t kChunkHeaderByte = 56;
inline constexpr std::size_t kPetrolChunkFirstByte = 57;
inline constexpr std::size_t kGasChunkFirstByte = 61;
inline constexpr std::size_t kChunkMarksByte = 65;

/// How both learned maps are built and set up.
struct TMap3DSettingsV7 {
    unsigned chunkSize = 4;
    unsigned columns = 19;
    int rows = 12;
    double offset = 0.0;
    double resolution = 0.1;
    double columnStart = 10.0;
    double columnStep = 5.0;
    double rowStart = 500.0;
    double rowStep = 500.0;
    double lower = 0.0;
    double upper = 25.5;
};
inline constexpr TMap3DSettingsV7 kMap3DV7{};

/// The class of a generation-7 row: one of the generation-2 table's classes, or one that
/// generation 7 builds itself.
enum class TParamKindV7 {
    Table,                 ///< `row.cls`, built as the generation-2 table builds it
    Map3D,                 ///< `TVVPar_template3DMap` with `kMap3DV7`
    OffsetByteWithDisable, ///< `TVVPar_template1OffsetByteWithDisable`: min, max, resolution, offset
    MultiBitWithOffset,    ///< `TVVPar_templateMultiBitWithOffsetParam`: count, offset, resolution, min, max
    InverseFunction,       ///< `TVVPar_template1ByteFunkcjaOdwroconaParam`: min, max, resolution, offset
};

/// One parameter that generation 7 adds. The row carries the number, the name, the
/// constructor arguments, the own write request, the settings-image and live-block bytes and
/// the options, as in the generation-2 table.
struct TParamRowV7 {
    TParamRowV2 row;
    TParamKindV7 kind = TParamKindV7::Table;
    std::optional<std::uint8_t> disableCode; ///< registered right after registration
    std::optional<double> precision;         ///< inverse function: the precision of writes
};

/// The parameters generation 7 adds, in registration order.
[[nodiscard]] const std::vector<TParamRowV7>& ParamTableV7();
/// Only the generation-2 rows of the generation-7 table, for the answer decoders and checks.
[[nodiscard]] std::vector<TParamRowV2> ParamRowsV7();

/// What generation 7 adds to inherited parameters, in the order applied.
[[nodiscard]] const std::vector<TParamAdditionRow>& ParamAdditionsV7();

/// Inherited parameters that no longer count: the two-dimensional map updates.
[[nodiscard]] const std::vector<int>& ParamsDisabledV7();

/// Where the live block of generation 7 carries inherited values beyond byte 55: the OBD
/// section of generations 4 to 6 moved two bytes earlier. Rows carry number and mapping only.
/// Bytes 0 to 55 keep the generation-2 layout.
[[nodiscard]] const std::vector<TParamRowV2>& InheritedLiveRowsV7();
/// The last byte of the live block whose generation-2 layout generation 7 keeps.
inline constexpr int kLastKeptLiveByteV7 = 55;

/// The model operation subscribed to a request's succeeded event.
enum class TAnswerHandlerV7 {
    None,
    OnPetrolMap3DAnswer,
    OnGasMap3DAnswer,
    OnRpmCorrectionMapAnswer,
    OnAdaptationLockMapAnswer,
    OnAdaptationMapLimitsAnswer,
    OnEmergencyStartCountAnswer,
    OnLedThresholdsAnswer,
};

/// One request that generation 7 adds: [start byte, command, layout] and the sum. As in the
/// generation-2 command table, a sub-command byte is the first entry of the layout.
struct TRequestV7 {
    TOwnRequestV2 id{};
    const char* role = "";
    std::vector<TRequestItemV2> layout{};
    int answerPayloadLength = 0;
    bool paramCheck = true;
    TAnswerHandlerV7 handler = TAnswerHandlerV7::None;
};

/// The 22 requests generation 7 adds, in command order (90 to 95, 97 to 110).
[[nodiscard]] const std::vector<TRequestV7>& RequestsV7();

/// What the write-all-settings request carries behind the generation-6 settings: the
/// generation-7 part of the settings image, byte for byte (79 bytes).
[[nodiscard]] std::vector<TRequestItemV2> AllSettingsAdditionV7();

/// The data of the adaptation-flags request (command 77) in generation 7: five zero bits,
/// then the adaptation assistant, 3-D adaptation and adaptation switches.
[[nodiscard]] std::vector<TRequestItemV2> AdaptationFlagsLayoutV7();
