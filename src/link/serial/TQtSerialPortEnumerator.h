#pragma once

#include "TSerialPortEnumerator.h"

/// The serial ports that Qt SerialPort finds on this system (ttyS*, ttyUSB*, ttyACM*, ...).
/// Names are sorted by their letters and then by their number, so ttyS2 comes before
/// ttyS10 and the order does not change between two listings.
class TQtSerialPortEnumerator final : public TSerialPortEnumerator {
public:
    [[nodiscard]] std::vector<std::string> ListDeviceNames() override;
    [[nodiscard]] std::vector<TSerialPortDescription> ListDescriptions() override;
};
