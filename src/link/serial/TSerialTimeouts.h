#pragma once

#include <cstdint>

/// How long a serial device may wait inside one read or write, in milliseconds. A read
/// that has what it asked for, or finds the line quiet for the interval after a byte,
/// returns at once; otherwise it waits at most the constant plus the per-byte time for
/// every byte asked for. A write of n bytes waits at most constant + n x per-byte time
/// for room in the device's output queue. Zero totals never wait.
struct TSerialTimeouts {
    std::uint32_t readInterval = 1;
    std::uint32_t readPerByte = 0;
    std::uint32_t readConstant = 1;
    std::uint32_t writePerByte = 10;
    std::uint32_t writeConstant = 1;
};
