/*
 * Words the refusal of an oversized recording and decides when to raise it.
 */
#include "TRecordingTooLarge.h"

#include "SystemMemory.h"

#include <optional>
#include <string>

TRecordingTooLarge::TRecordingTooLarge(std::int64_t needed, std::int64_t available)
    : std::runtime_error("the recording needs " + std::to_string(needed) + " bytes of memory, " +
                         std::to_string(available) + " are free"),
      needed_(needed), available_(available) {}

void TRecordingTooLarge::Check(std::int64_t needed) {
    const std::optional<std::int64_t> available = AvailableMemory();
    // With 1000 bytes available the limit is 750: a need of 750 passes, 751 throws.
    if (available && needed > *available - *available / 4) {
        throw TRecordingTooLarge(needed, *available);
    }
}
