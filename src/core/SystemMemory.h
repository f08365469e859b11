#pragma once

#include <cstdint>
#include <functional>
#include <optional>

/// The memory the system could give the program now, in bytes: what it reports as available
/// without swapping (Linux's MemAvailable, which counts the caches it would drop for it).
/// Empty when the system does not say.
[[nodiscard]] std::optional<std::int64_t> AvailableMemory();

/// Tests put a figure of their own in the system's place; an empty function puts the
/// system's back.
void SetAvailableMemorySource(std::function<std::optional<std::int64_t>()> source);
