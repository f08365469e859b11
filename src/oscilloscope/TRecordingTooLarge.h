#pragma once

#include <cstdint>
#include <stdexcept>

/// A recording whose samples would need more memory than the program could take, refused before
/// any of them is decoded: a file of the reader's largest size would otherwise take gigabytes
/// and long seconds before it failed, or before the system ran out of memory.
class TRecordingTooLarge : public std::runtime_error {
public:
    TRecordingTooLarge(std::int64_t needed, std::int64_t available);

    /// Raises when `needed` bytes would take more than three quarters of the memory the program
    /// could take now (`AvailableMemory`): the rest is kept for the windows that show the
    /// recording and for the system. Where the system does not say, everything is let through.
    static void Check(std::int64_t needed);

    [[nodiscard]] std::int64_t Needed() const { return needed_; }
    [[nodiscard]] std::int64_t Available() const { return available_; }

private:
    std::int64_t needed_;
    std::int64_t available_;
};
