#pragma once

#include "CommandTableV2.h"
#include "TableRowV2.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/// The generation number that a generation-5 model shows in parameter 1.
inline constexpr double kModelVersionV5 = 5.0;
/// Length of the generation-5 settings image: the generation-4 image and the adaptation
/// threshold behind it. The live block keeps its generation-4 length.
inline constexpr std::size_t kSettingsImageLengthV5 = 1347;

/// The command that writes the adaptation threshold (730).
inline constexpr std::uint8_t kThresholdCommand = 0x55;

/// What generation 5 adds to inherited parameters, in the order applied.
[[nodiscard]] const std::vector<TParamAdditionRow>& ParamAdditionsV5();

/// The parameters generation 5 adds, in registration order: 730, 731, 686.
[[nodiscard]] const std::vector<TParamRowV2>& ParamTableV5();

/// The data of the adaptation-threshold request, after [start byte, 0x55].
[[nodiscard]] std::vector<TRequestItemV2> ThresholdLayoutV5();

/// The data of the generation-5 write-all-settings request: the generation-4 data and the
/// byte of 730, the last byte of the image.
[[nodiscard]] std::vector<TRequestItemV2> AllSettingsLayoutV5();
