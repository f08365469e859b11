#pragma once

#include <cstdint>
#include <vector>

/// A sequence of raw bytes as they travel over the controller link.
using TBytes = std::vector<std::uint8_t>;
