#pragma once

// What a simulated controller of generation 5 or 6 adds to the generation-4 one: the image
// grows (5: the adaptation threshold; 6: the emulation threshold and both target
// corrections), three write requests appear (0x55, 0x58, 0x59), and the end of a calibration
// answers, from generation 6 on, with the target correction of each bank. Used by
// `SimulatedVarkV2` only.

#include "Bytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace simulated_v5v6 {

/// Bytes of the settings image of a controller of this generation (2 to 6).
[[nodiscard]] std::size_t ImageSize(int generation);
/// Data bytes after the command byte of a request that generation 5 or 6 adds; no value
/// for another command or an older generation.
[[nodiscard]] std::optional<std::size_t> DataLength(std::uint8_t command, int generation);
/// The defaults of the bytes that generations 5 and 6 add to the image.
void FillDefaultImage(TBytes& image, int generation);
/// Carries out a request that generation 5 or 6 adds; false, changing nothing, for another.
[[nodiscard]] bool Execute(std::uint8_t command, const TBytes& data, TBytes& image, int generation);
/// The payload of the answer to the end of a calibration.
[[nodiscard]] TBytes CalibrationEndAnswer(const TBytes& image, int generation);

} // namespace simulated_v5v6
