#pragma once

#include <string>
#include <vector>

/// One serial port as the system describes it.
struct TSerialPortDescription {
    std::string portName;
    std::string description;
};

/// Where the COM port learns which serial ports the computer has. Two questions, as the
/// port list asks them: the device names alone (cheap, asked on every refresh) and the
/// descriptions (asked only when the names changed). Tests give a fake.
class TSerialPortEnumerator {
public:
    virtual ~TSerialPortEnumerator() = default;
    /// Device names as users see them (ttyS0, ttyUSB0, ...), in a stable order.
    [[nodiscard]] virtual std::vector<std::string> ListDeviceNames() = 0;
    /// Ports with a human-readable description; an entry may name a port that
    /// `ListDeviceNames` does not give.
    [[nodiscard]] virtual std::vector<TSerialPortDescription> ListDescriptions() = 0;
};
