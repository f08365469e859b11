#pragma once

#include "CommandTableV2.h"
#include "TableRowV2.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/// The generation number that a generation-6 model shows in parameter 1.
inline constexpr double kModelVersionV6 = 6.0;
/// Length of the generation-6 settings image: the generation-5 image, then the emulation
/// threshold and the two target corrections. The live block keeps its generation-4 length.
inline constexpr std::size_t kSettingsImageLengthV6 = 1350;
/// The answer to the end of a calibration: the target correction of each bank.
inline constexpr std::size_t kCalibrationEndAnswerLengthV6 = 2;

/// The command that writes the lambda-probe emulation (900 and 901).
inline constexpr std::uint8_t kEmulationCommand = 0x58;
/// The command that writes the target corrections (910 and 911).
inline constexpr std::uint8_t kTargetCommand = 0x59;

/// What generation 6 adds to inherited parameters, in the order applied.
[[nodiscard]] const std::vector<TParamAdditionRow>& ParamAdditionsV6();

/// The parameters generation 6 adds, in registration order: 687, 900, 901, 910, 911, 914 to 917.
[[nodiscard]] const std::vector<TParamRowV2>& ParamTableV6();

/// The data of the emulation request after [start byte, 0x58]: the threshold's byte, then the
/// switch in bit 0x80 of the next byte.
[[nodiscard]] std::vector<TRequestItemV2> EmulationLayoutV6();
/// The data of the target-correction request after [start byte, 0x59].
[[nodiscard]] std::vector<TRequestItemV2> TargetLayoutV6();

/// The data of the generation-6 write-all-settings request: that of generation 5 with the
/// emulation switch in bit 0x80 of image byte 630, and the emulation threshold and both
/// target corrections at the end.
[[nodiscard]] std::vector<TRequestItemV2> AllSettingsLayoutV6();
