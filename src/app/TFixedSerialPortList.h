#pragma once

#include "TSerialPortEnumerator.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

/// A serial port list given from outside instead of asked of the system: the ports named in
/// the environment variable ZEMO_SERIAL_PORTS (device names or paths, separated by colons),
/// for runs on a machine whose controller sits behind a pseudo-terminal.
class TFixedSerialPortList final : public TSerialPortEnumerator {
public:
    explicit TFixedSerialPortList(std::vector<std::string> names) : names_(std::move(names)) {}

    /// The names of a colon-separated list; empty parts are left out.
    [[nodiscard]] static std::vector<std::string> Parse(const std::string& list) {
        std::vector<std::string> names;
        std::size_t start = 0;
        while (start <= list.size()) {
            const std::size_t end = std::min(list.find(':', start), list.size());
            if (end > start) {
                names.push_back(list.substr(start, end - start));
            }
            start = end + 1;
        }
        return names;
    }

    std::vector<std::string> ListDeviceNames() override { return names_; }
    std::vector<TSerialPortDescription> ListDescriptions() override { return {}; }

private:
    std::vector<std::string> names_;
};
