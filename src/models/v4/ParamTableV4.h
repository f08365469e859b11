#pragma once

#include "CommandTableV2.h"
#include "TableRowV2.h"

#include <cstdint>
#include <vector>

/// The generation number that a generation-4 model shows in parameter 1.
inline constexpr double kModelVersionV4 = 4.0;
/// Lengths of the generation-4 settings image and live block.
inline constexpr std::size_t kSettingsImageLengthV4 = 1346;
inline constexpr std::size_t kLiveBlockLengthV4 = 81;

/// What generation 4 adds to inherited parameters, in the order applied.
[[nodiscard]] const std::vector<TParamAdditionRow>& ParamAdditionsV4();

/// The parameters generation 4 adds, in ascending number order. The settings-image and
/// live-block bytes that always carry a value are mapped here; the OBD values of the live
/// block, which count only while the OBD link is active, are decoded by the model itself.
[[nodiscard]] const std::vector<TParamRowV2>& ParamTableV4();

/// One write request that generation 4 adds: [start byte, command, layout] and the sum.
struct TWriteRequestV4 {
    std::uint8_t command = 0;
    const char* role = "";
    std::vector<TRequestItemV2> layout;
    bool paramCheck = true;
    bool lengthInHeader = false;
};

/// The write requests generation 4 adds, in command order (70 to 81, then 83).
[[nodiscard]] const std::vector<TWriteRequestV4>& WriteRequestsV4();

/// The data of the generation-4 write-all-settings request: the settings section of the
/// generation-4 image (offsets 339 to 1345), byte for byte.
[[nodiscard]] std::vector<TRequestItemV2> AllSettingsLayoutV4();
